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

} // namespace pictavo::gesture_math
