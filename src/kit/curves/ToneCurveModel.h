#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// The editing rules of the tone-curve view, in its own y-up geometry (origin bottom-left): the
// control points, which one is dragged or selected, adding, moving, pulling out and deleting
// points, and the owner's callbacks (begin, changed…, commit). The widget flips its coordinates
// and draws.
class ToneCurveModel {
public:
    using Points = std::vector<std::vector<double>>;

    static constexpr double inset = 8;
    static constexpr double grabRadius = 10;    // a press this close takes an existing point
    static constexpr double pullOutMargin = 36; // an inner point pulled farther out is removed

    Points points{{0, 0}, {1, 1}};
    std::function<void()> onBegin;
    std::function<void(const Points &)> onChanged;
    std::function<void()> onCommit;

    void setSize(QSizeF size) { size_ = size; }
    QSizeF size() const { return size_; }

    // The plot area (bounds inset by 8) and the mappings between model and view coordinates.
    QRectF plot() const;
    QPointF toView(double x, double y) const;
    QPointF toModel(QPointF view) const;

    // A dragged or selected index that no longer lies in the list counts as none.
    std::optional<int> dragIndex() const;
    std::optional<int> selectedIndex() const;

    void press(QPointF view);
    void drag(QPointF view);
    void release();
    // Delete or Forward Delete: false when nothing deletable is selected (the caller beeps).
    bool deleteSelected();
    void escape();

private:
    bool valid(std::optional<int> i) const;

    QSizeF size_;
    std::optional<int> drag_;
    std::optional<int> selected_;
};

} // namespace pictavo
