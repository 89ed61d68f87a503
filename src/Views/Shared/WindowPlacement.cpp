/*
 * Computes where windows go and moves them there. The centring functions differ in how they pick
 * screen and size, then share one helper that ends in centredInside(). Stored or grown frames go
 * through frameOnScreens() instead, which works on plain rectangles and so needs no real screen.
 * Neither path changes a window's size.
 */
#include "Views/Shared/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The squared gap between two rectangles that do not meet (0 along an axis where they overlap).
qint64 gapSquared(const QRect& a, const QRect& b)
{
    // At most one difference is positive, the one on the side where the gap lies: `a` from 0 to
    // 100 and `b` starting at 150 give 50.
    const qint64 dx = std::max<qint64>({0, qint64(b.x()) - (a.x() + a.width()), qint64(a.x()) - (b.x() + b.width())});
    const qint64 dy = std::max<qint64>({0, qint64(b.y()) - (a.y() + a.height()), qint64(a.y()) - (b.y() + b.height())});
    return dx * dx + dy * dy;
}

// How much of `a` lies in `b`, in square pixels.
qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    // The width is widened first so that the product is computed in 64 bits.
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// Moves `window` so that `size` at its top-left is centred in the available area of `screen` (nothing without one).
void centreOn(QWidget* window, const QScreen* screen, const QSize& size)
{
    if (window && screen)
        window->move(centredInside(size, screen->availableGeometry()));
}

} // namespace

QPoint centredInside(const QSize& frame, const QRect& available)
{
    // Room 1000 and length 400 give an offset of 300. A length above the room gives a negative
    // half, raised to 0.
    const auto axis = [](int start, int room, int length) { return start + std::max(0, (room - length) / 2); };
    return QPoint(axis(available.x(), available.width(), frame.width()),
                  axis(available.y(), available.height(), frame.height()));
}

void centreOnPointerScreen(QWidget* window)
{
    if (!window)
        return;
    if (QLayout* layout = window->layout())
        layout->activate();
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The frame the window manager put around it, once known; before its first showing only the window itself.
    centreOn(window, screen, window->frameGeometry().size());
}

void centreOnOwnScreen(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Measures the window without the window manager's frame, unlike centreOnPointerScreen().
    centreOn(window, screen, window->size());
}

void centreOnPrimaryScreen(QWidget* window)
{
    if (window)
        centreOn(window, QGuiApplication::primaryScreen(), window->size());
}

QRect frameOnScreens(const QRect& frame, const QList<QRect>& available)
{
    // Points into `available`; null until an area that is not empty turns up.
    const QRect* chosen = nullptr;
    for (const QRect& area : available) {
        if (area.isEmpty())
            continue;
        if (!chosen) {
            chosen = &area;
            continue;
        }
        const qint64 covered = overlap(frame, area);
        const qint64 coveredBefore = overlap(frame, *chosen);
        // Distance decides only when the frame overlaps neither area; on a tie the earlier area
        // stays.
        if (covered > coveredBefore
            || (covered == 0 && coveredBefore == 0 && gapSquared(frame, area) < gapSquared(frame, *chosen)))
            chosen = &area;
    }
    if (!chosen)
        return frame;
    const auto axis = [](int at, int start, int room, int length) {
        // The near edge is applied last so that it wins for an oversized frame. With start 0 and
        // room 800, a frame at 700 of length 300 moves to 500; one of length 1000 gets -200,
        // raised to 0.
        return std::max(start, std::min(at, start + room - length));
    };
    return QRect(QPoint(axis(frame.x(), chosen->x(), chosen->width(), frame.width()),
                        axis(frame.y(), chosen->y(), chosen->height(), frame.height())),
                 frame.size());
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

void keepOnScreen(QWidget* window)
{
    if (!window)
        return;
    const QRect frame(window->pos(), window->size());
    const QRect shown = frameOnScreens(frame, availableScreenAreas());
    // The size is never altered, so only the position can differ, and a window already in place is
    // not moved.
    if (shown != frame)
        window->move(shown.topLeft());
}
