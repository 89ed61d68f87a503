#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// One screen as the X server and Qt each see it: where it lies in the server's device pixels, where its top-left
// corner lies in Qt's logical coordinates, and how many device pixels make one logical pixel there.
struct ScreenPixels {
    QRect nativeGeometry;
    QPoint logicalOrigin;
    qreal devicePixelRatio = 1.0;
};

// A point of the X server (device pixels) in Qt's logical coordinates, as Qt maps it: through the first of `screens`
// that holds it (the first screen when none does), logical = logicalOrigin + (native - nativeOrigin) / ratio,
// rounded. Without screens the point is taken as it is.
QPoint logicalFromNative(const QPoint& native, const QList<ScreenPixels>& screens);

// The application's screens, the primary first. Qt keeps a screen's top-left corner at its device-pixel place and
// divides its size by the screen's ratio.
QList<ScreenPixels> applicationScreenPixels();
