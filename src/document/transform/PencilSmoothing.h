#pragma once

#include "document/transform/StrokePath.h"

#include <QPointF>
#include <cstdint>
#include <vector>

class QPainterPath;

namespace pictavo {

struct Annotation;

// The centre line of a freehand stroke: neighbour averaging, Ramer-Douglas-Peucker thinning
// and a centripetal Catmull-Rom curve through what remains.
struct PencilSmoothing {
    // Averaging passes never exceed this, whatever `smoothing` a document holds: the work of a
    // draw stays bounded.
    static constexpr double maxPasses = 64;

    // `passes` rounds of: every interior point becomes p*(1-b) + (prev+next)/2*b, b = weight
    // clamped to 0...1, computed from the previous round. Unchanged below three points.
    static std::vector<QPointF> movingAverage(const std::vector<QPointF> &points, double weight,
                                              int passes);
    // How many points `movingAverage` has moved on this thread so far (one per interior point
    // per pass): checks that a draw's work follows its points and the capped passes, apart
    // from how busy the machine is, read it before and after.
    static std::uint64_t averagedPointsOnThisThread();
    // The points kept by Ramer-Douglas-Peucker at tolerance `epsilon`, in input order; the
    // first and last always. When a range starts and ends at the same place (a closed stroke)
    // distances are measured from its start, so the loop keeps its corners.
    static std::vector<QPointF> rdpSimplify(const std::vector<QPointF> &points, double epsilon);
    // round(16 x smoothing), halves away from zero, capped at maxPasses; 0 for NaN or <= 0.
    static int passesFor(double smoothing);
    // The points a pencil is drawn through: raw for smoothing <= 0.01 or under three points,
    // else averaged and simplified (the averaged points when fewer than three would remain).
    static std::vector<QPointF> pencilSmoothPoints(const Annotation &a);
    // One cubic per segment, centripetal Catmull-Rom; a line for two points, nothing for fewer.
    static void appendSmoothCurve(QPainterPath &path, const std::vector<QPointF> &points);
    // The stroke's centre line: empty without points; a filled dot of diameter
    // max(lineWidth, 0.5) for one; else the smooth curve (or polyline) with round joins, round
    // or butt caps by lineCapRound and the line width.
    static StrokePath pencilCenterPath(const Annotation &a);
};

} // namespace pictavo
