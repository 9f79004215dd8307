/*
 * Supplies the easing curve for `slideMs` as one cubic segment ending at (1, 1).
 */
#include "kit/theme/KitMotion.h"

#include <QPointF>

namespace pictavo::KitMotion {

QEasingCurve slideCurve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.32, 0.72), QPointF(0, 1), QPointF(1, 1));
    return c;
}

} // namespace pictavo::KitMotion
