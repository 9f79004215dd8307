/*
 * Maps between curve space and view points, and turns a press and its drags into edits of two
 * control points. press() records the grabbed handle in drag_, without which drag() does nothing.
 * The size must be set before either, since the mappings derive from it.
 */
#include "kit/curves/EaseCurveModel.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

std::array<double, 4> EaseCurveModel::effective() const {
    if (controlPoints.size() != 4)
        return linear();
    return {controlPoints[0], controlPoints[1], controlPoints[2], controlPoints[3]};
}

QRectF EaseCurveModel::plot() const {
    return QRectF(QPointF(0, 0), size_).adjusted(pad, pad, -pad, -pad);
}

QPointF EaseCurveModel::pt(double x, double y) const {
    const QRectF p = plot();
    // One unit of y takes half the plot height, as y covers a range of 2: y = 0.5 lands in the
    // middle.
    return {p.left() + x * p.width(), p.top() + (y - yLo) * 0.5 * p.height()};
}

QPointF EaseCurveModel::norm(QPointF v) const {
    const QRectF p = plot();
    // A view no larger than its padding would otherwise divide by zero or by a negative extent.
    const double w = p.width() <= 1 ? 1 : p.width();
    const double h = p.height() <= 1 ? 1 : p.height();
    return {(v.x() - p.left()) / w, (v.y() - p.top()) / h * 2 + yLo};
}

void EaseCurveModel::press(QPointF view) {
    const auto c = effective();
    const QPointF a = pt(c[0], c[1]) - view, b = pt(c[2], c[3]) - view;
    const double d1 = std::hypot(a.x(), a.y()), d2 = std::hypot(b.x(), b.y());
    if (std::min(d1, d2) >= grabRadius)
        return;
    drag_ = d1 > d2 ? 1 : 0;
    // Called before the points are written, so the owner can still read the array as it was.
    if (onBegin)
        onBegin();
    controlPoints.assign(c.begin(), c.end());
}

void EaseCurveModel::drag(QPointF view) {
    if (!drag_)
        return;
    const QPointF m = norm(view);
    const std::size_t k = std::size_t(*drag_);
    if (controlPoints.size() != 4) {
        const auto c = effective();
        controlPoints.assign(c.begin(), c.end());
    }
    controlPoints[2 * k] = std::clamp(m.x(), 0.0, 1.0);
    controlPoints[2 * k + 1] = std::clamp(m.y(), yLo, yHi);
    if (onChange)
        onChange(controlPoints);
}

} // namespace pictavo
