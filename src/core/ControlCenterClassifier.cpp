#include "core/ControlCenterClassifier.h"

#include <cmath>

namespace pictavo {

namespace {

constexpr double minimumSide = 100;
constexpr double coverFraction = 0.9;
constexpr double topTolerance = 2;
constexpr std::int64_t bodyLayer = 22;
constexpr std::int64_t moduleLayer = 23;
constexpr std::int64_t popoverLayer = 101;

} // namespace

ControlCenterClassifier::Kind
ControlCenterClassifier::classify(const Window &window, const std::vector<Screen> &screens) {
    const Rect &r = window.rect;
    const double w = r.absWidth();
    const double h = r.absHeight();
    // Written negated so that a NaN side also counts as too small.
    if (!(w >= minimumSide) || !(h >= minimumSide))
        return Kind::other;
    // A window that almost covers a display is never a panel.
    for (const Screen &s : screens)
        if (w >= coverFraction * s.frame.absWidth() && h >= coverFraction * s.frame.absHeight())
            return Kind::other;

    if (window.layer == bodyLayer)
        return Kind::body;
    if (window.layer == moduleLayer)
        return Kind::module;
    if (window.layer != popoverLayer)
        return Kind::other;

    // Layer 101 holds both: the main panel hangs from the top of its display.
    std::vector<double> tops;
    const double mid = r.midX();
    for (const Screen &s : screens) {
        if (s.frame.minX() <= mid && mid <= s.frame.maxX()) {
            tops = {s.top()};
            break;
        }
    }
    if (tops.empty())
        for (const Screen &s : screens)
            tops.push_back(s.top());
    for (double top : tops)
        if (std::abs(r.minY() - top) <= topTolerance)
            return Kind::body;
    return Kind::module;
}

} // namespace pictavo
