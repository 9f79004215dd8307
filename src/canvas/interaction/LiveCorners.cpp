/*
 * Places draggable radius knobs at the corners of a box and turns a drag back into corner radii.
 * The corners are found in the annotation's own unrotated frame; knobs are set inward from them
 * and mapped to the canvas, while a drag maps the pointer back and measures it along the same
 * diagonal. Per-corner styles and radii count only as lists of four, and the edits fill in
 * defaults before writing both lists out whole. Edits return a changed copy and leave their
 * argument as it was.
 */
#include "canvas/interaction/LiveCorners.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "document/Annotation.h"
#include "document/text/TextBoxOutlines.h"
#include "document/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace pictavo::LiveCorners {

namespace {

double length(QPointF d) {
    return std::hypot(d.x(), d.y());
}

// Half the shortest of the top, bottom and left edges: the deepest a knob may sit.
double largestInset(const std::array<QPointF, 4> &v) {
    return 0.5 * std::min({length(v[1] - v[0]), length(v[2] - v[3]), length(v[3] - v[0])});
}

std::vector<std::int64_t> fourStyles(const Annotation &a) {
    // A list of any other length counts as absent, and all four corners are then taken as round
    // (1).
    return a.cornerStyles.size() == 4 ? a.cornerStyles : std::vector<std::int64_t>{1, 1, 1, 1};
}

std::vector<double> fourRadii(const Annotation &a) {
    return a.cornerRadii.size() == 4 ? a.cornerRadii : std::vector<double>(4, a.cornerRadius);
}

std::optional<std::array<QPointF, 4>> textVertices(const Annotation &a) {
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const QPointF origin = a.start + QPointF(m.padX, m.padY);
    const std::vector<QRectF> rects =
        TextBoxOutlines::perLineBoxRects(origin, m, a.textAlign, m.padX, m.padY, a.textBoxStyle);
    if (rects.empty())
        return std::nullopt;
    std::vector<QPointF> outline;
    // Style 2 can yield several polygons; their points are pooled so that outerCorners picks four
    // from the whole outline. The other styles use the box around all line rectangles.
    if (a.textBoxStyle == 2) {
        for (const auto &polygon : TextBoxOutlines::unionOrthoPolygons(rects, a.cornerRadius))
            outline.insert(outline.end(), polygon.begin(), polygon.end());
    } else {
        QRectF u = rects.front();
        for (const QRectF &r : rects)
            u = u.united(r);
        outline = {u.topLeft(), u.topRight(), u.bottomRight(), u.bottomLeft()};
    }
    const auto corners = TextBoxOutlines::outerCorners(outline);
    // Written as a negated "greater than" so that a length that is not a number is rejected along
    // with the short ones.
    if (!corners || !(length((*corners)[1] - (*corners)[0]) > 2) ||
        !(length((*corners)[3] - (*corners)[0]) > 2))
        return std::nullopt;
    return corners;
}

} // namespace

QPointF inwardDiagonal(int c) {
    constexpr double u = 0.7071067811865476;
    // Canvas y grows downward, so the top-left corner points inward with both parts positive. Each
    // part is 1/√2, which makes the length 1, and a corner number out of range is clamped to the
    // nearest.
    static const QPointF inward[4] = {{u, u}, {-u, u}, {-u, -u}, {u, -u}};
    return inward[std::clamp(c, 0, 3)];
}

bool takesKnobs(const Annotation &a) {
    return a.tool == Tool::rect || (a.tool == Tool::text && a.filled && a.textBoxStyle != 3);
}

std::optional<std::array<QPointF, 4>> vertices(const Annotation &a) {
    if (a.tool == Tool::rect) {
        const QRectF r = QRectF(a.start, a.end).normalized();
        if (!(r.width() > 2 && r.height() > 2))
            return std::nullopt;
        return std::array<QPointF, 4>{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    }
    if (takesKnobs(a) && !a.text.isEmpty())
        return textVertices(a);
    return std::nullopt;
}

std::vector<Knob> handleList(const Annotation &a, double scale) {
    std::vector<Knob> out;
    const auto v = vertices(a);
    if (!v)
        return out;
    // Converts 16 screen points to document units, so scale 2 gives 8. The lower bound on the
    // scale prevents a division by zero.
    const double f = 16 / std::max(scale, 1e-9);
    const double h = largestInset(*v);
    const std::vector<std::int64_t> styles = fourStyles(a);
    for (int c = 0; c < 4; ++c) {
        double inset;
        if (a.cornerStyles.size() == 4 && styles[std::size_t(c)] == 0) {
            inset = std::min(h, f);
        } else {
            // A negative entry means the corner has no radius of its own and follows the uniform
            // one.
            const double r = a.cornerRadii.size() == 4 && a.cornerRadii[std::size_t(c)] >= 0
                                 ? a.cornerRadii[std::size_t(c)]
                                 : a.cornerRadius;
            // With f = 16 and h = 50, a radius of 5 puts the knob at 16, a radius of 30 at 30 and
            // a radius of 80 at 50.
            inset = std::min(h, std::max(f, r));
        }
        const QPointF vertex = (*v)[std::size_t(c)];
        out.push_back({c, AnnotationGeometry::worldPoint(vertex + inwardDiagonal(c) * inset, a),
                       AnnotationGeometry::worldPoint(vertex, a)});
    }
    return out;
}

Annotation applyHandle(const Annotation &a, int corner, QPointF point,
                       const std::set<int> &corners) {
    const auto v = vertices(a);
    if (!v)
        return a;
    const int c = std::clamp(corner, 0, 3);
    const QPointF local = AnnotationGeometry::localPoint(point, a);
    const QPointF d = local - (*v)[std::size_t(c)];
    const QPointF u = inwardDiagonal(c);
    // The dot product with the unit diagonal keeps only movement along it. At the top-left corner
    // an offset of (10, 10) gives about 14.1, and (10, -10) gives 0.
    const double along = d.x() * u.x() + d.y() * u.y();
    const double r = std::isfinite(along) ? std::max(0.0, std::min(largestInset(*v), along)) : 0;
    Annotation out = a;
    std::vector<std::int64_t> styles = fourStyles(a);
    std::vector<double> radii = fourRadii(a);
    std::set<int> changed;
    for (int k : corners)
        if (k >= 0 && k <= 3)
            changed.insert(k);
    // Numbers outside 0 to 3 were dropped above, so a set holding nothing usable also falls back
    // to the dragged corner.
    if (changed.empty())
        changed = {c};
    for (int k : changed) {
        radii[std::size_t(k)] = r;
        if (r > 0.5 && styles[std::size_t(k)] == 0)
            styles[std::size_t(k)] = 1;
    }
    // A partial change leaves the uniform radius alone, because corners with a negative entry
    // still read it.
    if (changed.size() == 4)
        out.cornerRadius = r;
    out.cornerStyles = std::move(styles);
    out.cornerRadii = std::move(radii);
    return out;
}

double shownRadius(const Annotation &a, int c) {
    if (a.cornerRadii.size() == 4 && c >= 0 && c <= 3 && a.cornerRadii[std::size_t(c)] >= 0)
        return a.cornerRadii[std::size_t(c)];
    return a.cornerRadius;
}

Annotation cycleCornerStyle(const Annotation &a, int c) {
    Annotation out = a;
    const std::size_t k = std::size_t(std::clamp(c, 0, 3));
    std::vector<std::int64_t> styles = fourStyles(a);
    std::vector<double> radii = fourRadii(a);
    // Adding 4 before the second remainder brings negative stored styles into range: -1 becomes 0,
    // and 3 wraps round to 0.
    styles[k] = ((styles[k] % 4) + 4 + 1) % 4;
    // A radius under 0.5 would hardly show the new style. With radius 0, a uniform radius of 20
    // gives 20 and one of 4 gives 12.
    if (styles[k] != 0 && radii[k] < 0.5)
        radii[k] = std::max(a.cornerRadius, 12.0);
    out.cornerStyles = std::move(styles);
    out.cornerRadii = std::move(radii);
    return out;
}

} // namespace pictavo::LiveCorners
