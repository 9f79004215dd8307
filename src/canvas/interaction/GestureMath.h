#pragma once

#include "foundation/geometry/BoundingBox.h"

#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <numbers>

// The small pieces of plane geometry the pointer gestures and hit tests share.
namespace pictavo::gesture_math {

using pictavo::spanned;

// The angle of `p` around `c` from straight up, growing clockwise on the y-down canvas.
inline double angleFromUp(QPointF p, QPointF c) {
    return std::atan2(p.x() - c.x(), -(p.y() - c.y()));
}

// With Shift a rotation turns in steps of 15 degrees.
inline double stepped(double angle, bool shift) {
    constexpr double step = std::numbers::pi / 12;
    return shift ? std::round(angle / step) * step : angle;
}

// With Shift only the dominant axis of a move counts.
inline QPointF dominantAxis(QPointF d, bool shift) {
    if (!shift)
        return d;
    return std::abs(d.y()) < std::abs(d.x()) ? QPointF(d.x(), 0) : QPointF(0, d.y());
}

// The point that keeps the aspect `aspect` (width over height) from `from`, following the
// larger reach of the unconstrained drag d = `point` - `from`, signs kept.
inline QPointF aspectPoint(QPointF from, QPointF point, double aspect) {
    const QPointF d = point - from;
    const double w = std::max(std::abs(d.x()), std::abs(d.y()) * aspect);
    const double h =
        std::abs(d.y()) * aspect <= std::abs(d.x()) ? std::abs(d.x()) / aspect : std::abs(d.y());
    return from + QPointF(d.x() < 0 ? -w : w, d.y() < 0 ? -h : h);
}

} // namespace pictavo::gesture_math
