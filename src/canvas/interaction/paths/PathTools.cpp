/*
 * Builds a leader or pen path click by click in the view state and turns it into an annotation
 * when it is finished. Presses and hovering change only that pending state and ask for a redraw.
 * Finishing empties the pending state first, then records an undo step and stores a copy of the
 * annotation list with the new entry appended. A path with fewer than two points leaves the
 * document as it was.
 */
#include "canvas/interaction/paths/PathTools.h"

#include "canvas/interaction/PointerController.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "foundation/geometry/BoundingBox.h"

#include <cmath>

namespace pictavo {

namespace {

// Guards each entry that takes a position: one NaN or infinite coordinate would spread into the
// distances and the bounding box.
bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// Keeps references only, so the document, the view state and the pointer controller must outlive
// this object.
PathTools::PathTools(CanvasDocument &document, CanvasViewState &view, PointerController &pointer)
    : doc_(document), view_(view), pointer_(pointer) {}

bool PathTools::building() const {
    return view_.buildingLeader.has_value() || !view_.penPoints.empty();
}

void PathTools::redraw() {
    if (pointer_.onRedraw)
        pointer_.onRedraw();
}

// --- Leader

void PathTools::leaderPress(const PointerEvent &e) {
    const QPointF p = e.doc;
    if (!finite(p))
        return;
    std::optional<Annotation> &leader = view_.buildingLeader;
    // The second press adds no vertex of its own. With vertices at x = 0, 100 and 103 the last two
    // are 3 apart, under 6, so 103 goes and the leader ends at 100. If that leaves one vertex,
    // finishLeader drops the leader.
    if (e.clickCount >= 2) {
        // The first press of the double click already placed a vertex: a double click on the
        // last one must not leave it doubled.
        if (leader && leader->points.size() >= 2 &&
            distance(leader->points.back(), leader->points[leader->points.size() - 2]) < 6)
            leader->points.pop_back();
        finishLeader();
        return;
    }
    if (!leader) {
        const Annotation style = pointer_.styleProxy(Tool::leader, p);
        Annotation a(Tool::leader, p, p, pointer_.color);
        // Holds each vertex, the first included, unlike the pen's open curve, whose points are the
        // inner vertices only.
        a.points = {p};
        a.lineWidth = pointer_.strokeWidth;
        a.opacity = style.opacity;
        a.dashed = style.dashed;
        a.headStart = style.headStart;
        a.headEnd = style.headEnd;
        a.headStartSize = style.headStartSize;
        a.headEndSize = style.headEndSize;
        a.dashStyle = style.dashStyle;
        a.dashGap = style.dashGap;
        a.lineCapRound = style.lineCapRound;
        a.widthEnd = style.widthEnd;
        a.lineJump = style.lineJump;
        leader = std::move(a);
    } else {
        leader->points.push_back(p);
        // Hovering moves `end` as the rubber band; the press puts it on the new vertex.
        leader->end = p;
    }
    redraw();
}

void PathTools::finishLeader() {
    if (!view_.buildingLeader)
        return;
    Annotation a = std::move(*view_.buildingLeader);
    // A moved-from optional still holds a value, so without the reset building() would stay true.
    view_.buildingLeader.reset();
    if (a.points.size() > 1) {
        // `end` may still be where the pointer last hovered, so it goes back to the last vertex.
        a.end = a.points.back();
        doc_.recordUndo();
        std::vector<Annotation> next = doc_.annotations();
        next.push_back(std::move(a));
        doc_.setAnnotations(std::move(next));
    }
    redraw();
}

void PathTools::cancelLeader() {
    if (!view_.buildingLeader)
        return;
    view_.buildingLeader.reset();
    redraw();
}

// --- Pen

void PathTools::penPress(const PointerEvent &e) {
    const QPointF p = e.doc;
    if (!finite(p))
        return;
    std::vector<QPointF> &points = view_.penPoints;
    // Ten screen points in document points.
    const double r = 10 / pointer_.viewScale();
    if (e.clickCount < 2) {
        // Tested before the point is added, so the closing click leaves no extra vertex on top of
        // the first.
        if (points.size() >= 2 && distance(p, points.front()) < r) {
            finishPen(true);
            return;
        }
        points.push_back(p);
        view_.penPreview = p;
        redraw();
        return;
    }
    // The first press of the double click already went through the branch above. After its
    // duplicate is dropped, three points or more close, two make an open curve and one creates
    // nothing.
    if (points.size() >= 2 && distance(points.back(), points[points.size() - 2]) < r)
        points.pop_back();
    finishPen(points.size() > 2);
}

void PathTools::finishPen(bool close) {
    // The pending points are taken out before the document and the tool change, so a cancelPen
    // triggered on the way finds nothing to drop.
    std::vector<QPointF> points = std::move(view_.penPoints);
    view_.penPoints.clear();
    view_.penPreview.reset();
    if (points.size() < 2) {
        redraw();
        return;
    }
    const QRectF box = BoundingBox::of(points).value_or(BoundingBox{}).rect();
    Annotation a = close ? pointer_.styleProxy(Tool::polygon, box.topLeft())
                         : pointer_.styleProxy(Tool::curve, points.front());
    if (close) {
        a.end = box.bottomRight();
        a.shapeAnchors = points;
        // One zero tangent per anchor keeps the two lists the same length.
        a.shapeTangents.assign(points.size(), QPointF());
        // A closed pen path is always a filled shape.
        if (!a.filled) {
            a.filled = true;
            a.fillColor = a.fillColor.value_or(pointer_.color);
            a.strokeEnabled = false;
        }
    } else {
        // The ends are left out: for A, B, C, D this stores B and C, and D becomes `end`. With two
        // points the range is empty.
        a.points.assign(points.begin() + 1, points.end() - 1);
        a.end = points.back();
        a.filled = false;
        a.lineCapRound = true;
    }
    doc_.recordUndo();
    std::vector<Annotation> next = doc_.annotations();
    next.push_back(std::move(a));
    // The new entry is the last one; its index can be selected only after the list is stored.
    const std::int64_t index = std::int64_t(next.size() - 1);
    doc_.setAnnotations(std::move(next));
    doc_.setSelection({index});
    pointer_.setTool(Tool::select);
    if (pointer_.onToolShortcut)
        pointer_.onToolShortcut(Tool::select);
    if (doc_.onSelectionChanged)
        doc_.onSelectionChanged();
    redraw();
}

void PathTools::cancelPen() {
    if (view_.penPoints.empty() && !view_.penPreview)
        return;
    view_.penPoints.clear();
    view_.penPreview.reset();
    redraw();
}

void PathTools::debugPenAddPoint(double x, double y, bool finish, bool close) {
    // With `finish` set, x and y are ignored; without it, `close` is.
    if (pointer_.tool != Tool::pen)
        pointer_.setTool(Tool::pen);
    if (finish) {
        // The control server's path is made from three vertices or more; fewer are dropped.
        if (view_.penPoints.size() < 3)
            cancelPen();
        else
            finishPen(close);
        return;
    }
    const QPointF p(x, y);
    if (!finite(p))
        return;
    view_.penPoints.push_back(p);
    view_.penPreview = p;
    redraw();
}

std::size_t PathTools::penPointCount() const {
    return view_.penPoints.size();
}

bool PathTools::hover(QPointF p) {
    if (!finite(p))
        return false;
    bool moved = false;
    if (view_.buildingLeader) {
        // Only the loose end moves; the vertices laid so far stay untouched.
        view_.buildingLeader->end = p;
        moved = true;
    }
    if (!view_.penPoints.empty()) {
        view_.penPreview = p;
        moved = true;
    }
    if (moved)
        redraw();
    return moved;
}

void PathTools::toolChanging(Tool next) {
    // Compares with the tool still in use, so this has to run before pointer_.tool changes.
    finishLeader();
    if (pointer_.tool == Tool::pen && next != Tool::pen)
        cancelPen();
}

} // namespace pictavo
