/*
 * Brings a window frame back onto a usable screen area; frameOnScreens() only calculates on the
 * rectangles it is given, which availableScreenAreas() can supply.
 */
#include "Views/Shared/FrameOnScreens.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// The squared gap between two rectangles that do not meet (0 along an axis where they overlap).
qint64 gapSquared(const QRect& a, const QRect& b)
{
    // At most one difference per axis is positive: a ending at x 1920 and b starting at 2000 give
    // 80. The squares need 64 bits, since a gap of 50000 would already overflow an int.
    const qint64 dx = std::max<qint64>({0, qint64(b.x()) - (a.x() + a.width()), qint64(a.x()) - (b.x() + b.width())});
    const qint64 dy = std::max<qint64>({0, qint64(b.y()) - (a.y() + a.height()), qint64(a.y()) - (b.y() + b.height())});
    return dx * dx + dy * dy;
}

} // namespace

QRect frameOnScreens(const QRect& frame, const QList<QRect>& available)
{
    const QRect* nearest = nullptr;
    for (const QRect& area : available) {
        if (area.isEmpty())
            continue;
        if (area.intersects(frame))
            return frame;
        // The strict comparison keeps the earlier area on a tie.
        if (!nearest || gapSquared(frame, area) < gapSquared(frame, *nearest))
            nearest = &area;
    }
    if (!nearest)
        return frame;
    // The outer max wins when the frame is wider than the area. With an area from 0 to 1920, a
    // frame 800 wide at 2500 moves to 1120.
    const int x = std::max(nearest->x(), std::min(frame.x(), nearest->x() + nearest->width() - frame.width()));
    const int y = std::max(nearest->y(), std::min(frame.y(), nearest->y() + nearest->height() - frame.height()));
    return QRect(QPoint(x, y), frame.size());
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}
