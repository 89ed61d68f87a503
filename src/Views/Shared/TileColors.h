#pragma once

#include "Model/Tile.h"

#include <QColor>

// The colour a tile tint stands for; `clear` has none (an invalid colour).
QColor tileTintColor(TileColor tint);
