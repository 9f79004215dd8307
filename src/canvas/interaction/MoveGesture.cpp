/*
 * Starts and advances the drags that shift annotations. A press records the undo step and arms a
 * drag state holding copies of the annotations as they stood; every active step offsets those
 * copies by the pointer's whole travel since the press, so rounding does not build up between
 * events. The activation flag and the snap guides live in the PointerController, which also gives
 * access to the document.
 */
#include "canvas/interaction/MoveGesture.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/GestureMath.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/Snapping.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/GroupIDRemap.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/transform/AnnotationTransform.h"
#include "document/transform/HandleGeometry.h"

#include <cmath>
#include <memory>

namespace pictavo {

void MoveGesture::press() {
    p_.doc_.recordUndo();
    p_.arm(drag::Move{p_.selectedOriginals(true)});
}

void MoveGesture::pressDuplicate() {
    CanvasDocument &doc = p_.doc_;
    doc.recordUndo();
    const auto &list = doc.annotations();
    std::vector<Annotation> next = list;
    std::set<std::int64_t> copies;
    // The copies of a group form a new group of their own, as pasted copies do.
    GroupIDRemap groups(list);
    for (std::int64_t k : doc.selection()) {
        if (k < 0 || std::size_t(k) >= list.size())
            continue;
        Annotation copy = list[std::size_t(k)];
        // The copied annotation would otherwise go on sharing its original's identity object.
        copy.mcpIdentity = std::make_shared<MCPIdentity>();
        copy.number = 0;
        copy.locked = false;
        copy.groupID = groups.remap(copy.groupID);
        // The size before the append is the index the copy lands on: with 5 annotations, the first
        // copy is 5 and the second 6.
        copies.insert(std::int64_t(next.size()));
        next.push_back(std::move(copy));
    }
    doc.setAnnotations(std::move(next));
    doc.setSelection(copies);
    doc.renumberCounters();
    // Snapshots are taken after renumbering, because the steps write them back and older ones
    // would undo the new numbers.
    drag::Move m;
    for (std::int64_t k : copies)
        m.originals.emplace(k, doc.annotations()[std::size_t(k)]);
    p_.arm(std::move(m));
}

bool MoveGesture::pressScope(std::size_t index, QPointF p) {
    CanvasDocument &doc = p_.doc_;
    const Annotation &a = doc.annotations()[index];
    if (doc.selection() != std::set<std::int64_t>{std::int64_t(index)} ||
        a.tool != Tool::magnifier || !a.magScope || a.locked)
        return false;
    const QPointF l = AnnotationGeometry::localPoint(p, a);
    std::optional<MagnifierScopePart> part;
    // The monitor is tested first, so it wins where it overlaps the target.
    if (HandleGeometry::magnifierScopeContains(CalloutGeometry::magnifierMonitorRect(a), a, l))
        part = MagnifierScopePart::monitor;
    else if (HandleGeometry::magnifierScopeContains(gesture_math::spanned(a.start, a.end), a, l))
        part = MagnifierScopePart::target;
    if (!part)
        return false;
    doc.recordUndo();
    p_.arm(drag::MagnifierScopeMove{index, *part, a});
    return true;
}

void MoveGesture::step(const drag::Move &m, const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    QPointF d = e.doc - p_.dragStartPoint_;
    if (!p_.moveDragActivated_) {
        // Travel is measured on screen: at view scale 2, 1.5 document units are enough. Once
        // activated, the drag keeps following even when the pointer comes back within the
        // threshold.
        if (p_.viewScale() * std::hypot(d.x(), d.y()) < 3)
            return;
        p_.moveDragActivated_ = true;
    }
    d = gesture_math::dominantAxis(d, e.shift);
    // Cleared on every active step, so guides vanish as soon as nothing snaps.
    p_.snapV_.clear();
    p_.snapH_.clear();
    const auto &sel = doc.selection();
    if (!e.shift && sel.size() == 1 && m.originals.count(*sel.begin())) {
        const Annotation moved =
            AnnotationTransform::offset(m.originals.at(*sel.begin()), d.x(), d.y(), true);
        const Snapping::MoveSnap s =
            Snapping::snapMove(AnnotationGeometry::annotationBounds(moved),
                               Snapping::candidates(doc, sel), p_.snapTolerance());
        // The correction joins the common offset, which is then applied afresh to the originals;
        // the trial copy is dropped.
        d += QPointF(s.dx, s.dy);
        p_.snapV_ = s.snapV;
        p_.snapH_ = s.snapH;
    }
    drag::Originals changed;
    for (const auto &[i, a] : m.originals)
        changed.emplace(i, AnnotationTransform::offset(a, d.x(), d.y(), false));
    p_.writeOriginals(changed);
    p_.redraw();
}

void MoveGesture::step(const drag::MagnifierScopeMove &m, const PointerEvent &e) {
    if (m.index >= p_.doc_.annotations().size())
        return;
    const QPointF d = gesture_math::dominantAxis(e.doc - p_.dragStartPoint_, e.shift);
    Annotation a = m.original;
    if (m.part == MagnifierScopePart::target) {
        // Only the chosen pair of points moves; the other part stays where it was.
        a.start += d;
        a.end += d;
    } else {
        a.magMonitorStart += d;
        a.magMonitorEnd += d;
    }
    p_.doc_.replaceAnnotation(m.index, std::move(a));
}

} // namespace pictavo
