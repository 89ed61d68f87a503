#pragma once

#include "Model/PanelGeometry.h"
#include "Model/Tile.h"

#include <QRect>
#include <QSize>

// The tile's measures, in device-independent pixels: the smallest tile and the margin around a tile inside its cells.
// Together they make one cell of the grid, PanelGeometry::cellPitch.
inline constexpr int tileSide = 36;
inline constexpr int tilePadding = 4;
static_assert(tileSide + 2 * tilePadding == PanelGeometry::cellPitch);

// The drawn extent of a tile that covers `cells` cells in one direction: 1 -> 36, 4 -> 168, anything else 80.
constexpr int tileExtent(int cells)
{
    switch (cells) {
    case 1:
        return 36;
    case 4:
        return 168;
    default:
        return 80;
    }
}

inline QSize tileExtent(const TileSize& size)
{
    return {tileExtent(size.width), tileExtent(size.height)};
}

// The rectangle of a tile's cells on the grid, and the tile's drawn frame centred in it.
inline QRect tileCellRect(const Tile& tile, int cell = PanelGeometry::cellPitch)
{
    return {tile.position.x * cell, tile.position.y * cell, tile.size.width * cell, tile.size.height * cell};
}

inline QRect centredTileFrame(const QRect& cells, const TileSize& size)
{
    const QSize extent = tileExtent(size);
    return {cells.x() + (cells.width() - extent.width()) / 2, cells.y() + (cells.height() - extent.height()) / 2,
            extent.width(), extent.height()};
}
