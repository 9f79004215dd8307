/*
 * Turns shapes, text and Qt paths into editable anchor lists, and edits those lists in place. A
 * path is first split into typed elements; then AnchorWalk keeps its curves as tangents, or
 * flattenedSubpaths samples them into straight points. Anchors live in shapeAnchors or in
 * vectorSubpaths, and a flat number from ShapePainter::customAnchorMap addresses both, with a
 * negative subpath standing for shapeAnchors. Tangents are offsets from their anchor in lists
 * parallel to the anchors, and an empty list means a straight contour. Conversions, insertions and
 * deletions end by resyncing the shape's box; setting a tangent does not.
 */
#include "canvas/interaction/paths/AnchorPaths.h"

#include "canvas/painters/ShapePainter.h"
#include "document/Tool.h"
#include "document/shapes/ShapePaths.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/transform/AnnotationTransform.h"
#include "foundation/geometry/BoundingBox.h"

#include <algorithm>
#include <cmath>

namespace pictavo::AnchorPaths {

namespace {

using Kind = PathElement::Kind;

// Compares each axis on its own, so the area is a square: points 0.7 apart on both axes are within
// 0.75 although their distance is about 0.99.
bool within(QPointF a, QPointF b, double d) {
    return std::abs(a.x() - b.x()) <= d && std::abs(a.y() - b.y()) <= d;
}

// Adds the two axes: (0.004, 0.005) counts as zero, (0.006, 0.006) does not.
bool nearZero(QPointF t) {
    return std::abs(t.x()) + std::abs(t.y()) < 0.01;
}

// The working contour of the tangent-keeping walk.
class AnchorWalk {
public:
    // A new contour ends the one before it even without a close. The three lists start with one
    // entry each and stay equally long from here on.
    void move(QPointF p) {
        flush();
        cur_ = start_ = p;
        anchors_ = {p};
        outs_ = {QPointF()};
        ins_ = {QPointF()};
    }
    void line(QPointF p) {
        seedIfEmpty();
        // A step of at most 0.25 on both axes adds no anchor, but the current point still moves
        // on, so the next segment starts from the true position.
        if (!within(p, cur_, 0.25))
            append(p, QPointF());
        cur_ = p;
    }
    void quad(QPointF c, QPointF p) {
        seedIfEmpty();
        // The exact cubic of the quadratic: its controls lie 2/3 of the way to c.
        outs_.back() = (c - cur_) * (2.0 / 3);
        // Incoming tangents point along the direction of travel, anchor minus control. From (0,0)
        // over c (3,3) to (6,0), the start gets out (2,2) and the end gets in (2,-2).
        append(p, (p - c) * (2.0 / 3));
        cur_ = p;
    }
    void cubic(QPointF c1, QPointF c2, QPointF p) {
        seedIfEmpty();
        // The outgoing tangent belongs to the anchor already in the list, so it must be set before
        // append adds the next one.
        outs_.back() = c1 - cur_;
        append(p, p - c2);
        cur_ = p;
    }
    void close() {
        flush();
        // flush emptied the lists; a segment that follows without a move is seeded from this
        // point.
        cur_ = start_;
    }
    std::vector<VectorSubpath> finish() {
        flush();
        return std::move(out_);
    }

private:
    // Lets a path begin with a segment: the current point becomes the first anchor, so the calls
    // to back() that follow have an entry.
    void seedIfEmpty() {
        if (!anchors_.empty())
            return;
        anchors_ = {cur_};
        outs_ = {QPointF()};
        ins_ = {QPointF()};
    }
    void append(QPointF p, QPointF inTan) {
        // An end point this close to the last anchor is merged into it. Its incoming tangent is
        // kept only if that anchor had none, so a tiny segment cannot overwrite a real curve.
        if (within(p, anchors_.back(), 0.75)) {
            if (nearZero(ins_.back()))
                ins_.back() = inTan;
            return;
        }
        anchors_.push_back(p);
        outs_.push_back(QPointF());
        ins_.push_back(inTan);
    }
    void flush() {
        // A contour of four cubics that returns to its start has collected five anchors; four
        // remain, and the first takes over the incoming tangent of the last curve. Nothing is lost
        // with the popped outgoing tangent, as no segment left that anchor.
        if (anchors_.size() >= 2 && within(anchors_.front(), anchors_.back(), 1.5)) {
            // Back at the start: the end anchor is the first one again.
            if (nearZero(ins_.front()))
                ins_.front() = ins_.back();
            anchors_.pop_back();
            outs_.pop_back();
            ins_.pop_back();
        }
        // Contours with fewer than three anchors are dropped, which includes a shape made of just
        // two curves.
        if (anchors_.size() >= 3) {
            VectorSubpath s;
            s.anchors = anchors_;
            const auto straight = [](const std::vector<QPointF> &ts) {
                return std::all_of(ts.begin(), ts.end(), [](QPointF t) {
                    return std::abs(t.x()) <= 0.001 && std::abs(t.y()) <= 0.001;
                });
            };
            // One curved anchor is enough to store both full lists; otherwise both stay empty and
            // the contour is straight.
            if (!straight(outs_) || !straight(ins_)) {
                s.tangents = outs_;
                s.tangentsIn = ins_;
            }
            // The result is closed even when the path ended elsewhere, so the last anchor joins
            // the first.
            s.closed = true;
            out_.push_back(std::move(s));
        }
        anchors_.clear();
        outs_.clear();
        ins_.clear();
    }

    QPointF cur_, start_;
    std::vector<QPointF> anchors_, outs_, ins_;
    std::vector<VectorSubpath> out_;
};

QPointF bezier(QPointF p0, QPointF c1, QPointF c2, QPointF p1, double t) {
    const double u = 1 - t;
    return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p1 * (t * t * t);
}

// The anchor list and the tangent lists of flat anchor `flat`.
struct Contour {
    // The pointers lead into the annotation given to contourOf and hold only while it lives and
    // its subpath list is not resized.
    std::vector<QPointF> *anchors = nullptr;
    std::vector<QPointF> *tangents = nullptr;
    std::vector<QPointF> *tangentsIn = nullptr; // none for shapeAnchors
    std::size_t k = 0;
};
std::optional<Contour> contourOf(Annotation &a, std::size_t flat) {
    const auto map = ShapePainter::customAnchorMap(a);
    if (flat >= map.size())
        return std::nullopt;
    const auto [sp, k] = map[flat];
    if (sp < 0)
        return Contour{&a.shapeAnchors, &a.shapeTangents, nullptr, std::size_t(k)};
    VectorSubpath &s = a.vectorSubpaths[std::size_t(sp)];
    return Contour{&s.anchors, &s.tangents, &s.tangentsIn, std::size_t(k)};
}

// Corner points in drawing order for shapes with straight sides. Counts are clamped first, so a
// polygon with 2 sides yields 3 vertices. Any other tool gives an empty list, which the conversion
// treats as a refusal.
std::vector<QPointF> vertexRoute(const Annotation &a, const QRectF &frame) {
    switch (a.tool) {
    case Tool::rect:
        return {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
    case Tool::triangle:
        return ShapePaths::triangleVertices(frame, a.triangleDir);
    case Tool::star:
        return ShapePaths::starVertices(
            frame, std::clamp<std::int64_t>(a.starPoints, 3, ShapePaths::maxStarPoints),
            a.starInnerRatio);
    case Tool::polygon:
        return ShapePaths::regularPolygonVertices(
            frame, std::clamp<std::int64_t>(a.polygonSides, 3, ShapePaths::maxPolygonSides));
    default:
        return {};
    }
}

} // namespace

bool hasCustomAnchors(const Annotation &a) {
    // Two shape anchors enclose no area and do not count; from three on they replace the
    // parametric outline.
    return ToolInfo::isShape(a.tool) && (a.shapeAnchors.size() > 2 || !a.vectorSubpaths.empty());
}

std::vector<PathElement> elements(const QPainterPath &path) {
    std::vector<PathElement> out;
    out.reserve(std::size_t(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.push_back({Kind::move, e, {}, {}});
            break;
        case QPainterPath::LineToElement:
            out.push_back({Kind::line, e, {}, {}});
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < path.elementCount()) {
                // Qt stores a cubic as three elements: the first control, then the second control
                // and the end point as data. The end point is therefore at i + 2, and the index
                // skips both data elements. An incomplete triple is left out.
                out.push_back({Kind::cubic, path.elementAt(i + 2), e, path.elementAt(i + 1)});
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

std::vector<VectorSubpath> anchorSubpaths(const std::vector<PathElement> &path) {
    AnchorWalk walk;
    for (const PathElement &e : path) {
        switch (e.kind) {
        case Kind::move:
            walk.move(e.p);
            break;
        case Kind::line:
            walk.line(e.p);
            break;
        case Kind::quad:
            walk.quad(e.c1, e.p);
            break;
        case Kind::cubic:
            walk.cubic(e.c1, e.c2, e.p);
            break;
        case Kind::close:
            walk.close();
            break;
        }
    }
    return walk.finish();
}

// Reduces the first contour of the path to one tangent per anchor, the form shapeAnchors uses.
// Further contours are ignored.
std::optional<AnchorContour> anchorContour(const QPainterPath &path) {
    const std::vector<VectorSubpath> subpaths = anchorSubpaths(elements(path));
    if (subpaths.empty() || subpaths.front().anchors.size() < 3)
        return std::nullopt;
    const VectorSubpath &s = subpaths.front();
    AnchorContour out;
    out.anchors = s.anchors;
    const std::size_t n = s.anchors.size();
    out.tangents.assign(n, QPointF());
    if (s.tangents.size() == n) {
        const std::vector<QPointF> &ins = s.tangentsIn.size() == n ? s.tangentsIn : s.tangents;
        for (std::size_t k = 0; k < n; ++k) {
            const QPointF o = s.tangents[k], i = ins[k];
            // With only one side curved, that side's tangent is taken whole; averaging with zero
            // would halve it. With both, out (2,0) and in (0,2) give (1,1).
            out.tangents[k] = nearZero(o) ? i : nearZero(i) ? o : (o + i) / 2;
        }
    }
    return out;
}

std::vector<VectorSubpath> flattenedSubpaths(const QPainterPath &path, int curveSteps) {
    // At least one step, so a curve still contributes its end point and the division by steps is
    // valid.
    const int steps = std::max(curveSteps, 1);
    std::vector<VectorSubpath> out;
    std::vector<QPointF> points;
    const auto flush = [&] {
        // Qt closes a contour with a line back to its start: that point is not a new one.
        if (points.size() > 3 && points.back() == points.front())
            points.pop_back();
        // One or two points enclose nothing and are dropped. The clear below also makes the
        // moved-from list usable for the next contour.
        if (points.size() > 2) {
            VectorSubpath s;
            s.anchors = std::move(points);
            out.push_back(std::move(s));
        }
        points.clear();
    };
    QPointF cur, start;
    for (const PathElement &e : elements(path)) {
        QPointF next = e.p;
        switch (e.kind) {
        case Kind::move:
            flush();
            points = {e.p};
            start = e.p;
            break;
        case Kind::line:
            points.push_back(e.p);
            break;
        case Kind::quad:
        case Kind::cubic: {
            const QPointF c1 = e.kind == Kind::quad ? cur + (e.c1 - cur) * (2.0 / 3) : e.c1;
            const QPointF c2 = e.kind == Kind::quad ? e.p + (e.c1 - e.p) * (2.0 / 3) : e.c2;
            // Starts at 1 because the current point is already in the list. With 5 steps t runs
            // 0.2, 0.4 and so on to 1, where the sample is the end point itself.
            for (int i = 1; i <= steps; ++i)
                points.push_back(bezier(cur, c1, c2, e.p, double(i) / steps));
            break;
        }
        case Kind::close:
            flush();
            next = start;
            break;
        }
        cur = next;
    }
    flush();
    return out;
}

std::optional<Annotation> convertShapeToAnchors(const Annotation &a) {
    if (!ToolInfo::isShape(a.tool) || hasCustomAnchors(a))
        return std::nullopt;
    const QRectF frame = spanned(a.start, a.end);
    // Outlines with curves go through the path so that their tangents survive; straight ones take
    // their exact vertices, which avoids the merging of close points in the walk.
    bool pathRoute = a.tool == Tool::ellipse || a.tool == Tool::heart ||
                     (a.tool == Tool::rect && a.hasLiveCorners());
    if (!pathRoute) {
        double radius = a.pointRadius;
        if (a.tool == Tool::rect)
            radius = a.cornerRadii.size() == 4 && a.cornerRadii[0] >= 0 ? a.cornerRadii[0]
                                                                        : a.cornerRadius;
        // A rect with a first corner radius of 6 takes the path route. With radius 0 and no live
        // corners it becomes four anchors with zero tangents.
        pathRoute = radius > 0.01;
    }
    Annotation out = a;
    if (pathRoute) {
        const auto contour = anchorContour(ShapePaths::shapePath(a, frame));
        if (!contour || contour->anchors.size() < 3)
            return std::nullopt;
        out.shapeAnchors = contour->anchors;
        out.shapeTangents = contour->tangents;
    } else {
        const std::vector<QPointF> vertices = vertexRoute(a, frame);
        if (vertices.size() <= 2)
            return std::nullopt;
        out.shapeAnchors = vertices;
        out.shapeTangents.assign(vertices.size(), QPointF());
    }
    // Comes last, when the new anchors are in place.
    AnnotationTransform::resyncShapeBBox(out);
    return out;
}

// Makes the glyph outlines the subpaths of a polygon. The curves are sampled in five steps each,
// so the result has straight segments and no tangents.
std::optional<Annotation> convertTextToVectorShape(const Annotation &a) {
    if (a.tool != Tool::text || a.text.isEmpty())
        return std::nullopt;
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    std::vector<VectorSubpath> subpaths =
        flattenedSubpaths(TextGlyphOutlines::textGlyphPath(a, a.start, m), 5);
    // Text whose glyphs leave no contour of three points is refused rather than replaced by an
    // empty shape.
    if (subpaths.empty())
        return std::nullopt;
    Annotation out = a;
    // Custom anchors count only on shape tools, so the tool has to change along with the subpaths.
    out.tool = Tool::polygon;
    out.vectorSubpaths = std::move(subpaths);
    out.text.clear();
    // Filling with the text colour and turning the stroke off keeps the look of the glyphs.
    out.filled = true;
    out.fillColor = a.color;
    out.strokeEnabled = false;
    out.textPathMode = 0;
    AnnotationTransform::resyncShapeBBox(out);
    return out;
}

std::optional<std::size_t> nearestAnchorFlat(const Annotation &a, QPointF local) {
    const auto map = ShapePainter::customAnchorMap(a);
    std::optional<std::size_t> best;
    double bestD = 0;
    for (std::size_t f = 0; f < map.size(); ++f) {
        const auto [sp, k] = map[f];
        const QPointF p = sp < 0 ? a.shapeAnchors[std::size_t(k)]
                                 : a.vectorSubpaths[std::size_t(sp)].anchors[std::size_t(k)];
        const double d = std::hypot(p.x() - local.x(), p.y() - local.y());
        // The strict comparison lets the lower flat number win a tie. bestD means nothing until
        // best is set, hence the first test.
        if (!best || d < bestD) {
            best = f;
            bestD = d;
        }
    }
    return best;
}

// Returns zero for a reference out of range as well as for a contour without tangents, so both
// read as a corner. The incoming list is not consulted.
QPointF anchorTangent(const Annotation &a, AnchorRef ref) {
    const auto [sp, k] = ref;
    if (k < 0)
        return {};
    if (sp < 0)
        return std::size_t(k) < a.shapeTangents.size() ? a.shapeTangents[std::size_t(k)]
                                                       : QPointF();
    if (std::size_t(sp) >= a.vectorSubpaths.size())
        return {};
    const auto &t = a.vectorSubpaths[std::size_t(sp)].tangents;
    return std::size_t(k) < t.size() ? t[std::size_t(k)] : QPointF();
}

// The tangent runs parallel to the line between the two neighbours, at 0.3 of the distance to the
// nearer one. For (10,10) between (0,0) and (20,0) the chord is (20,0) and both distances are
// about 14.14, which gives about (4.24, 0).
QPointF autoTangentAt(const Annotation &a, std::size_t flat) {
    Annotation copy = a; // contourOf hands out writable lists
    const auto c = contourOf(copy, flat);
    if (!c)
        return {};
    const std::vector<QPointF> &p = *c->anchors;
    const std::size_t n = p.size();
    if (n < 2)
        return {};
    // Neighbours wrap around, so the first anchor uses the last as its predecessor; adding n keeps
    // the unsigned index from going below zero.
    const QPointF prev = p[(c->k + n - 1) % n], next = p[(c->k + 1) % n];
    const QPointF chord = next - prev;
    const double d = std::hypot(chord.x(), chord.y());
    // Neighbours at the same place give no direction, and dividing by their distance would fail.
    // With two anchors this is the usual outcome, as both neighbours are the same point.
    if (d <= 0.001)
        return {};
    const auto dist = [](QPointF u, QPointF v) { return std::hypot(u.x() - v.x(), u.y() - v.y()); };
    const double len = 0.3 * std::min(dist(p[c->k], prev), dist(p[c->k], next));
    return chord / d * len;
}

bool setAnchorTangentFlat(Annotation &a, std::size_t flat, QPointF tangent) {
    const auto c = contourOf(a, flat);
    if (!c)
        return false;
    const std::size_t n = c->anchors->size();
    // The first tangent on a straight contour creates the whole list, with zero for the other
    // anchors. A list of the wrong length is reset the same way.
    if (c->tangents->size() != n)
        c->tangents->assign(n, QPointF());
    (*c->tangents)[c->k] = tangent;
    // Both sides get the same tangent, so the curve passes smoothly through the anchor. A missing
    // or mismatched incoming list is left as it is.
    if (c->tangentsIn && c->tangentsIn->size() == n)
        (*c->tangentsIn)[c->k] = tangent;
    return true;
}

bool insertAnchor(Annotation &a, QPointF local, bool curved) {
    if (!hasCustomAnchors(a))
        return false;
    // Every contour's segments, the closing one included; the earlier segment wins ties.
    std::vector<std::vector<QPointF> *> contours;
    // When both kinds of storage are filled, the subpaths take precedence and shapeAnchors is not
    // touched.
    if (!a.vectorSubpaths.empty())
        for (VectorSubpath &s : a.vectorSubpaths)
            contours.push_back(&s.anchors);
    else
        contours.push_back(&a.shapeAnchors);
    std::optional<std::size_t> bestContour;
    std::size_t h = 0;
    QPointF q;
    double bestD = 0;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        const std::vector<QPointF> &p = *contours[c];
        for (std::size_t j = 0; j < p.size() && p.size() >= 2; ++j) {
            const QPointF s = p[j], e = p[(j + 1) % p.size()];
            const QPointF d = e - s;
            const double len2 = QPointF::dotProduct(d, d);
            // Position of the nearest point along the segment. From (0,0) to (10,0) with a click
            // at (4,3), t is 40 / 100 = 0.4, so q is (4,0) at distance 3. The clamp keeps q
            // between the ends, and a segment of 0.01 or shorter uses its start to avoid dividing
            // by almost zero. Curved segments are measured by their straight chord too.
            const double t =
                len2 <= 0.0001 ? 0 : std::clamp(QPointF::dotProduct(local - s, d) / len2, 0.0, 1.0);
            const QPointF proj = s + d * t;
            const double dist = std::hypot(local.x() - proj.x(), local.y() - proj.y());
            if (!bestContour || dist < bestD) {
                bestContour = c;
                h = j;
                q = proj;
                bestD = dist;
            }
        }
    }
    if (!bestContour)
        return false;
    std::vector<QPointF> &anchors = *contours[*bestContour];
    // The contours were collected in subpath order, so the same index finds the subpath.
    VectorSubpath *sub = a.vectorSubpaths.empty() ? nullptr : &a.vectorSubpaths[*bestContour];
    std::vector<QPointF> &tangents = sub ? sub->tangents : a.shapeTangents;
    // Has to be read before the insertion, which changes the number of anchors.
    const bool inMatched = sub && sub->tangentsIn.size() == anchors.size();
    // For the closing segment h + 1 equals the old size, so the new anchor goes to the end of the
    // list.
    anchors.insert(anchors.begin() + std::ptrdiff_t(h + 1), q);
    const std::size_t n = anchors.size();
    // After the insertion the neighbours are h and h + 2, wrapping at the end: in a square split
    // on its closing side, h is 3, n is 5 and the next anchor is 0. Neighbours at (0,0) and (12,0)
    // give the tangent (2,0).
    const QPointF tangent = curved ? (anchors[(h + 2) % n] - anchors[h % n]) / 6 : QPointF();
    // A corner on a straight contour needs no tangents, so the list stays empty.
    if (tangents.empty()) {
        if (curved) {
            tangents.assign(n, QPointF());
            tangents[h + 1] = tangent;
        }
    } else {
        // The position is limited to the list's end, since the list may be shorter than the
        // anchors.
        tangents.insert(tangents.begin() + std::ptrdiff_t(std::min(h + 1, tangents.size())),
                        tangent);
    }
    // Grows together with the anchors so that the lists stay parallel.
    if (inMatched)
        sub->tangentsIn.insert(sub->tangentsIn.begin() + std::ptrdiff_t(h + 1),
                               tangents.size() == n ? tangent : QPointF());
    AnnotationTransform::resyncShapeBBox(a);
    return true;
}

bool deleteAnchor(Annotation &a, std::size_t flat) {
    const auto map = ShapePainter::customAnchorMap(a);
    // The limit counts the anchors of all contours together, so one contour may still shrink below
    // three; that case is handled further down.
    if (map.size() < 4 || flat >= map.size())
        return false;
    const auto [sp, k] = map[flat];
    const auto removeAt = [](std::vector<QPointF> &list, std::size_t i) {
        // Tangent lists may be empty or short, and then there is nothing to remove.
        if (i < list.size())
            list.erase(list.begin() + std::ptrdiff_t(i));
    };
    if (sp < 0) {
        removeAt(a.shapeAnchors, std::size_t(k));
        removeAt(a.shapeTangents, std::size_t(k));
    } else {
        VectorSubpath &s = a.vectorSubpaths[std::size_t(sp)];
        removeAt(s.anchors, std::size_t(k));
        removeAt(s.tangents, std::size_t(k));
        removeAt(s.tangentsIn, std::size_t(k));
        // Two remaining anchors enclose nothing, so the whole contour goes: deleting one anchor of
        // a triangular subpath removes all three, and the flat numbers of later subpaths drop by
        // three.
        if (s.anchors.size() <= 2)
            a.vectorSubpaths.erase(a.vectorSubpaths.begin() + std::ptrdiff_t(sp));
    }
    AnnotationTransform::resyncShapeBBox(a);
    return true;
}

} // namespace pictavo::AnchorPaths
