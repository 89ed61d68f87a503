/*
 * Converts between cells and points for the tile grid: how far the tiles reach, which tile a point
 * hits and which cell it lies in.
 */
#include "Features/Grid/TileGridLayout.h"

#include <algorithm>

namespace TileGridLayout {

QSize extent(const QList<Tile>& tiles, int minWidth, int cell)
{
    int maxX = 0;
    int maxY = 0;
    for (const Tile& tile : tiles) {
        maxX = std::max(maxX, tile.position.x + tile.size.width);
        maxY = std::max(maxY, tile.position.y + tile.size.height);
    }
    return {std::max(minWidth, maxX) * cell, maxY * cell};
}

std::optional<Tile> tileAt(const QList<Tile>& tiles, const QPoint& point, int cell)
{
    for (auto it = tiles.crbegin(); it != tiles.crend(); ++it)
        if (tileCellRect(*it, cell).contains(point))
            return *it;
    return std::nullopt;
}

std::optional<TileGridCoordinate> cellAt(const QPoint& point, int cell)
{
    // Tested before dividing, because integer division rounds towards zero: with 40 per cell, -5
    // would otherwise fall into cell 0.
    if (point.x() < 0 || point.y() < 0)
        return std::nullopt;
    return TileGridCoordinate{point.x() / cell, point.y() / cell};
}

} // namespace TileGridLayout
