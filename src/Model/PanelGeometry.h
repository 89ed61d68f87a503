#pragma once

#include "Model/TileGridSize.h"

#include <QSizeF>
#include <QString>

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

// The columns and rows up to the right and bottom edge of the farthest tile, counted from cell 0; (0, 0) for none.
// Works on any list of tiles (anything with `position.x/y` and `size.width/height`).
template <typename Tiles>
TileGridSize extentOf(const Tiles& tiles)
{
    TileGridSize extent{0, 0};
    for (const auto& tile : tiles) {
        extent.width = std::max(extent.width, tile.position.x + tile.size.width);
        extent.height = std::max(extent.height, tile.position.y + tile.size.height);
    }
    return extent;
}

inline QSizeF controlPanelSize(TileGridSize grid)
{
    return QSizeF(cellPitch * grid.width + 8, cellPitch * grid.height + 8 + controlPanelChromeHeight);
}

inline QSizeF actionPanelSize(TileGridSize grid)
{
    return QSizeF(cellPitch * grid.width + 8, cellPitch * grid.height - 20);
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
