#pragma once

#include "foundation/geometry/Vec2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

struct Annotation;

// The centre polyline of the line-like annotations (arrow, line, leader, curve) and the ways it
// is reshaped before stroking: the curve through the control points, the direction of each end,
// the wave, the trim for a head, dashes and dots, and jumps over earlier lines. Pure functions
// of their arguments; the canvas forwards its members of the same names here.
struct LineCentre {
    // Dash and dot runs per line at most: a longer line stretches its dash period so that a very
    // long dotted line cannot produce hundreds of thousands of dots per draw.
    static constexpr std::size_t maxDashRuns = 4096;

    // First and last of `points` for a leader with points, otherwise `start` and `end`.
    static std::pair<Vec2, Vec2> endpoints(const Annotation &a);

    // `points`, or one control 0.18 of the chord's length to the left of its middle.
    static Polygon curveControls(const Annotation &a);

    // Points of the curve from `start` to `end` through the controls with about n samples:
    // Bézier spans when `curveTangents` fits, a quadratic through a single control, else a
    // Hermite spline. n below 1 counts as 1.
    static Polygon curveSamples(const Annotation &a, int n);

    struct EndAngles {
        double start = 0; // direction a head at the start points to (radians)
        double end = 0;
    };
    static EndAngles lineEndAngles(const Annotation &a, Vec2 p0, Vec2 p1);

    // Sine wave across the polyline with a whole number of waves, flattened over flatStart and
    // flatEnd at the two ends; the polyline itself when there is nothing to wave.
    static Polygon wavePolyline(const Polygon &polyline, double width, double amp, double flatStart,
                                double flatEnd);

    // The polyline with `front` and `back` path lengths cut off.
    static Polygon trimPolyline(const Polygon &polyline, double front, double back);

    // Dashes (style 1) or dots (style 2, runs of one point) along the polyline; one run with
    // the whole polyline otherwise.
    static std::vector<Polygon> dashRuns(const Polygon &polyline, const Annotation &a);

    // Path lengths at which the polyline crosses lines that come before `selfIndex` in
    // `annotations`; unsorted, duplicates possible.
    static std::vector<double> lineJumpCrossings(const Polygon &polyline,
                                                 const std::vector<Annotation> &annotations,
                                                 std::size_t selfIndex);

    // The polyline with half-circle jumps over those crossings; nothing when there is none.
    static std::optional<Polygon> lineJumpPolyline(const Annotation &a,
                                                   const std::vector<Annotation> &annotations,
                                                   std::size_t selfIndex, const Polygon &polyline);

    // The rotation handle `off` beyond the middle of the edge q2-q3, away from edge q0-q1.
    static Vec2 quadRotateHandle(const std::array<Vec2, 4> &quad, double off);

    // 0 for the first point, then the running sum of segment lengths.
    static std::vector<double> cumulativeLengths(const Polygon &polyline);

    // The point at path length s (clamped to the ends).
    static Vec2 pointAtLength(const Polygon &polyline, const std::vector<double> &cumulative,
                              double s);

    // How many entries of a cumulative-length table `pointAtLength` and `dashRuns` have looked
    // at on this thread so far (one per comparison): checks that dashing a line of many corners
    // follows its corners and runs, not their product, apart from how busy the machine is; read
    // it before and after.
    static std::uint64_t lengthsVisitedOnThisThread();
};

} // namespace pictavo
