/*
 * Traces the outline as one closed path, where each corner starts at the point the previous edge
 * leads to.
 */
#include "Views/Shared/RoundedCornersShape.h"

QPainterPath RoundedCornersShape::path(const QRectF& rect) const
{
    // Half the shorter side is the limit, so neighbouring arcs meet but never overlap: radius 20
    // in a 100 by 30 rectangle becomes 15. A negative radius becomes 0.
    const qreal r = qMax<qreal>(0, qMin(radius, qMin(rect.width(), rect.height()) / 2));
    const qreal d = 2 * r;
    const qreal left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    QPainterPath p;
    // Clockwise from the top-left corner; each rounded corner is a quarter circle inside the rectangle.
    if (corners.testFlag(RectCorner::topLeft)) {
        p.moveTo(left, top + r);
        // Qt counts angles counter-clockwise from three o'clock, so a sweep of -90 runs clockwise,
        // here from the left edge (180) to the top edge (90).
        p.arcTo(QRectF(left, top, d, d), 180, -90);
    } else {
        p.moveTo(left, top);
    }
    if (corners.testFlag(RectCorner::topRight)) {
        p.lineTo(right - r, top);
        p.arcTo(QRectF(right - d, top, d, d), 90, -90);
    } else {
        p.lineTo(right, top);
    }
    if (corners.testFlag(RectCorner::bottomRight)) {
        p.lineTo(right, bottom - r);
        p.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    } else {
        p.lineTo(right, bottom);
    }
    if (corners.testFlag(RectCorner::bottomLeft)) {
        p.lineTo(left + r, bottom);
        p.arcTo(QRectF(left, bottom - d, d, d), 270, -90);
    } else {
        p.lineTo(left, bottom);
    }
    // Draws the left edge back up to the starting point.
    p.closeSubpath();
    return p;
}
