#pragma once

#include <QList>
#include <QRect>

// Where a stored window frame may be shown: unchanged when it meets one of the `available` screen areas; otherwise
// moved, at its size, onto the nearest of them and kept inside it (its top-left corner inside when it is larger).
// Without areas the frame stays as it is.
QRect frameOnScreens(const QRect& frame, const QList<QRect>& available);

// The available areas (without panels and docks) of the application's screens.
QList<QRect> availableScreenAreas();
