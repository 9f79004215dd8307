/*
 * Keeps the gradient's stops in a list and carries the selected index through each re-sort, so
 * that it still names the same stop. A press selects a marker or inserts a stop and starts a drag,
 * which moves the stop between its neighbours without sorting. setSelectedLoc() may carry a stop
 * past others, so it sorts again. setSelected() stores its index unchecked, which is why the edits
 * test hasSelection() first.
 */
#include "kit/color/gradient/GradientBarModel.h"

#include "document/paint/GradientSpecOps.h"
#include "kit/color/stores/ColorPalettes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pictavo {

namespace {
// A NaN breaks the strict ordering that std::stable_sort requires, so it is compared as 0.
double safeLoc(double loc) {
    return std::isnan(loc) ? 0.0 : loc;
}

Color fromQColor(const QColor &c) {
    const Rgb rgb = RgbOps::of(c);
    return Color::rgba(rgb[0], rgb[1], rgb[2], 1);
}
} // namespace

std::vector<GradientStop> GradientBarModel::defaultStops() {
    return {makeGradientStop(fromQColor(ColorPalettes::systemBlue()), 0.0),
            makeGradientStop(fromQColor(ColorPalettes::systemPurple()), 1.0)};
}

QRectF GradientBarModel::barRect(double width) {
    return {8, 2, width - 16, barH};
}

double GradientBarModel::stopX(double loc, double width) {
    return 8 + loc * (width - 16);
}

double GradientBarModel::locationAt(double x, double width) {
    const double span = width - 16;
    // For a width of 288 the span is 272, so x 144 gives 136 / 272 = 0.5. A span of 1 or less is
    // not divided by, which avoids a division by zero.
    const double t = span <= 1 ? x - 8 : (x - 8) / span;
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
}

void GradientBarModel::setStops(const std::vector<GradientStop> &stops) {
    if (stops.size() < 2) {
        stops_ = defaultStops();
    } else {
        stops_ = stops;
        for (GradientStop &s : stops_)
            s.loc = safeLoc(s.loc);
        sortTracking(0);
    }
    selected_ = 0;
    dragging_ = false;
}

bool GradientBarModel::hasSelection() const {
    return selected_ >= 0 && selected_ < static_cast<int>(stops_.size());
}

int GradientBarModel::sortTracking(int tracked) {
    // Sorts indices instead of stops so the tracked one can be found again: locations 0.8, 0.2,
    // 0.5 with tracked 0 give the order 1, 2, 0 and the result 2.
    std::vector<int> order(stops_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return safeLoc(stops_[std::size_t(a)].loc) < safeLoc(stops_[std::size_t(b)].loc);
    });
    std::vector<GradientStop> sorted;
    int found = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(stops_[std::size_t(order[i])]);
        if (order[i] == tracked)
            found = int(i);
    }
    stops_ = std::move(sorted);
    return found;
}

GradientBarModel::Press GradientBarModel::mouseDown(const QPointF &p, double width) {
    const QRectF bar = barRect(width);
    // Markers are tested first because the grown bar reaches y 34, 2 points into the strip that
    // starts at 32. Where markers overlap, the lowest index wins.
    if (p.y() >= bar.bottom()) {
        for (std::size_t i = 0; i < stops_.size(); ++i) {
            if (std::abs(stopX(stops_[i].loc, width) - p.x()) <= 9) {
                selected_ = int(i);
                dragging_ = true;
                return {true, false};
            }
        }
    }
    if (!bar.adjusted(-2, -2, 2, 2).contains(p))
        return {};
    const double t = locationAt(p.x(), width);
    stops_.push_back(makeGradientStop(color(spec(), t), t));
    selected_ = sortTracking(int(stops_.size()) - 1);
    dragging_ = true;
    return {true, true};
}

bool GradientBarModel::mouseDragged(const QPointF &p, double width) {
    if (!dragging_ || !hasSelection())
        return false;
    const std::size_t i = std::size_t(selected_);
    double t = locationAt(p.x(), width);
    const double upper = i + 1 < stops_.size() ? stops_[i + 1].loc - 0.0001 : 1.0;
    const double lower = i > 0 ? stops_[i - 1].loc + 0.0001 : 0.0;
    // Between neighbours at 0.3 and 0.6 the stop stays within 0.3001 to 0.5999. With neighbours
    // closer than 0.0002 the bounds cross, which std::clamp does not allow; here the lower one
    // wins.
    t = std::min(t, upper);
    t = std::max(t, lower);
    stops_[i].loc = t;
    return true;
}

bool GradientBarModel::setSelectedColor(const Color &c) {
    if (!hasSelection())
        return false;
    GradientStop &s = stops_[std::size_t(selected_)];
    s = makeGradientStop(c, s.loc);
    return true;
}

bool GradientBarModel::setSelectedLoc(double loc) {
    if (!hasSelection())
        return false;
    stops_[std::size_t(selected_)].loc = std::isfinite(loc) ? std::clamp(loc, 0.0, 1.0) : 0.0;
    selected_ = sortTracking(selected_);
    return true;
}

bool GradientBarModel::deleteSelected() {
    if (stops_.size() <= 2 || !hasSelection())
        return false;
    stops_.erase(stops_.begin() + selected_);
    selected_ = std::min(selected_, static_cast<int>(stops_.size()) - 1);
    return true;
}

} // namespace pictavo
