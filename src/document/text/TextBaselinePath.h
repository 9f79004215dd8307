#pragma once

#include <QPointF>
#include <vector>

namespace pictavo {

// The baseline of text set along a path: a polyline with the running arc length at each point.
struct TextBaselinePath {
    struct Frame {
        QPointF p; // point on the baseline
        QPointF t; // unit tangent (direction of travel)
    };

    std::vector<QPointF> points;
    std::vector<double> cumulative; // 0, then the running sum of segment lengths
    double total = 0;               // last cumulative entry; 0 with fewer than two points

    TextBaselinePath() = default;
    explicit TextBaselinePath(std::vector<QPointF> points);

    // The point and unit tangent at a distance along the baseline (clamped to 0...total).
    // Fewer than two points or a length of 1e-6 or less: the first point (the origin without
    // any) with tangent (1, 0).
    Frame frame(double distance) const;
};

} // namespace pictavo
