/*
 * Classifies a freehand stroke as a line, rectangle, triangle or ellipse, or as nothing, and
 * returns a copy of the annotation turned into that shape. recognizeShape measures the bounding
 * box, path length and end gap first. An open stroke can only become a line; a closed one is
 * reduced to corners by rdpSimplifyClosed, then judged by the corner count and two average errors.
 * The order of those tests decides the result where several would match.
 */
#include "document/transform/ShapeRecognizer.h"

#include "document/transform/PencilSmoothing.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Fractions of the stroke's measurements that decide between the shapes.
constexpr double closedGapOfLength = 0.22;
constexpr double closedGapOfDiagonal = 0.3;
// The limits on deviation, corners and rectangle error are relative to the bounding box diagonal,
// so for a diagonal of 100 a line may bow by just under 6.
constexpr double straightDeviation = 0.06;
constexpr double cornerTolerance = 0.05;
constexpr double rectangleErrorLimit = 0.12;
constexpr double ellipseErrorLimit = 0.18;
// Largest difference of the sides, relative to the longer one, still labelled a circle: 100 x 85
// passes with 15 < 18, 100 x 80 does not.
constexpr double circleAspect = 0.18;

double dist(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// Open-line thinning needs two fixed ends, so the ring is cut at the first point and the point
// farthest from it, and each half is thinned alone. The first point is therefore kept for four or
// more points, even in the middle of a side.
std::vector<QPointF> ShapeRecognizer::rdpSimplifyClosed(const std::vector<QPointF> &points,
                                                        double epsilon) {
    if (points.size() < 4) {
        std::vector<QPointF> corners = points;
        // A stroke that comes back to where it began has no corner there: p0, p1, p0 is two
        // corners, not a flat triangle.
        if (corners.size() >= 2 && dist(corners.back(), corners.front()) <= epsilon)
            corners.pop_back();
        return corners;
    }
    const QPointF p0 = points[0];
    std::size_t c = 1;
    double farthest = dist(points[1], p0);
    for (std::size_t i = 2; i < points.size(); ++i) {
        const double d = dist(points[i], p0);
        if (d > farthest) {
            farthest = d;
            c = i;
        }
    }
    const std::vector<QPointF> first(points.begin(), points.begin() + c + 1);
    std::vector<QPointF> second(points.begin() + c, points.end());
    // Closes the ring: the second half runs from the far point back to the start.
    second.push_back(p0);
    std::vector<QPointF> s1 = PencilSmoothing::rdpSimplify(first, epsilon);
    const std::vector<QPointF> s2 = PencilSmoothing::rdpSimplify(second, epsilon);
    if (s2.size() < 3)
        return s1;
    // Skips both ends of the second half, which `s1` already holds as its last and first points.
    // For a square p0 to p3 cut at p2, `s1` is p0, p1, p2 and only p3 is added.
    s1.insert(s1.end(), s2.begin() + 1, s2.end() - 1);
    return s1;
}

// The apex is the vertex farthest from the midpoint of its opposite side, and its offset from the
// given centre picks 0 up, 1 down, 2 left or 3 right. For (0, 0), (10, 0), (5, 20) the reaches are
// 12.5, 12.5 and 20; around (5, 10) the apex lies 10 below, giving 1.
std::int64_t ShapeRecognizer::triangleDirection(const std::vector<QPointF> &vertices, double cx,
                                                double cy) {
    if (vertices.size() < 3)
        return 0;
    const QPointF v[3] = {vertices[0], vertices[1], vertices[2]};
    double reach[3];
    for (int i = 0; i < 3; ++i)
        reach[i] = dist(v[i], (v[(i + 1) % 3] + v[(i + 2) % 3]) / 2);
    int apex = 0;
    if (reach[1] > reach[0])
        apex = 1;
    if (reach[2] > reach[0] && reach[2] > reach[1])
        apex = 2;
    const double dx = v[apex].x() - cx;
    const double dy = v[apex].y() - cy;
    // Equal offsets count as vertical.
    if (std::abs(dy) < std::abs(dx))
        return dx < 0 ? 2 : 3;
    return dy < 0 ? 0 : 1;
}

std::optional<ShapeRecognizer::Recognized>
ShapeRecognizer::recognizeShape(const Annotation &stroke) {
    const std::vector<QPointF> &p = stroke.points;
    const std::size_t n = p.size();
    if (n < 3)
        return std::nullopt;
    double minX = p[0].x(), maxX = minX, minY = p[0].y(), maxY = minY, pathLength = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A NaN or infinite coordinate would spoil the bounds and each comparison built on them.
        if (!std::isfinite(p[i].x()) || !std::isfinite(p[i].y()))
            return std::nullopt;
        minX = std::min(minX, p[i].x());
        maxX = std::max(maxX, p[i].x());
        minY = std::min(minY, p[i].y());
        maxY = std::max(maxY, p[i].y());
        if (i > 0)
            pathLength += dist(p[i - 1], p[i]);
    }
    const double w = maxX - minX;
    const double h = maxY - minY;
    const double cx = (minX + maxX) / 2;
    const double cy = (minY + maxY) / 2;
    const double diag = std::max(std::hypot(w, h), 1.0);
    const double gap = dist(p.front(), p.back());

    // Starts from a copy so that attributes not set below carry over from the stroke; the geometry
    // moves from the points to `start` and `end`.
    Recognized result{stroke, {}};
    Annotation &a = result.annotation;
    a.points.clear();
    // Returns a copy of `result`, so other fields, such as the triangle's direction, must be set
    // before the call.
    const auto asBox = [&](Tool tool, const char *label) {
        a.tool = tool;
        a.start = {minX, minY};
        a.end = {maxX, maxY};
        result.label = QString::fromUtf8(label);
        return result;
    };

    // Either test is enough. A straight stroke of length 100 has a gap of 100 against limits of 22
    // and 30, so it counts as open.
    const bool closed = gap < closedGapOfLength * pathLength || gap < closedGapOfDiagonal * diag;
    if (!closed) {
        const QPointF v = p.back() - p.front();
        const double len = std::max(std::hypot(v.x(), v.y()), 0.0001);
        double deviation = 0;
        // Cross product over the chord length: each point's distance from the line through the two
        // ends.
        for (const QPointF &q : p)
            deviation = std::max(
                deviation, std::abs(v.y() * (q.x() - p[0].x()) - v.x() * (q.y() - p[0].y())) / len);
        if (!(deviation < straightDeviation * diag))
            return std::nullopt;
        a.tool = Tool::line;
        a.start = p.front();
        a.end = p.back();
        result.label = QString::fromUtf8("直線");
        return result;
    }

    const std::vector<QPointF> corners = rdpSimplifyClosed(p, cornerTolerance * diag);
    const std::size_t k = corners.size();
    // A closed stroke with fewer than three corners goes out and comes back: it encloses no
    // area and is no shape.
    if (k < 3)
        return std::nullopt;
    const double ax = std::max(w / 2, 1.0);
    const double ay = std::max(h / 2, 1.0);
    double ellipseError = 0;
    double rectangleError = 0;
    for (const QPointF &q : p) {
        const double ex = (q.x() - cx) / ax;
        const double ey = (q.y() - cy) / ay;
        // Zero on the ellipse inscribed in the bounding box, 1 at its centre and at the box
        // corners. An evenly traced rectangle averages about 1/3, well over the ellipse limit.
        ellipseError += std::abs(ex * ex + ey * ey - 1);
        const double side = std::min({q.x() - minX, maxX - q.x(), q.y() - minY, maxY - q.y()});
        rectangleError += std::max(side, 0.0);
    }
    ellipseError /= static_cast<double>(n);
    // Only this sum is a length, so only it is divided by the diagonal to be comparable with the
    // ellipse error.
    rectangleError /= static_cast<double>(n) * diag;

    // Five corners are accepted because a rectangle begun partway along a side keeps its starting
    // point as an extra one.
    if ((k == 4 || k == 5) && rectangleError < rectangleErrorLimit && rectangleError < ellipseError)
        return asBox(Tool::rect, "長方形");
    // Three corners settle it without consulting the errors.
    if (k == 3) {
        a.triangleDir = triangleDirection(corners, cx, cy);
        return asBox(Tool::triangle, "三角形");
    }
    if (ellipseError < ellipseErrorLimit)
        return asBox(Tool::ellipse,
                     std::abs(w - h) < circleAspect * std::max(w, h) ? "円" : "楕円");
    // Neither limit was met, so the smaller error wins and a tie goes to the ellipse; a closed
    // stroke with at least three corners always ends as some shape.
    if (rectangleError < ellipseError)
        return asBox(Tool::rect, "長方形");
    return asBox(Tool::ellipse, "楕円");
}

} // namespace pictavo
