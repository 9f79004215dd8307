#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// The editing rules of the keyframe ease editor, in its own y-up geometry (origin bottom-left):
// a cubic timing curve from (0, 0) to (1, 1) whose two inner control points are dragged; the
// plot spans y −0.5 … 1.5 so the curve can overshoot. The widget flips its coordinates and draws.
class EaseCurveModel {
public:
    static constexpr double pad = 16;
    static constexpr double yLo = -0.5;
    static constexpr double yHi = 1.5;
    static constexpr double grabRadius = 18; // a press this far or farther starts nothing

    // [x1, y1, x2, y2]; any other length counts as the linear ease and becomes it at drag start.
    std::vector<double> controlPoints{1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3};
    std::function<void()> onBegin;
    std::function<void(const std::vector<double> &)> onChange;

    static std::array<double, 4> linear() { return {1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3}; }
    // The stored points, or the linear ease when the array is malformed.
    std::array<double, 4> effective() const;

    void setSize(QSizeF size) { size_ = size; }
    QRectF plot() const;
    QPointF pt(double x, double y) const;
    QPointF norm(QPointF view) const;

    std::optional<int> dragIndex() const { return drag_; }

    void press(QPointF view);
    void drag(QPointF view);
    void release() { drag_.reset(); }

private:
    QSizeF size_;
    std::optional<int> drag_;
};

} // namespace pictavo
