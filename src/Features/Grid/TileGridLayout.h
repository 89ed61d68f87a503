#pragma once

#include "Features/Tiles/TileMetrics.h"
#include "Model/Tile.h"
#include "Model/TileGridCoordinate.h"

#include <QList>
#include <QPoint>
#include <QSize>

#include <optional>

// The arithmetic of the tile grid: tiles sit on square cells, each at its position and as large as its size.
namespace TileGridLayout {

// The grid's size in points: at least `minWidth` cells wide and as wide and high as the tiles reach. Gaps and
// overlaps do not matter; an empty grid is `minWidth` cells wide and 0 high.
QSize extent(const QList<Tile>& tiles, int minWidth = 2, int cell = PanelGeometry::cellPitch);

// The last tile in the list whose cells hold `point` (later tiles are drawn over earlier ones), or nothing.
std::optional<Tile> tileAt(const QList<Tile>& tiles, const QPoint& point, int cell = PanelGeometry::cellPitch);

// The cell of a point (whole cells, rounded down); nothing for points left of or above the grid.
std::optional<TileGridCoordinate> cellAt(const QPoint& point, int cell = PanelGeometry::cellPitch);

} // namespace TileGridLayout
