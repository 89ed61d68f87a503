/*
 * Computes the frame of a menu level from its anchor, wanted size and gap. The screen overload
 * picks a screen and passes its free area to the rectangle overload, which settles the size first
 * because the flip and the pushes depend on it.
 */
#include "Features/SubfolderMenu/DirectoryPanelPositioning.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QRectF DirectoryPanelPositioning::frame(const QRectF& v) const
{
    const QRectF& a = m_input.anchorInScreen;
    const qreal g = m_input.gap;
    const qreal vRight = v.x() + v.width();
    const qreal vBottom = v.y() + v.height();

    const qreal width = std::min(v.width() - 2 * g, m_input.desiredContentSize.width());
    const qreal height =
        std::max<qreal>(1.0, std::min(std::max<qreal>(v.height() - 2 * g, 0.0), m_input.desiredContentSize.height()));

    qreal x = a.x() + a.width() - g;
    // With a right edge of 1000, a gap of 4 and a width of 200, an anchor at 900 that is 80 wide
    // gives 976, which overflows, so x becomes 704.
    if (x + width > vRight) {
        // Flipped to the anchor's left side; the flipped place is not held on screen.
        x = a.x() + g - width;
    } else {
        x = std::max(x, v.x() + g);
        if (x > vRight - width - g)
            x = vRight - width - g;
    }

    qreal y = a.y() - g;
    // The height was already cut to the free area less both gaps, so this push does not carry a
    // normal frame above the top gap.
    if (y + height > vBottom - g)
        y = vBottom - g - height;
    return QRectF(x, y, width, height);
}

QRectF DirectoryPanelPositioning::frame(QScreen* sourceScreen) const
{
    QScreen* screen = screenFor(m_input.anchorInScreen, sourceScreen);
    // With no screen at all, the anchor itself stands in for the free area.
    return frame(screen ? QRectF(screen->availableGeometry()) : m_input.anchorInScreen);
}

QScreen* DirectoryPanelPositioning::screenFor(const QRectF& anchor, QScreen* sourceScreen)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (QRectF(screen->geometry()).intersects(anchor))
            return screen;
    return sourceScreen ? sourceScreen : QGuiApplication::primaryScreen();
}
