#pragma once

#include "Model/TileGridSize.h"

#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <optional>

// How large the panels' grids and windows are, as pure functions of the tiles' extent. One cell is 36 points with 8
// between neighbours, so cells begin 44 points apart and a panel adds 8 points of margin around the grid.
namespace PanelGeometry {

inline constexpr int cellPitch = 44;
// The control panel's toolbar and margins take this much height beyond the grid's rows.
inline constexpr int controlPanelChromeHeight = 26;

// The grid's least size in each mode.
inline constexpr TileGridSize normalMinimum{2, 1};
inline constexpr TileGridSize layoutModeMinimum{4, 4};

// What an empty set shows: the size of a 4 by 4 grid.
inline const QSizeF emptyControlPanelSize{184, 210};
inline const QSizeF emptyActionPanelSize{184, 156};

// The most cells one side of a grid counts: the panel side it gives stays within the largest window side a window
// system takes (16,777,215 points). Stored tiles place no bound on positions and sizes, so every count made from
// them is computed wide and clamped to 0 ... maxGridCells.
inline constexpr int maxGridCells = (16777215 - 8 - controlPanelChromeHeight) / cellPitch;

inline int clampedCells(qint64 cells)
{
    return static_cast<int>(std::clamp<qint64>(cells, 0, maxGridCells));
}

// The columns and rows up to the right and bottom edge of the farthest tile, counted from cell 0; (0, 0) for none.
// Works on any list of tiles (anything with `position.x/y` and `size.width/height`).
template <typename Tiles>
TileGridSize extentOf(const Tiles& tiles)
{
    qint64 width = 0;
    qint64 height = 0;
    for (const auto& tile : tiles) {
        width = std::max(width, qint64(tile.position.x) + tile.size.width);
        height = std::max(height, qint64(tile.position.y) + tile.size.height);
    }
    return {clampedCells(width), clampedCells(height)};
}

inline QSizeF controlPanelSize(TileGridSize grid)
{
    return QSizeF(cellPitch * double(clampedCells(grid.width)) + 8,
                  cellPitch * double(clampedCells(grid.height)) + 8 + controlPanelChromeHeight);
}

inline QSizeF actionPanelSize(TileGridSize grid)
{
    return QSizeF(cellPitch * double(clampedCells(grid.width)) + 8, cellPitch * double(clampedCells(grid.height)) - 20);
}

struct ControlPanelGrid {
    TileGridSize required; // the least grid that holds the tiles in the current mode
    TileGridSize grid;     // the grid to show
};

// The control panel's grid for a non-empty set. In layout mode the grid is at least 4 by 4; without a window size
// it only grows from `current`; with one it follows the window but never drops below the tiles' extent.
ControlPanelGrid controlPanelGrid(TileGridSize extent, bool layoutMode, TileGridSize current,
                                  std::optional<QSizeF> windowSize);

// The action panel always hugs its tiles, whatever the mode.
inline TileGridSize actionPanelGrid(TileGridSize extent)
{
    return {std::max(extent.width, normalMinimum.width), std::max(extent.height, normalMinimum.height)};
}

// A number as log lines print points: always with a fraction ("184.0", "12.5").
QString pointsText(double value);

} // namespace PanelGeometry
