/*
 * Turns the raw points of a pencil annotation into the centre line that is stroked.
 * pencilCenterPath chooses between a dot, a polyline and a curve; for the curve,
 * pencilSmoothPoints averages the points and thins them with a tolerance tied to the stroke's
 * size, and appendSmoothCurve then threads Bézier segments through what is left. Annotations are
 * only read, and the one state that outlives a call is a per-thread counter advanced by
 * movingAverage.
 */
#include "document/transform/PencilSmoothing.h"

#include "document/Annotation.h"
#include "foundation/geometry/BoundingBox.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pictavo {

namespace {

// Shared by pencilSmoothPoints and pencilCenterPath, which must agree on when a stroke stays raw.
// Just above it a stroke is thinned but not averaged: 0.02 gives round(0.32) = 0 passes.
constexpr double smoothingThreshold = 0.01;
constexpr double averagingWeight = 0.5;
constexpr double rdpDistanceFloor = 1e-4;
// Applied before the square root, so a knot step is never below about 0.003 and repeated points
// cause no division by zero.
constexpr double knotDistanceFloor = 1e-5;
constexpr double knotSeparation = 1e-4;

// Divided by the length of `a`, the absolute value is the distance of `b` from the line along `a`:
// (4, 0) and (1, 3) give 12, and 12 / 4 = 3.
double cross(QPointF a, QPointF b) {
    return a.x() * b.y() - a.y() * b.x();
}
double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

} // namespace

namespace {
thread_local std::uint64_t averagedHere = 0;
} // namespace

std::uint64_t PencilSmoothing::averagedPointsOnThisThread() {
    return averagedHere;
}

std::vector<QPointF> PencilSmoothing::movingAverage(const std::vector<QPointF> &points,
                                                    double weight, int passes) {
    if (passes <= 0 || points.size() < 3)
        return points;
    const double b = std::clamp(weight, 0.0, 1.0);
    // Both buffers start as full copies because the loop never writes the two end points;
    // whichever buffer is returned after the swaps must already hold them.
    std::vector<QPointF> current = points;
    std::vector<QPointF> next = points;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 1; i + 1 < current.size(); ++i)
            next[i] = current[i] * (1 - b) + (current[i - 1] + current[i + 1]) / 2 * b;
        averagedHere += current.size() - 2;
        std::swap(current, next);
    }
    return current;
}

// Works through index ranges on an explicit stack, so a long stroke cannot exhaust the call stack.
// Each range either keeps its farthest point and splits there, or drops its whole interior.
std::vector<QPointF> PencilSmoothing::rdpSimplify(const std::vector<QPointF> &points,
                                                  double epsilon) {
    const std::size_t n = points.size();
    if (n < 3)
        return points;
    std::vector<bool> keep(n, false);
    keep[0] = keep[n - 1] = true;
    std::vector<std::pair<std::size_t, std::size_t>> stack = {{0, n - 1}};
    while (!stack.empty()) {
        const auto [s, e] = stack.back();
        stack.pop_back();
        if (e <= s + 1)
            continue;
        const QPointF ps = points[s];
        const QPointF chord = points[e] - ps;
        const double chordLength = length(chord);
        double best = -1;
        std::size_t bestIndex = s + 1;
        for (std::size_t j = s + 1; j < e; ++j) {
            // Ends that meet (a stroke closing on itself) span no line to measure from: the
            // distance from the start keeps the loop instead of collapsing it to its ends.
            const double d = chordLength > rdpDistanceFloor
                                 ? std::abs(cross(chord, points[j] - ps)) / chordLength
                                 : length(points[j] - ps);
            if (d > best) {
                best = d;
                bestIndex = j;
            }
        }
        if (best > epsilon) {
            keep[bestIndex] = true;
            stack.push_back({s, bestIndex});
            stack.push_back({bestIndex, e});
        }
    }
    // Rebuilt from the flags because the stack visits the later half of a split first, which is
    // not input order.
    std::vector<QPointF> kept;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(points[i]);
    return kept;
}

int PencilSmoothing::passesFor(double smoothing) {
    // Written as a negation so that NaN also returns 0 instead of reaching the integer conversion.
    if (!(smoothing > 0))
        return 0;
    // Capped as a double before the conversion: a stored 1e9 (or infinity) cannot overflow
    // the integer or hang a draw.
    return static_cast<int>(std::round(std::min(16 * smoothing, maxPasses)));
}

std::vector<QPointF> PencilSmoothing::pencilSmoothPoints(const Annotation &a) {
    if (!(a.smoothing > smoothingThreshold) || a.points.size() < 3)
        return a.points;
    const std::vector<QPointF> averaged =
        movingAverage(a.points, averagingWeight, passesFor(a.smoothing));
    const auto box = BoundingBox::of(a.points);
    const double diagonal = box ? std::hypot(box->width(), box->height()) : 0;
    // Tolerance from the raw points' extent plus a share of the line width: smoothing 0.5,
    // diagonal 100 and width 4 give 0.011 * 100 + 0.5 * 0.8 = 1.5.
    const double epsilon =
        (0.02 * a.smoothing + 0.001) * std::max(diagonal, 1.0) + a.smoothing * (0.2 * a.lineWidth);
    std::vector<QPointF> simplified = rdpSimplify(averaged, epsilon);
    return simplified.size() >= 3 ? simplified : averaged;
}

void PencilSmoothing::appendSmoothCurve(QPainterPath &path, const std::vector<QPointF> &points) {
    const std::size_t n = points.size();
    if (n < 2)
        return;
    path.moveTo(points[0]);
    if (n == 2) {
        path.lineTo(points[1]);
        return;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        // The end segments have no outer neighbour, so the end point stands in for it and its
        // difference becomes zero.
        const QPointF p0 = i == 0 ? p1 : points[i - 1];
        const QPointF p3 = i + 2 < n ? points[i + 2] : p2;
        // Knots are running sums of square roots of the distances, starting from 0 at p0.
        const double t1 = std::sqrt(std::max(length(p1 - p0), knotDistanceFloor));
        double t2 = t1 + std::sqrt(std::max(length(p2 - p1), knotDistanceFloor));
        if (t2 == t1)
            t2 = t1 + knotSeparation;
        double t3 = t2 + std::sqrt(std::max(length(p3 - p2), knotDistanceFloor));
        if (t3 == t2)
            t3 = t2 + knotSeparation;
        // Tangents scaled to this segment's knot span; a third of each gives the Bézier handles.
        // For x = 0, 4, 8, 12 the knots are 2, 4, 6, m1 = 2 * (2 - 2 + 2) = 4, and the first
        // handle lies at 4 + 4/3.
        const QPointF m1 = (t2 - t1) * ((p1 - p0) / t1 - (p2 - p0) / t2 + (p2 - p1) / (t2 - t1));
        const QPointF m2 =
            (t3 - t2) * ((p2 - p1) / (t2 - t1) - (p3 - p1) / (t3 - t1) + (p3 - p2) / (t3 - t2));
        path.cubicTo(p1 + m1 / 3, p2 - m2 / 3, p2);
    }
}

StrokePath PencilSmoothing::pencilCenterPath(const Annotation &a) {
    StrokePath result;
    if (a.points.empty())
        return result;
    if (a.points.size() == 1) {
        const double d = std::max(a.lineWidth, 0.5);
        result.path.addEllipse(a.points[0], d / 2, d / 2);
        return result;
    }
    // Two-point strokes and a NaN smoothing fail this test and take the polyline.
    if (a.points.size() > 2 && a.smoothing > smoothingThreshold) {
        appendSmoothCurve(result.path, pencilSmoothPoints(a));
    } else {
        result.path.moveTo(a.points[0]);
        for (std::size_t i = 1; i < a.points.size(); ++i)
            result.path.lineTo(a.points[i]);
    }
    result.hasStrokeAttributes = true;
    result.join = Qt::RoundJoin;
    result.cap = a.lineCapRound ? Qt::RoundCap : Qt::FlatCap;
    result.lineWidth = a.lineWidth;
    return result;
}

} // namespace pictavo
