#pragma once

#include <QString>

// A grid's extent in whole cells, across and down. Deliberately without equality: an observed grid size notifies
// on every write, whatever it held before.
struct TileGridSize {
    int width = 0;
    int height = 0;

    // The value's text form as log lines show it: "TileGridSize(width: 4, height: 4)".
    QString description() const { return QStringLiteral("TileGridSize(width: %1, height: %2)").arg(width).arg(height); }
};
