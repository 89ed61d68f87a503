#pragma once

#include <QPointF>
#include <QRectF>

// Whether a point lies in a rectangle by the platform's rule that pointer watching and the subfolder menus use: the
// left edge belongs to it and the right edge does not; in y-down coordinates the bottom edge belongs to it and the
// top edge does not. Unlike QRectF::contains, which counts every edge as inside.
inline bool platformContains(const QRectF& rect, const QPointF& point)
{
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() < point.y() && point.y() <= rect.bottom();
}
