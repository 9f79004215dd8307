/*
 * Turns a press on a handle into an armed drag, and later pointer moves into a reshaped annotation
 * or group. The press records undo and arms a record holding the originals; the step functions
 * then rebuild the result from those originals and the current pointer, so nothing accumulates
 * between moves. The controller `p_` carries what the two halves share: the document, the press
 * point, the snap guides and the callbacks that do the reshaping. Picking a corner with Command or
 * cycling its style with Option finishes within the press and arms no drag.
 */
#include "canvas/interaction/HandleGesture.h"

#include "canvas/interaction/GestureMath.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/LiveCorners.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/RotateGesture.h"
#include "canvas/interaction/Snapping.h"
#include "canvas/interaction/handles/HandleStep.h"
#include "canvas/state/CanvasDocument.h"
#include "document/transform/DragGeometry.h"
#include "document/transform/HandleGeometry.h"

#include <cmath>

namespace pictavo {

// Nothing is changed until a handle is found, so after a false result the caller can try the press
// on something else.
bool HandleGesture::pressSingle(const HitTester &hits, const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    const auto &list = doc.annotations();
    const auto &sel = doc.selection();
    if (sel.size() != 1)
        return false;
    const std::int64_t i = *sel.begin();
    if (i < 0 || std::size_t(i) >= list.size() || list[std::size_t(i)].locked)
        return false;
    const auto h = hits.handleHit(std::size_t(i), e.doc, p_.viewScale());
    if (!h)
        return false;
    if (*h >= HitTester::liveCornerBase)
        return pressLiveCorner(e, std::size_t(i), *h - HitTester::liveCornerBase);
    // A shape anchor or one of its direction knobs becomes the selected anchor.
    std::optional<std::int64_t> anchor;
    // Handle 703 gives anchor 3; 804 and 805 are the two direction knobs of one anchor and both
    // give 2.
    if (*h >= 800 && *h < 900)
        anchor = (*h - 800) / 2;
    else if (*h >= 700 && *h < 800)
        anchor = *h - 700;
    if (anchor && doc.selectedAnchor != anchor) {
        doc.selectedAnchor = anchor;
        p_.redraw();
    }
    doc.recordUndo();
    // The record keeps its own copy of the annotation, so replacing the list entry during the drag
    // leaves the starting state intact.
    p_.arm(drag::Handle{*h, list[std::size_t(i)]});
    p_.dragStartPoint_ = e.doc;
    return true;
}

bool HandleGesture::pressLiveCorner(const PointerEvent &e, std::size_t index, int corner) {
    CanvasDocument &doc = p_.doc_;
    std::set<int> &corners = doc.selectedCorners;
    // Command is tested before Option, so it wins when both are down. It records no undo, since
    // just the set of picked corners changes. A lone picked corner stays picked when pressed
    // again.
    if (e.command) {
        if (!corners.count(corner))
            corners.insert(corner);
        else if (corners.size() >= 2)
            corners.erase(corner);
        p_.redraw();
        if (doc.onSelectionChanged)
            doc.onSelectionChanged();
        return true;
    }
    doc.recordUndo();
    const Annotation &a = doc.annotations()[index];
    if (e.alt && a.tool == Tool::rect) {
        doc.replaceAnnotation(index, LiveCorners::cycleCornerStyle(a, corner));
        p_.redraw();
        if (p_.onStyleLiveUpdate)
            p_.onStyleLiveUpdate();
        if (doc.onSelectionChanged)
            doc.onSelectionChanged();
        return true;
    }
    // Pressing a corner that is already picked keeps the whole set, so the drag passes all picked
    // corners to `applyHandle`; pressing another one narrows the set to it.
    if (!corners.count(corner))
        corners = {corner};
    p_.arm(drag::Handle{HitTester::liveCornerBase + corner, a});
    p_.dragStartPoint_ = e.doc;
    return true;
}

bool HandleGesture::pressGroupCorner(const QRectF &box, QPointF p) {
    const double s = p_.viewScale();
    const auto corners = HandleGeometry::rectCornerHandles(box);
    for (int k = 0; k < 4; ++k) {
        const QPointF c = corners[std::size_t(k)];
        // The reach is in screen points: at a view scale of 2 it is 4 document points. On a tiny
        // box where several corners are in reach, the lowest index wins.
        if (std::hypot(p.x() - c.x(), p.y() - c.y()) <= 8 / s) {
            p_.doc_.recordUndo();
            p_.arm(drag::GroupResize{p_.selectedOriginals(false), box, k});
            p_.dragStartPoint_ = p;
            return true;
        }
    }
    return false;
}

void HandleGesture::step(const drag::Handle &m, const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    const auto &sel = doc.selection();
    if (sel.size() != 1)
        return;
    const std::int64_t i = *sel.begin();
    if (i < 0 || std::size_t(i) >= doc.annotations().size())
        return;
    const Annotation &original = m.original;
    if (m.handle == HitTester::rotationKnob) {
        RotateGesture(p_).stepKnob(std::size_t(i), original, e);
        return;
    }
    QPointF p = e.doc;
    if (m.handle >= HitTester::liveCornerBase) {
        const int corner = m.handle - HitTester::liveCornerBase;
        Annotation a = LiveCorners::applyHandle(original, corner, p, doc.selectedCorners);
        // The shown radius has to be read before `a` is moved into the document on the next line.
        p_.liveCornerDrag_ = CornerDrag{corner, LiveCorners::shownRadius(a, corner)};
        doc.replaceAnnotation(std::size_t(i), std::move(a));
        if (p_.onStyleLiveUpdate)
            p_.onStyleLiveUpdate();
        return;
    }
    // Shape handles reshape through the handle side; without it they stay.
    if (!p_.applyHandle || !p_.handleAnchor)
        return;
    // Back at the press point the drag has moved nothing: the annotation is the original again,
    // bit for bit, so the release drops the undo step.
    if (p == p_.dragStartPoint_) {
        p_.snapV_.clear();
        p_.snapH_.clear();
        doc.replaceAnnotation(std::size_t(i), original);
        return;
    }
    const QPointF anchor = p_.handleAnchor(original, m.handle);
    // Shift on a corner of an image object keeps the picture's (or its crop's) aspect.
    const std::optional<double> aspect = e.shift && m.handle >= 0 && m.handle <= 3
                                             ? HandleStep::imageAspect(original)
                                             : std::nullopt;
    // With the anchor at (0, 0), aspect 2 and the pointer at (100, 30), the wider reach decides
    // and the point becomes (100, 50).
    if (aspect)
        p = gesture_math::aspectPoint(anchor, p, *aspect);
    else
        p = DragGeometry::constrained(p, anchor, e.shift, original.tool);
    p_.snapV_.clear();
    p_.snapH_.clear();
    // Snapping shifts x and y independently, which would pull the point off the line or aspect
    // that Shift holds, so the two are not combined.
    if (original.rotation == 0 && original.yaw == 0 && original.pitch == 0 && !e.shift) {
        const Snapping::Candidates c = Snapping::candidates(doc, sel);
        const double tol = p_.snapTolerance();
        if (const auto s = DragGeometry::bestSnap({p.x()}, c.xs, tol)) {
            p.rx() += s->delta;
            p_.snapV_ = {s->line};
        }
        if (const auto s = DragGeometry::bestSnap({p.y()}, c.ys, tol)) {
            p.ry() += s->delta;
            p_.snapH_ = {s->line};
        }
    }
    doc.replaceAnnotation(std::size_t(i), p_.applyHandle(original, m.handle, p));
    if (p_.onStyleLiveUpdate &&
        (original.tool == Tool::text || (original.tool == Tool::magnifier && original.magScope)))
        p_.onStyleLiveUpdate();
}

// The pointer is passed on as it is, without snapping or a Shift constraint, and with no callback
// installed the group stays put.
void HandleGesture::step(const drag::GroupResize &m, const PointerEvent &e) {
    if (p_.applyGroupResize)
        p_.applyGroupResize(m.originals, m.start, m.corner, e.doc);
}

} // namespace pictavo
