#pragma once

#include "Model/Tile.h"

#include <QRect>
#include <QSize>

// The grid's measures, in device-independent pixels: the smallest tile, the margin around a tile inside its cells,
// and one cell.
inline constexpr int tileSide = 36;
inline constexpr int tilePadding = 4;
inline constexpr int tileCellSide = tileSide + 2 * tilePadding;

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
inline QRect tileCellRect(const Tile& tile, int cell = tileCellSide)
{
    return {tile.position.x * cell, tile.position.y * cell, tile.size.width * cell, tile.size.height * cell};
}

inline QRect centredTileFrame(const QRect& cells, const TileSize& size)
{
    const QSize extent = tileExtent(size);
    return {cells.x() + (cells.width() - extent.width()) / 2, cells.y() + (cells.height() - extent.height()) / 2,
            extent.width(), extent.height()};
}
