/*
 * Converts between view points and colour values for the wheel and the brightness bar. wheelPoint
 * undoes wheelPick for points inside the circle; a point outside comes back on the rim at the same
 * angle.
 */
#include "kit/color/picker/PickerGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::PickerGeometry {

QRectF wheelSquare(const QRectF &bounds) {
    const double side = std::min(bounds.width(), bounds.height());
    return {bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side};
}

HueSat wheelPick(const QPointF &point, const QRectF &bounds) {
    const QRectF sq = wheelSquare(bounds);
    const double dx = point.x() - sq.center().x();
    const double dy = sq.center().y() - point.y(); // y up
    double hue = std::atan2(dy, dx) / (2 * std::numbers::pi);
    if (hue < 0)
        hue += 1;
    const double radius = sq.width() / 2;
    // An empty view has radius 0, which must not be divided by.
    const double sat = radius > 0 ? std::min(std::hypot(dx, dy) / radius, 1.0) : 0;
    return {hue, sat};
}

QPointF wheelPoint(double hue, double sat, const QRectF &bounds) {
    const QRectF sq = wheelSquare(bounds);
    const double a = hue * 2 * std::numbers::pi;
    const double d = sq.width() / 2 * sat;
    return {sq.center().x() + d * std::cos(a), sq.center().y() - d * std::sin(a)};
}

double barPick(double x, double width) {
    const double v = (x - 1) / std::max(width - 2, 1.0);
    // A width of 288 maps x = 1 to 0 and x = 287 to 1. A NaN would pass through clamp, so it is
    // caught first.
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0;
}

} // namespace pictavo::PickerGeometry
