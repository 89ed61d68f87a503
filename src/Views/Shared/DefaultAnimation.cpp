/*
 * Builds the easing from a single Bézier segment, whose end point (1, 1) completes the curve.
 */
#include "Views/Shared/DefaultAnimation.h"

#include <QPointF>

namespace DefaultAnimation {

QEasingCurve curve()
{
    QEasingCurve easing(QEasingCurve::BezierSpline);
    easing.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return easing;
}

} // namespace DefaultAnimation
