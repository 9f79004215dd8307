/*
 * Works out a new window's size from its capture and its corner from the screen or the previous
 * window, touching no window itself.
 */
#include "editor/window/EditorWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo::EditorWindowGeometry {

QSize contentSize(QSizeF pointSize, const std::optional<QSize> &visibleFrame) {
    // A capture's size comes from a file: an absurd or non-finite one must not size the window.
    const auto sane = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0e6) : 0.0; };
    // A 1000 x 700 capture on a 1920 x 1080 area gives 1064 x 810, below the cap of 1632 x 918. A
    // non-finite side counts as 0 and so ends at the floor.
    double w = std::max(sane(pointSize.width()) + 64, 880.0);
    double h = std::max(sane(pointSize.height()) + 110, 560.0);
    if (visibleFrame && visibleFrame->width() > 0 && visibleFrame->height() > 0) {
        w = std::min(w, 0.85 * visibleFrame->width());
        h = std::min(h, 0.85 * visibleFrame->height());
    }
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

QPoint origin(QSize windowSize, const QRect &visibleFrame,
              const std::optional<QPoint> &previousOrigin) {
    // With a previous corner, neither the window's size nor the screen plays a part.
    if (previousOrigin)
        return *previousOrigin + QPoint(cascadeStep, cascadeStep);
    return visibleFrame.topLeft() + QPoint((visibleFrame.width() - windowSize.width()) / 2,
                                           (visibleFrame.height() - windowSize.height()) / 2);
}

} // namespace pictavo::EditorWindowGeometry
