/*
 * Creates annotations from a press, drag and release, keeping the one being drawn in the view
 * state's `current` until the release puts it in the document. Each drag step and the release put
 * the end through the same two stages, first the tool's constraint and then the guide snap, so the
 * result matches the preview. The release clears the preview before it branches by tool. A counter
 * skips this path, since the press alone adds it.
 */
#include "canvas/interaction/CreateGesture.h"

#include "canvas/interaction/GestureMath.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/ScopeMonitor.h"
#include "canvas/interaction/Snapping.h"
#include "canvas/interaction/StyleProxy.h"
#include "canvas/interaction/TextGesture.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/geometry/LineCentre.h"
#include "document/transform/DragGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

using gesture_math::spanned;

} // namespace

void CreateGesture::press(const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    std::optional<Annotation> &current = p_.view_.current;
    const QPointF p = e.doc;
    switch (p_.tool) {
    case Tool::counter: {
        doc.recordUndo();
        Annotation a = StyleProxy::newCounter(p, p_.color, p_.strokeWidth, p_.style);
        std::vector<Annotation> next = doc.annotations();
        // The first counter of the same group sets the group's look.
        const auto leader = std::find_if(next.begin(), next.end(), [&](const Annotation &o) {
            return o.tool == Tool::counter && o.counterGroup == a.counterGroup;
        });
        // The leader is searched for before the new counter is appended, so the counter can't find
        // itself. It is kept as an index because `push_back` may reallocate the vector and
        // invalidate the iterator.
        const std::optional<std::size_t> leaderIndex =
            leader == next.end() ? std::nullopt : std::optional(std::size_t(leader - next.begin()));
        next.push_back(std::move(a));
        doc.setAnnotations(std::move(next));
        doc.renumberCounters();
        if (leaderIndex && p_.syncCounterGroupStyle)
            p_.syncCounterGroupStyle(*leaderIndex);
        doc.setSelection({std::int64_t(doc.annotations().size() - 1)});
        return;
    }
    case Tool::object: {
        const std::optional<double> aspect =
            p_.objectImageAspect ? p_.objectImageAspect() : std::nullopt;
        // `!(*aspect > 0)` turns away NaN as well as zero and negative values, and the last test
        // turns away infinity. In these cases no object preview is started.
        if (!aspect || !(*aspect > 0) || !std::isfinite(*aspect))
            return;
        p_.objectDragAspect_ = aspect;
        current = p_.styleProxy(Tool::object, p);
        return;
    }
    case Tool::pencil: {
        current = StyleProxy::newPencil(p, p_.color, p_.strokeWidth, p_.style);
        return;
    }
    default:
        current = p_.styleProxy(p_.tool, p);
    }
}

// While an object's aspect is held it decides the end alone, and Shift has no effect.
QPointF CreateGesture::constrainedEnd(const Annotation &a, QPointF p, bool shift) const {
    if (a.tool == Tool::object && p_.objectDragAspect_)
        return gesture_math::aspectPoint(a.start, p, *p_.objectDragAspect_);
    return DragGeometry::constrained(p, a.start, shift, a.tool);
}

// Clears the old guides first, so a step that no longer snaps leaves none on screen. The two axes
// snap independently, so a corner may take a vertical guide, a horizontal one, both or neither.
void CreateGesture::snapEnd(Annotation &a, bool shift) {
    p_.snapV_.clear();
    p_.snapH_.clear();
    if (!ToolInfo::isShape(a.tool) || shift)
        return;
    const Snapping::Candidates c = Snapping::candidates(p_.doc_, {});
    const double tol = p_.snapTolerance();
    if (const auto s = DragGeometry::bestSnap({a.end.x()}, c.xs, tol)) {
        a.end.setX(s->line);
        p_.snapV_ = {s->line};
    }
    if (const auto s = DragGeometry::bestSnap({a.end.y()}, c.ys, tol)) {
        a.end.setY(s->line);
        p_.snapH_ = {s->line};
    }
}

// Needs a preview in `current`, which a counter press doesn't create. The work is done on a copy
// that then replaces it.
void CreateGesture::step(const PointerEvent &e) {
    Annotation a = *p_.view_.current;
    if (a.tool == Tool::pencil) {
        a.points.push_back(e.doc);
        a.end = e.doc;
    } else {
        a.end = constrainedEnd(a, e.doc, e.shift);
    }
    snapEnd(a, e.shift);
    if (a.tool == Tool::callout) {
        const QRectF r = spanned(a.start, a.end);
        // The tail hangs 34 below the box, which counts as at least 40 high here: a box from y 100
        // to 110 puts it at 174, one from 100 to 180 at 214.
        a.calloutTail = QPointF(r.center().x(), std::max(r.bottom(), r.top() + 40) + 34);
    }
    p_.view_.current = std::move(a);
    p_.redraw();
}

// The undo step is recorded before the list changes. The new annotation goes last, so its index is
// the new size minus one, which callers can rely on right after this call.
void CreateGesture::commit(Annotation made) {
    CanvasDocument &doc = p_.doc_;
    doc.recordUndo();
    std::vector<Annotation> next = doc.annotations();
    next.push_back(std::move(made));
    doc.setAnnotations(std::move(next));
    doc.setSelection({std::int64_t(doc.annotations().size() - 1)});
}

void CreateGesture::release(const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    Annotation a = *p_.view_.current;
    const QPointF s = a.start;
    if (a.tool == Tool::pencil)
        a.points.push_back(e.doc);
    a.end = a.tool == Tool::pencil ? e.doc : constrainedEnd(a, e.doc, e.shift);
    // The corner lands where the last drag step showed it: on the guide it snapped to.
    snapEnd(a, e.shift);
    p_.snapV_.clear();
    p_.snapH_.clear();
    p_.view_.current.reset();
    // Measured to the raw pointer and not to the constrained or snapped end, so the click
    // thresholds below depend on how far the pointer really moved.
    const QPointF d = e.doc - s;
    if (a.tool == Tool::pencil) {
        // The point added at release counts here, and a stroke of two points or fewer is dropped.
        if (a.points.size() > 2)
            commit(std::move(a));
        p_.redraw();
        return;
    }
    // More than 3 on either axis makes a drag; exactly 3 is still a click. Objects are let through
    // because their own case below handles clicks and also resets the held aspect.
    if (a.tool != Tool::object && !(std::abs(d.x()) > 3 || std::abs(d.y()) > 3)) {
        // A click with the text tool places a text there, in the size a new text takes.
        if (a.tool == Tool::text)
            TextGesture(p_).askForEntryAt(s);
        p_.redraw();
        return;
    }
    const QRectF r = spanned(s, a.end);
    switch (a.tool) {
    case Tool::text:
        TextGesture(p_).askForEntry(r);
        break;
    case Tool::callout: {
        // A small callout grows right and down from its top left corner, so a drag of 10 by 60
        // gives a box of 40 by 60.
        const QRectF box(r.topLeft(),
                         QSizeF(std::max(r.width(), 40.0), std::max(r.height(), 24.0)));
        a.start = box.topLeft();
        a.end = box.bottomRight();
        a.calloutTail = QPointF(box.center().x(), box.bottom() + 34);
        a.calloutOval = p_.style.styleCalloutOval;
        commit(std::move(a));
        TextGesture(p_).openCalloutEntry(doc.annotations().size() - 1);
        break;
    }
    case Tool::magnifier: {
        // A drag that passed the 3 point test but stayed under 6 on both axes, such as 5 by 4,
        // gets a 100 by 80 lens from the press point.
        if (std::abs(d.x()) < 6 && std::abs(d.y()) < 6)
            a.end = s + QPointF(100, 80);
        if (a.magScope) {
            // The monitor is placed from the lens rectangle, so this has to follow the default
            // size above.
            const QRectF monitor =
                placeScopeMonitorRect(spanned(a.start, a.end), doc.image().pointSize);
            a.magMonitorStart = monitor.topLeft();
            a.magMonitorEnd = monitor.bottomRight();
        }
        commit(std::move(a));
        break;
    }
    case Tool::crop:
        if (p_.applyCrop)
            p_.applyCrop(r);
        break;
    case Tool::object:
        // Under 6 on both axes the object is handed to `placeObject` at the press point; a longer
        // drag commits the box with its corners put in top left, bottom right order.
        if (std::abs(d.x()) < 6 && std::abs(d.y()) < 6) {
            if (p_.placeObject)
                p_.placeObject(s);
        } else {
            a.start = r.topLeft();
            a.end = r.bottomRight();
            commit(std::move(a));
        }
        p_.objectDragAspect_.reset();
        break;
    case Tool::curve: {
        // The controls are computed from the annotation as drawn before its points are cleared and
        // refilled with them.
        const Polygon c = LineCentre::curveControls(a);
        a.points.clear();
        for (const Vec2 &v : c)
            a.points.emplace_back(v.x, v.y);
        commit(std::move(a));
        break;
    }
    default:
        commit(std::move(a));
    }
    p_.redraw();
}

} // namespace pictavo
