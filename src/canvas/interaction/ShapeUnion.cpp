/*
 * Merges the selected closed shapes by turning each into plain polygons, taking the non-zero union
 * of them all and replacing the shapes with one vector polygon. The region function builds the
 * polygons for one shape: its oriented fill contours plus small stroke pieces, after rotation and
 * flips. Orientation carries the meaning throughout, since the union adds up windings: solid parts
 * must count positive and holes must cancel them. The last step rebuilds the annotation list, its
 * mask links and the selection together, because removing shapes shifts the indices.
 */
#include "canvas/interaction/ShapeUnion.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/paths/AnchorPaths.h"
#include "canvas/state/CanvasDocument.h"
#include "document/shapes/ShapePaths.h"
#include "document/transform/AnnotationTransform.h"
#include "foundation/geometry/PolyUnion.h"
#include "foundation/geometry/Stroke.h"

#include <QTransform>
#include <algorithm>
#include <set>

namespace pictavo::ShapeUnion {

namespace {

// Shoelace sum. The square (0,0), (1,0), (1,1), (0,1) gives 2 / 2 = 1, and a positive result is
// what this code calls counter-clockwise, although it looks clockwise where y grows downwards.
double signedArea(const Polygon &p) {
    double s = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2 &a = p[i], &b = p[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

// Casts a ray towards larger x and flips the answer at each edge crossed, so the contour's
// direction does not matter. The first condition also rules out horizontal edges, which keeps the
// division below from dividing by zero.
bool contains(const Polygon &p, Vec2 q) {
    bool inside = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > q.y) != (p[j].y > q.y) &&
            q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    return inside;
}

// The path's closed contours, each oriented by its nesting: outer ones counter-clockwise,
// holes clockwise, so that the non-zero union sees the path as it is filled.
PolygonSet contours(const QPainterPath &path) {
    PolygonSet out;
    for (const QPolygonF &poly : path.toSubpathPolygons()) {
        Polygon p;
        for (const QPointF &q : poly)
            if (p.empty() || p.back().x != q.x() || p.back().y != q.y())
                p.push_back({q.x(), q.y()});
        // The closing point that repeats the first is dropped, because signedArea and contains
        // already join the last point to the first.
        if (p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y)
            p.pop_back();
        // Contours without area, such as a bare line, have no direction to orient by and cover
        // nothing.
        if (p.size() >= 3 && std::abs(signedArea(p)) > 1e-9)
            out.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        int depth = 0;
        // The depth is the number of other contours around this one's first point. In a ring the
        // outer contour has depth 0 and stays positive, while the inner one has depth 1 and is
        // turned negative, so the winding in the hole is 1 - 1 = 0. Reversing a contour does not
        // disturb later tests, since contains ignores direction.
        for (std::size_t j = 0; j < out.size(); ++j)
            if (j != i && contains(out[j], out[i].front()))
                ++depth;
        const bool ccw = signedArea(out[i]) > 0;
        if (ccw != (depth % 2 == 0))
            std::reverse(out[i].begin(), out[i].end());
    }
    return out;
}

// A stroke of `width` along every contour of `path`, with round joins: a quadrilateral per
// segment and a disc per corner.
void addStroke(PolygonSet &into, const QPainterPath &path, double width) {
    const std::vector<double> half2(2, width / 2), half1(1, width / 2);
    for (const QPolygonF &poly : path.toSubpathPolygons()) {
        for (int i = 0; i + 1 < poly.size(); ++i) {
            const Polygon seg{{poly[i].x(), poly[i].y()}, {poly[i + 1].x(), poly[i + 1].y()}};
            if (seg[0].x == seg[1].x && seg[0].y == seg[1].y)
                continue;
            // All pieces get the same direction, so overlaps add to the winding; pieces of
            // opposite direction would cancel and leave gaps in the stroke.
            for (Polygon &piece : Stroke::ribbon(seg, half2, Stroke::Cap::butt, Stroke::Cap::butt))
                into.push_back(Stroke::ccw(piece));
            // One disc at the start of each segment is enough on a closed contour, where each
            // corner starts a segment.
            for (Polygon &disc :
                 Stroke::ribbon({seg[0]}, half1, Stroke::Cap::round, Stroke::Cap::round))
                into.push_back(Stroke::ccw(disc));
        }
    }
}

} // namespace

bool isClosedShape(const Annotation &a) {
    switch (a.tool) {
    case Tool::rect:
    case Tool::ellipse:
    case Tool::triangle:
    case Tool::star:
    case Tool::polygon:
    case Tool::heart:
        return true;
    default:
        return false;
    }
}

PolygonSet region(const Annotation &a) {
    // The end point may lie above or to the left of the start, which would give a negative size
    // without normalizing.
    const QRectF frame = QRectF(a.start, a.end).normalized();
    QPainterPath fill = ShapePaths::shapePath(a, frame);
    const bool stroked = a.strokeEnabled && a.lineWidth > 0.01;
    QPainterPath strokeSource;
    if (stroked) {
        // Only a rect or ellipse without anchors, subpaths or live corners takes a separate stroke
        // path that depends on the line width; other shapes are stroked along their fill outline.
        const bool plain = (a.tool == Tool::rect || a.tool == Tool::ellipse) &&
                           a.shapeAnchors.empty() && a.vectorSubpaths.empty() &&
                           !a.hasLiveCorners();
        strokeSource = plain ? ShapePaths::shapeStrokePath(a, frame, a.lineWidth) : fill;
    }
    if (a.rotation != 0 || a.flipH || a.flipV) {
        const QRectF b = AnnotationGeometry::annotationBounds(a);
        // The pivot is a fraction of the bounds: with left 100, width 200 and a pivot of 0.25, x
        // is 150.
        QPointF pivot = b.center();
        if (a.rotationPivotX != 0.5 || a.rotationPivotY != 0.5)
            pivot = QPointF(b.left() + a.rotationPivotX * b.width(),
                            b.top() + a.rotationPivotY * b.height());
        QTransform t;
        // QTransform applies the last call first: points move to the pivot origin, are flipped,
        // then rotated, then moved back. Swapping the rotation and the scale would turn a shape
        // with a single flip the wrong way.
        t.translate(pivot.x(), pivot.y());
        t.rotateRadians(a.rotation);
        t.scale(a.flipH ? -1 : 1, a.flipV ? -1 : 1);
        t.translate(-pivot.x(), -pivot.y());
        fill = t.map(fill);
        strokeSource = t.map(strokeSource);
    }
    PolygonSet out = contours(fill);
    // The stroke is added after the transform; rotation and flips keep lengths, so the line width
    // still holds.
    if (stroked)
        addStroke(out, strokeSource, a.lineWidth);
    return out;
}

PolygonSet unionOutline(const std::vector<Annotation> &shapes) {
    PolygonSet all;
    for (const Annotation &a : shapes) {
        PolygonSet r = region(a);
        all.insert(all.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
    }
    return PolyUnion::boundary(all);
}

bool unionSelectedShapes(CanvasDocument &doc) {
    const std::vector<Annotation> &all = doc.annotations();
    std::vector<std::size_t> chosen;
    // Later code takes the front of this list as the lowest index, which relies on the selection
    // being walked in ascending order.
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < all.size() && isClosedShape(all[std::size_t(i)]))
            chosen.push_back(std::size_t(i));
    if (chosen.size() < 2)
        return false;
    doc.recordUndo();
    std::vector<Annotation> shapes;
    bool anyStroke = false;
    for (std::size_t i : chosen) {
        shapes.push_back(all[i]);
        anyStroke |= all[i].strokeEnabled && all[i].lineWidth > 0.01;
    }
    const PolygonSet outline = unionOutline(shapes);
    QPainterPath path;
    for (const Polygon &p : outline) {
        QPolygonF poly;
        for (const Vec2 &v : p)
            poly << QPointF(v.x, v.y);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    std::vector<VectorSubpath> subpaths = AnchorPaths::flattenedSubpaths(path, 1);
    if (subpaths.empty())
        return false;
    // The copy brings along the lowest shape's look and also its geometry, which the following
    // lines replace.
    Annotation result = all[chosen.front()];
    result.tool = Tool::polygon;
    result.vectorSubpaths = std::move(subpaths);
    result.shapeAnchors.clear();
    result.shapeTangents.clear();
    // The outline already contains each shape's rotation and flips, so keeping them would apply
    // them twice.
    result.flipH = result.flipV = false;
    result.rotation = result.yaw = result.pitch = 0;
    result.filled = true;
    // The strokes are already part of the merged area, and stroking the result would widen it
    // again.
    if (anyStroke)
        result.strokeEnabled = false;
    // Until this call the result still has the lowest shape's start and end, which do not describe
    // the new subpaths.
    AnnotationTransform::resyncShapeBBox(result);
    // Annotations clipped by a merged mask are clipped by the result.
    std::set<std::int64_t> goneMasks;
    // Starts at 1 because the first shape's own mask identity lives on in the result.
    for (std::size_t k = 1; k < chosen.size(); ++k)
        if (all[chosen[k]].maskUID != 0)
            goneMasks.insert(all[chosen[k]].maskUID);
    // If the lowest shape is no mask, the result takes the smallest identity among the others:
    // with 0, 7 and 4 it becomes 4, and annotations clipped by 7 are pointed to 4 below.
    if (result.maskUID == 0 && !goneMasks.empty())
        result.maskUID = *goneMasks.begin();
    std::vector<Annotation> next;
    next.reserve(all.size());
    std::int64_t resultIndex = 0;
    const std::set<std::size_t> merged(chosen.begin(), chosen.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        // With six annotations and 1, 3 and 4 chosen, the new list is 0, result, 2, 5 and the
        // result's index is 1.
        if (i == chosen.front()) {
            resultIndex = std::int64_t(next.size());
            next.push_back(result);
        } else if (!merged.count(i)) {
            next.push_back(all[i]);
        }
    }
    for (Annotation &a : next)
        if (goneMasks.count(a.clipMaskUID))
            a.clipMaskUID = result.maskUID;
    // A merged shape that was clipped by another merged shape would otherwise end up clipped by
    // itself.
    if (next[std::size_t(resultIndex)].clipMaskUID == result.maskUID)
        next[std::size_t(resultIndex)].clipMaskUID = 0;
    doc.setAnnotations(std::move(next));
    doc.setSelection({resultIndex});
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
    return true;
}

} // namespace pictavo::ShapeUnion
