/*
 * Builds the outlines of shape annotations as painter paths inside a given frame. The fill and the
 * stroke outline are chosen in the same order: stored vector subpaths first, then edited anchors,
 * then the geometry of the tool, so a change to that order has to be made in both functions.
 * Stored anchors are fitted to the frame by their bounding box, while triangles, stars and
 * polygons first become a vertex list that is then joined or rounded. No state is kept between
 * calls.
 */
#include "document/shapes/ShapePaths.h"

#include "document/Annotation.h"
#include "document/text/CornerPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::ShapePaths {

namespace {

constexpr double pi = std::numbers::pi;

double len(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// Tells a real tangent from rounding noise. The threshold applies per axis and in the anchors' own
// units, before any scaling to the frame.
bool significant(QPointF v) {
    return std::abs(v.x()) > 0.001 || std::abs(v.y()) > 0.001;
}

// Uniform radius of a rectangle: the first per-corner radius when four are stored and it is
// not negative, else cornerRadius; clamped to 0...half the shorter side of `bounds`.
double plainRadius(const Annotation &a, const QRectF &bounds) {
    double r = a.cornerRadii.size() == 4 && a.cornerRadii.front() >= 0 ? a.cornerRadii.front()
                                                                       : a.cornerRadius;
    // NaN is replaced first because std::clamp would return it unchanged, all its comparisons
    // being false.
    return std::clamp(std::isnan(r) ? 0.0 : r, 0.0, std::min(bounds.width(), bounds.height()) / 2);
}

// With y down, angles grow clockwise on screen: 0 is the right end of the ellipse, 90 the bottom,
// 270 the top.
QPointF ellipsePoint(const QRectF &r, double degrees) {
    const double a = degrees * pi / 180;
    return {r.center().x() + std::cos(a) * r.width() / 2,
            r.center().y() + std::sin(a) * r.height() / 2};
}

double arcSpan(const Annotation &a) {
    return std::abs(a.arcEnd - a.arcStart);
}

// One step per 3 degrees with a floor of 10: a span of 90 gives 30 steps, a span of 12 would give
// 4 and gets 10.
int arcSteps(double span) {
    return std::max(10, static_cast<int>(std::min(span, 360.0) / 3));
}

// Maps anchors into `rect` by their bounding box; the scale is (sx, sy).
struct AnchorMap {
    QPointF min;
    QPointF scale;
    QPointF origin;
    QPointF operator()(QPointF p) const {
        return origin + QPointF(scale.x() * (p.x() - min.x()), scale.y() * (p.y() - min.y()));
    }
    // Tangents are offsets from an anchor, so they are scaled but not moved.
    QPointF vec(QPointF v) const { return {scale.x() * v.x(), scale.y() * v.y()}; }
};

// Needs at least one anchor. For example, anchors with x from 10 to 30 fitted to a frame 100 wide
// with its left edge at 5 get a scale of 5, so x = 20 lands at 5 + 5 * 10 = 55.
AnchorMap mapFor(const std::vector<QPointF> &all, const QRectF &rect) {
    QPointF lo = all.front(), hi = all.front();
    for (const QPointF &p : all) {
        lo = QPointF(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()));
        hi = QPointF(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()));
    }
    // The lower bound avoids a division by zero when all anchors share an x or a y; they then land
    // on the left or top edge of the frame.
    const double ex = std::max(hi.x() - lo.x(), 1e-4), ey = std::max(hi.y() - lo.y(), 1e-4);
    return {lo, QPointF(rect.width() / ex, rect.height() / ey), rect.topLeft()};
}

std::vector<QPointF> verticesFor(const Annotation &a, const QRectF &r) {
    switch (a.tool) {
    case Tool::triangle:
        return triangleVertices(r, a.triangleDir);
    case Tool::star:
        return starVertices(r, a.starPoints, a.starInnerRatio);
    default:
        return regularPolygonVertices(r, a.polygonSides);
    }
}

// Values below 4, zero and negative ones included, give 3, the fewest vertices polyPath accepts.
std::int64_t boundedCount(std::int64_t n, std::int64_t maximum) {
    return n < 4 ? 3 : std::min(n, maximum);
}

} // namespace

QPainterPath shapePath(const Annotation &a, const QRectF &rect) {
    if (!a.vectorSubpaths.empty())
        return vectorSubpathsPath(a.vectorSubpaths, rect);
    // Two anchors enclose no area, so fewer than three fall through to the tool's own geometry.
    if (ToolInfo::isShape(a.tool) && a.shapeAnchors.size() > 2)
        return shapeAnchorPath(a.shapeAnchors, a.shapeTangents, rect);
    QPainterPath p;
    switch (a.tool) {
    case Tool::rect:
        if (a.hasLiveCorners())
            return rectCornerPath(rect, a, 0);
        return CornerPath::roundedRect(rect, plainRadius(a, rect));
    case Tool::ellipse: {
        const double span = arcSpan(a);
        // A partial arc is filled as a pie slice: centre, arc points, back to the centre. From
        // 359.5 degrees on it counts as a full ellipse, which avoids a hairline cut to the centre;
        // a NaN span fails the test and ends up there too.
        if (span < 359.5) {
            const int n = arcSteps(span);
            p.moveTo(rect.center());
            p.lineTo(ellipsePoint(rect, a.arcStart));
            for (int i = 1; i <= n; ++i)
                p.lineTo(ellipsePoint(rect, a.arcStart + (a.arcEnd - a.arcStart) * i / n));
            p.closeSubpath();
        } else {
            p.addEllipse(rect);
        }
        return p;
    }
    case Tool::triangle:
    case Tool::star:
    case Tool::polygon:
        return polyPath(verticesFor(a, rect), a.pointRadius);
    case Tool::heart:
        return heartPath(rect);
    default:
        p.addRect(rect);
        return p;
    }
}

// Shapes drawn from stored subpaths or anchors come back at the size of the frame, and lineWidth
// does not affect them. Only the tool geometry below is built in the grown frame.
QPainterPath shapeStrokePath(const Annotation &a, const QRectF &rect, double lineWidth) {
    if (!a.vectorSubpaths.empty())
        return vectorSubpathsPath(a.vectorSubpaths, rect);
    if (ToolInfo::isShape(a.tool) && a.shapeAnchors.size() > 2)
        return shapeAnchorPath(a.shapeAnchors, a.shapeTangents, rect);
    // A negative or NaN width counts as 0. A width of 8 grows the frame by 4 on each side, so 100
    // x 50 becomes 108 x 58.
    const double e = std::max(std::isnan(lineWidth) ? 0.0 : lineWidth, 0.0) / 2;
    const QRectF grown = rect.adjusted(-e, -e, e, e);
    QPainterPath p;
    switch (a.tool) {
    case Tool::rect:
        if (a.hasLiveCorners())
            return rectCornerPath(grown, a, e);
        // Adding the growth to the radius keeps both corner arcs on one centre: a radius of 10 in
        // a frame grown by 4 becomes 14.
        return CornerPath::roundedRect(grown, plainRadius(a, rect) + e);
    case Tool::ellipse: {
        const double span = arcSpan(a);
        if (span < 359.5) {
            const int n = arcSteps(span);
            // Unlike the fill, the stroke of a partial arc starts on the curve and stays open, so
            // the two straight sides of the slice are not drawn.
            p.moveTo(ellipsePoint(grown, a.arcStart));
            for (int i = 1; i <= n; ++i)
                p.lineTo(ellipsePoint(grown, a.arcStart + (a.arcEnd - a.arcStart) * i / n));
        } else {
            p.addEllipse(grown);
        }
        return p;
    }
    case Tool::triangle:
    case Tool::star:
    case Tool::polygon:
        return polyPath(verticesFor(a, grown), a.pointRadius);
    case Tool::heart:
        return heartPath(grown);
    default:
        p.addRect(grown);
        return p;
    }
}

std::optional<QPainterPath> maskShapePath(const Annotation &a, const QRectF &rect) {
    static constexpr Tool tools[] = {Tool::rect, Tool::ellipse, Tool::triangle,
                                     Tool::star, Tool::polygon, Tool::heart};
    // The range check also protects the table index below: 1 picks the rectangle, 6 the heart.
    if (a.maskShape < 1 || a.maskShape > 6)
        return std::nullopt;
    // Only the tool differs in the copy. Radii, arc angles and point counts of the annotation
    // still apply, and so does the precedence of stored subpaths in shapePath.
    Annotation copy = a;
    copy.tool = tools[a.maskShape - 1];
    return shapePath(copy, rect);
}

QPainterPath vectorSubpathsPath(const std::vector<VectorSubpath> &subpaths, const QRectF &rect) {
    QPainterPath path;
    // With the winding rule, overlapping subpaths of the same direction merge; a hole needs a
    // subpath running the opposite way.
    path.setFillRule(Qt::WindingFill);
    std::vector<QPointF> all;
    for (const VectorSubpath &s : subpaths)
        all.insert(all.end(), s.anchors.begin(), s.anchors.end());
    if (all.size() < 2)
        return path;
    // One map for all subpaths keeps their sizes and positions relative to each other.
    const AnchorMap map = mapFor(all, rect);
    for (const VectorSubpath &s : subpaths) {
        const std::size_t n = s.anchors.size();
        if (n < 2)
            continue;
        // A tangent list whose length differs from the anchor list is ignored as a whole, which
        // also keeps the indexing below in range.
        const bool haveOut = s.tangents.size() == n, haveIn = s.tangentsIn.size() == n;
        auto out = [&](std::size_t k) { return haveOut ? map.vec(s.tangents[k]) : QPointF(); };
        // Without incoming tangents the outgoing one serves both sides, which makes the joint
        // smooth. Both kinds point along the direction of travel, hence the minus sign where the
        // curve arrives at an anchor.
        auto in = [&](std::size_t k) { return haveIn ? map.vec(s.tangentsIn[k]) : out(k); };
        bool curved = false;
        for (std::size_t k = 0; k < n; ++k)
            curved = curved || (haveOut && significant(s.tangents[k])) ||
                     (haveIn && significant(s.tangentsIn[k]));
        path.moveTo(map(s.anchors[0]));
        // A closed subpath has one more segment, from the last anchor back to the first: with 4
        // anchors k runs to 3 when closed and to 2 when open. The check for n < 2 above keeps n -
        // 2 from wrapping around.
        const std::size_t last = s.closed ? n - 1 : n - 2;
        for (std::size_t k = 0; k <= last; ++k) {
            const std::size_t j = (k + 1) % n;
            if (curved)
                path.cubicTo(map(s.anchors[k]) + out(k), map(s.anchors[j]) - in(j),
                             map(s.anchors[j]));
            else
                path.lineTo(map(s.anchors[j]));
        }
        if (s.closed)
            path.closeSubpath();
    }
    return path;
}

// The outline is always closed, and each anchor has a single tangent used for both its sides.
QPainterPath shapeAnchorPath(const std::vector<QPointF> &anchors,
                             const std::vector<QPointF> &tangents, const QRectF &rect) {
    QPainterPath path;
    const std::size_t n = anchors.size();
    if (n < 2)
        return path;
    const AnchorMap map = mapFor(anchors, rect);
    const bool have = tangents.size() == n;
    bool curved = false;
    for (std::size_t k = 0; have && k < n; ++k)
        curved = curved || significant(tangents[k]);
    auto t = [&](std::size_t k) { return have ? map.vec(tangents[k]) : QPointF(); };
    path.moveTo(map(anchors[0]));
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = (k + 1) % n;
        if (curved)
            path.cubicTo(map(anchors[k]) + t(k), map(anchors[j]) - t(j), map(anchors[j]));
        else
            path.lineTo(map(anchors[j]));
    }
    path.closeSubpath();
    return path;
}

// `rect` must already include `grow`, as shapeStrokePath passes it. A negative stored radius means
// the common one: {-1, 8, 0, 4} with cornerRadius 12 gives {12, 8, 0, 4}.
QPainterPath rectCornerPath(const QRectF &rect, const Annotation &a, double grow) {
    const std::vector<std::int64_t> styles =
        a.cornerStyles.size() == 4 ? a.cornerStyles : std::vector<std::int64_t>{1, 1, 1, 1};
    std::vector<double> radii(4, a.cornerRadius);
    if (a.cornerRadii.size() == 4)
        for (int k = 0; k < 4; ++k)
            if (a.cornerRadii[k] >= 0)
                radii[k] = a.cornerRadii[k];
    return CornerPath::cornerPath(rect, styles, radii, grow);
}

// The apex comes first and the vertices run clockwise on screen in each case: 1 points down, 2
// left, 3 right, any other value up.
std::vector<QPointF> triangleVertices(const QRectF &r, std::int64_t dir) {
    const double midX = r.center().x(), midY = r.center().y();
    switch (dir) {
    case 1:
        return {{midX, r.bottom()}, {r.left(), r.top()}, {r.right(), r.top()}};
    case 2:
        return {{r.left(), midY}, {r.right(), r.top()}, {r.right(), r.bottom()}};
    case 3:
        return {{r.right(), midY}, {r.left(), r.bottom()}, {r.left(), r.top()}};
    default:
        return {{midX, r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    }
}

std::vector<QPointF> starVertices(const QRectF &r, std::int64_t points, double innerRatio) {
    const std::int64_t n = boundedCount(points, maxStarPoints);
    std::vector<QPointF> out;
    out.reserve(std::size_t(2 * n));
    // Outer and inner points alternate, starting at the top. For 5 points that makes 10 vertices
    // 36 degrees apart: the first at -90 degrees on the full ellipse, the next at -54 scaled by
    // innerRatio.
    for (std::int64_t i = 0; i < 2 * n; ++i) {
        const double angle = double(i) * pi / double(n) - pi / 2;
        const double f = i % 2 == 0 ? 1.0 : innerRatio;
        out.emplace_back(r.center().x() + r.width() / 2 * f * std::cos(angle),
                         r.center().y() + r.height() / 2 * f * std::sin(angle));
    }
    return out;
}

std::vector<QPointF> regularPolygonVertices(const QRectF &r, std::int64_t sides) {
    const std::int64_t n = boundedCount(sides, maxPolygonSides);
    std::vector<QPointF> out;
    out.reserve(std::size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        // The first vertex is at the top, so 4 sides give a diamond and not an upright square.
        const double angle = double(i) * 2 * pi / double(n) - pi / 2;
        out.emplace_back(r.center().x() + r.width() / 2 * std::cos(angle),
                         r.center().y() + r.height() / 2 * std::sin(angle));
    }
    return out;
}

QPainterPath polyPath(const std::vector<QPointF> &v, double round) {
    QPainterPath path;
    const std::size_t n = v.size();
    if (n < 3)
        return path;
    // Written as a negation so that a NaN radius takes the straight path too.
    if (!(round > 0.5)) {
        path.moveTo(v[0]);
        for (std::size_t i = 1; i < n; ++i)
            path.lineTo(v[i]);
        path.closeSubpath();
        return path;
    }
    // Coinciding vertices have no direction; a zero vector avoids dividing by their distance.
    auto unit = [](QPointF d) {
        const double l = len(d);
        return l > 0.001 ? d / l : QPointF();
    };
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = v[(i + n - 1) % n], p = v[i], b = v[(i + 1) % n];
        // Each corner takes at most half of an edge, so neighbouring roundings can meet but not
        // overlap: with an edge of 10 and a radius of 8 both stop at 5.
        const double ra = std::min(len(p - a) / 2, round), rb = std::min(len(p - b) / 2, round);
        const QPointF in = p + ra * unit(a - p), out = p + rb * unit(b - p);
        if (i == 0)
            path.moveTo(in);
        else
            path.lineTo(in);
        // With both control points on the vertex, the curve passes three quarters of the way from
        // the middle of its chord to the corner, tighter than a circular arc.
        path.cubicTo(p, p, out);
    }
    path.closeSubpath();
    return path;
}

// Drawn in fractions of the frame, from the bottom tip up the left side to the notch at (0.5,
// 0.28) and down the right. The right half mirrors the left at 1 - u, so a change to one side
// needs its counterpart.
QPainterPath heartPath(const QRectF &r) {
    auto at = [&r](double u, double v) {
        return QPointF(r.left() + u * r.width(), r.top() + v * r.height());
    };
    QPainterPath p;
    p.moveTo(at(0.5, 1));
    p.cubicTo(at(0.2, 0.78), at(0, 0.52), at(0, 0.3));
    p.cubicTo(at(0, 0.06), at(0.32, 0), at(0.5, 0.28));
    p.cubicTo(at(0.68, 0), at(1, 0.06), at(1, 0.3));
    p.cubicTo(at(1, 0.52), at(0.8, 0.78), at(0.5, 1));
    p.closeSubpath();
    return p;
}

std::optional<QRectF> safeBounds(const QPainterPath &path) {
    if (path.elementCount() == 0)
        return std::nullopt;
    // The elements include curve control points, so a non-finite one rejects the path as well.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y))
            return std::nullopt;
    }
    return path.boundingRect();
}

} // namespace pictavo::ShapePaths
