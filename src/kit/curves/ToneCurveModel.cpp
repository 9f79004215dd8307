/*
 * Edits an ordered list of curve points in response to presses, drags and deletions. press() takes
 * a nearby point or inserts one, drag() moves it or pulls it out, and release() ends the gesture.
 * The drag and selection are plain indices into a public list that the owner may replace, so they
 * are range-checked whenever they are read. The size must be set first, because the mappings and
 * the pull-out test depend on it.
 */
#include "kit/curves/ToneCurveModel.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

QRectF ToneCurveModel::plot() const {
    return QRectF(QPointF(0, 0), size_).adjusted(inset, inset, -inset, -inset);
}

QPointF ToneCurveModel::toView(double x, double y) const {
    const QRectF p = plot();
    return {p.left() + x * p.width(), p.top() + y * p.height()};
}

QPointF ToneCurveModel::toModel(QPointF v) const {
    const QRectF p = plot();
    const double w = p.width() <= 1 ? 1 : p.width();
    const double h = p.height() <= 1 ? 1 : p.height();
    return {(v.x() - p.left()) / w, (v.y() - p.top()) / h};
}

bool ToneCurveModel::valid(std::optional<int> i) const {
    return i && *i >= 0 && *i < int(points.size());
}

std::optional<int> ToneCurveModel::dragIndex() const {
    return valid(drag_) ? drag_ : std::nullopt;
}

std::optional<int> ToneCurveModel::selectedIndex() const {
    return valid(selected_) ? selected_ : std::nullopt;
}

void ToneCurveModel::press(QPointF view) {
    // Runs for each press, even one that only selects, and before the list can change; release()
    // answers it with onCommit.
    if (onBegin)
        onBegin();
    std::optional<int> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < int(points.size()); ++i) {
        const auto &p = points[std::size_t(i)];
        // Malformed entries are skipped but stay in the list, so i remains an index into the full
        // list.
        if (p.size() != 2)
            continue;
        const QPointF d = toView(p[0], p[1]) - view;
        const double dist = std::hypot(d.x(), d.y());
        if (dist < best) {
            best = dist;
            nearest = i;
        }
    }
    if (nearest && best <= grabRadius) {
        drag_ = selected_ = nearest;
        return;
    }
    const QPointF m = toModel(view);
    // Keeps a new point strictly between ends at 0 and 1: a click at x = 1.2 becomes 0.999 and
    // goes in before the last point.
    const double x = std::clamp(m.x(), 0.001, 0.999), y = std::clamp(m.y(), 0.0, 1.0);
    auto at = std::find_if(points.begin(), points.end(),
                           [&](const std::vector<double> &p) { return !p.empty() && p[0] > x; });
    // Taken before the insertion, which invalidates the iterator.
    const int index = int(at - points.begin());
    points.insert(at, {x, y});
    drag_ = selected_ = index;
    if (onChanged)
        onChanged(points);
}

void ToneCurveModel::drag(QPointF view) {
    const auto k = dragIndex();
    if (!k)
        return;
    const int last = int(points.size()) - 1;
    const bool end = *k == 0 || *k == last;
    // For a view 200 wide, an inner point survives while the pointer's x is between -36 and 236.
    const QRectF grown =
        QRectF(QPointF(0, 0), size_)
            .adjusted(-pullOutMargin, -pullOutMargin, pullOutMargin, pullOutMargin);
    if (!end && !grown.contains(view)) {
        points.erase(points.begin() + *k);
        // With no drag left, further moves of the same gesture do nothing until the next press.
        drag_.reset();
        selected_.reset();
        if (onChanged)
            onChanged(points);
        return;
    }
    const QPointF m = toModel(view);
    const double y = std::clamp(m.y(), 0.0, 1.0);
    double x;
    if (*k == 0) {
        x = 0;
    } else if (*k == last) {
        x = 1;
    } else {
        const auto &prev = points[std::size_t(*k - 1)], &next = points[std::size_t(*k + 1)];
        // Between neighbours at 0.2 and 0.5 the point stays within 0.21 and 0.49, which keeps the
        // list sorted by x, as the search in press() expects.
        x = m.x();
        if (!prev.empty())
            x = std::max(x, prev[0] + 0.01);
        if (!next.empty())
            x = std::min(x, next[0] - 0.01); // the upper bound wins when they cross
    }
    points[std::size_t(*k)] = {x, y};
    if (onChanged)
        onChanged(points);
}

void ToneCurveModel::release() {
    drag_.reset();
    if (onCommit)
        onCommit();
}

bool ToneCurveModel::deleteSelected() {
    const auto s = selectedIndex();
    // The end points cannot be deleted, just as drag() only lets them slide vertically.
    if (!s || *s == 0 || *s == int(points.size()) - 1)
        return false;
    // A deletion is a complete edit of its own, so begin, changed and commit all run within this
    // call.
    if (onBegin)
        onBegin();
    points.erase(points.begin() + *s);
    selected_.reset();
    if (onChanged)
        onChanged(points);
    if (onCommit)
        onCommit();
    return true;
}

void ToneCurveModel::escape() {
    selected_.reset();
}

} // namespace pictavo
