#pragma once

#include <QFlags>
#include <QPainterPath>
#include <QRectF>

// The corners of a rectangle, top and bottom in y-down coordinates.
enum class RectCorner { topLeft = 1, topRight = 2, bottomRight = 4, bottomLeft = 8 };
Q_DECLARE_FLAGS(RectCorners, RectCorner)
Q_DECLARE_OPERATORS_FOR_FLAGS(RectCorners)

inline constexpr RectCorners allRectCorners =
    RectCorners(RectCorner::topLeft) | RectCorner::topRight | RectCorner::bottomRight | RectCorner::bottomLeft;

// A rectangle that rounds only the chosen corners, all by one radius; the other corners stay square.
struct RoundedCornersShape {
    qreal radius = 0;
    RectCorners corners;

    QPainterPath path(const QRectF& rect) const;
};
