#pragma once

#include "Model/Tile.h"

#include <QColor>

// The colour a tile tint stands for, at full opacity: the one table for the tile, its flash and the colour menu's
// swatches. `clear` has none (an invalid colour).
QColor tileTintColor(TileColor tint);
