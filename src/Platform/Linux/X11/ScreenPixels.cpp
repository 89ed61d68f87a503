/*
 * Maps X device pixels to Qt's logical coordinates, with applicationScreenPixels() supplying the
 * screen list that logicalFromNative() searches.
 */
#include "Platform/Linux/X11/ScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>

QPoint logicalFromNative(const QPoint& native, const QList<ScreenPixels>& screens)
{
    if (screens.isEmpty())
        return native;
    const ScreenPixels* holder = &screens.first();
    for (const ScreenPixels& screen : screens) {
        if (screen.nativeGeometry.contains(native)) {
            holder = &screen;
            break;
        }
    }
    // A ratio of zero or less counts as 1, which avoids dividing by zero. With origin (1920, 0) in
    // both systems and ratio 2, native (2120, 100) has offset (200, 100) and maps to (2020, 50).
    const qreal ratio = holder->devicePixelRatio > 0 ? holder->devicePixelRatio : 1.0;
    const QPoint offset = native - holder->nativeGeometry.topLeft();
    return holder->logicalOrigin + QPoint(qRound(offset.x() / ratio), qRound(offset.y() / ratio));
}

QList<ScreenPixels> applicationScreenPixels()
{
    QList<ScreenPixels> screens;
    if (!qGuiApp)
        return screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // A logical size of 1280x720 at ratio 1.5 gives 1920x1080.
        const QSize nativeSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
        ScreenPixels pixels{QRect(logical.topLeft(), nativeSize), logical.topLeft(), ratio};
        // The first entry is the fallback for points outside all screens, so that role goes to the
        // primary.
        if (screen == QGuiApplication::primaryScreen())
            screens.prepend(pixels);
        else
            screens.append(pixels);
    }
    return screens;
}
