#pragma once

#include <QString>

// One cell of the grid: column `x` and row `y`, counted from 0 at the top-left. Like TileGridSize it has no
// equality, so an observed coordinate notifies on every write.
struct TileGridCoordinate {
    int x = 0;
    int y = 0;

    QString description() const { return QStringLiteral("TileGridCoordinate(x: %1, y: %2)").arg(x).arg(y); }
};
