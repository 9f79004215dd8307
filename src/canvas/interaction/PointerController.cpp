/*
 * Turns presses, drag steps and releases into edits of the document. A press offers itself to its
 * possible takers in a fixed order and stops at the first that accepts. An armed gesture is kept
 * as a record in dragMode_, and mouseDragged() hands each step to the class that knows that
 * record, until mouseUp() finishes the gesture and clears it. Panning and the text editor's box
 * handles have their own state, tested before dragMode_, while creation runs on view_.current with
 * nothing armed. Gesture objects are temporaries built per call, so whatever must last between
 * events lives in the controller, the view state or the document.
 */
#include "canvas/interaction/PointerController.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/CardGesture.h"
#include "canvas/interaction/CreateGesture.h"
#include "canvas/interaction/HandleGesture.h"
#include "canvas/interaction/MoveGesture.h"
#include "canvas/interaction/RotateGesture.h"
#include "canvas/interaction/RubberBandGesture.h"
#include "canvas/interaction/Snapping.h"
#include "canvas/interaction/StyleProxy.h"
#include "canvas/interaction/TextGesture.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/transform/AnnotationTransform.h"

#include <cmath>
#include <variant>

namespace pictavo {

// Only references are kept, so the document and the view state must outlive the controller.
PointerController::PointerController(CanvasDocument &document, CanvasViewState &view)
    : doc_(document), view_(view) {
    installHandleSteps();
}

// Reaches given in screen points are divided by this scale: at magnification 0.5 and content scale
// 1, a reach of 8 covers 16 document points. The floor keeps a zero magnification from making that
// division blow up.
double PointerController::viewScale() const {
    return std::max(magnification, 0.05) * doc_.layout().contentScale;
}

double PointerController::snapTolerance() const {
    return Snapping::tolerance(magnification, doc_.layout().contentScale);
}

// Built anew for each query, because it takes over the tool and the suppressed index as they are
// at that moment. The silhouette cache is shared, so repeated queries can reuse it.
HitTester PointerController::hitTester() const {
    HitTester h(doc_, silhouettes_);
    h.tool = tool;
    h.editingSuppressedIndex = view_.editingSuppressedIndex;
    return h;
}

HoverCursor PointerController::hoverCursor(QPointF p) const {
    if (panning_)
        return HoverCursor::closedHand;
    if (spaceHeld)
        return HoverCursor::openHand;
    if (buildingPath && buildingPath())
        return HoverCursor::crosshair;
    // The editor's frame is tested before the selection, so the I-beam wins over handles and
    // annotations that lie under the open text.
    if (editingChromeRect)
        if (const auto r = editingChromeRect(); r && r->contains(p))
            return HoverCursor::iBeam;
    const HitTester hits = hitTester();
    const auto &list = doc_.annotations();
    const auto &sel = doc_.selection();
    // Handles are looked for only on a single, unlocked selection. The index is checked against
    // the list first, since the selection is stored as plain numbers that may lie outside it.
    if (sel.size() == 1) {
        const std::int64_t i = *sel.begin();
        if (i >= 0 && std::size_t(i) < list.size() && !list[std::size_t(i)].locked) {
            const Annotation &a = list[std::size_t(i)];
            const double s = viewScale();
            const auto within = [&](QPointF h, double reach) {
                return std::hypot(h.x() - p.x(), h.y() - p.y()) <= reach / s;
            };
            // The reach is in screen points: at a view scale of 2, the knob's 9 points cover 4.5
            // document points.
            if (const auto knob = AnnotationGeometry::rotationHandle(a, s);
                knob && within(*knob, 9))
                return HoverCursor::crosshair;
            for (const QPointF &h : HitTester::handles(a))
                if (within(h, 8))
                    return HoverCursor::crosshair;
        }
    }
    // The second argument is the one grabExisting() passes, so the open hand and a grab get the
    // same answer for the same point.
    if (hits.hitIndex(p, tool != Tool::select))
        return HoverCursor::openHand;
    return tool == Tool::select ? HoverCursor::arrow : HoverCursor::crosshair;
}

void PointerController::redraw() {
    if (onRedraw)
        onRedraw();
}

Annotation PointerController::styleProxy(Tool t, QPointF p) const {
    return StyleProxy::build(t, p, color, strokeWidth, style);
}

Annotation PointerController::defaultTextSpec() const {
    return TextGesture::defaultSpec(*this);
}

// Copies the annotations, keyed by list index, so that each drag step can start from the state at
// the press. Indices outside the list are dropped.
drag::Originals PointerController::selectedOriginals(bool skipLocked) const {
    const auto &list = doc_.annotations();
    drag::Originals out;
    for (std::int64_t i : doc_.selection())
        if (i >= 0 && std::size_t(i) < list.size() && !(skipLocked && list[std::size_t(i)].locked))
            out.emplace(i, list[std::size_t(i)]);
    return out;
}

// Edits one copy of the list and sets it once, so a step of a multi-selection is a single change
// of the document. An index beyond the end is skipped and the list never grows here.
void PointerController::writeOriginals(const drag::Originals &changed) {
    std::vector<Annotation> next = doc_.annotations();
    for (const auto &[i, a] : changed)
        if (i >= 0 && std::size_t(i) < next.size())
            next[std::size_t(i)] = a;
    doc_.setAnnotations(std::move(next));
}

// --- Press

void PointerController::mouseDown(const PointerEvent &e) {
    // Cleared on each press, because the release leaves it as it was.
    moveDragActivated_ = false;
    // Panning comes first, so a press with the space bar held changes neither selection nor
    // document. The anchor is a view point, as pan distances are measured in view coordinates.
    if (spaceHeld) {
        panning_ = true;
        panAnchor_ = e.view;
        return;
    }
    const QPointF p = e.doc;
    // Done before any handle or hit test, so that those see the annotations as this call leaves
    // them.
    if (doc_.videoTime)
        doc_.bakeKeyframedToCurrentTime();
    // Asked before commitTextField(), so a press that takes one of the open editor's handles
    // returns with the text entry still uncommitted.
    if (pressEditHandle(e))
        return;
    // A press that commits text may still grab an annotation, but it creates nothing and starts no
    // rubber band: on empty canvas it just ends the typing. The hit test is made after the commit,
    // which may have changed the list.
    if (doc_.commitTextField && doc_.commitTextField()) {
        redraw();
        if (hitTester().hitIndex(p, tool != Tool::select))
            grabExisting(e);
        return;
    }
    // A press that starts no crop drag leaves crop mode and then goes on below as an ordinary
    // press of the active tool. Without an exit callback the mode is cleared directly.
    if (cropMode) {
        if (std::optional<drag::Crop> crop = startCropDrag ? startCropDrag(e) : std::nullopt) {
            arm(std::move(*crop));
            return;
        }
        if (exitCropMode)
            exitCropMode();
        else
            cropMode.reset();
    }
    // The pen never grabs, so a path can start on top of an annotation. The leader tool grabs only
    // while no leader is being built; after that each press belongs to the leader.
    switch (tool) {
    case Tool::pen:
        if (penPress)
            penPress(e);
        return;
    case Tool::leader:
        if ((view_.buildingLeader || !grabExisting(e)) && leaderPress)
            leaderPress(e);
        return;
    case Tool::select:
        handleSelectMouseDown(e);
        return;
    default:
        break;
    }
    if (grabExisting(e))
        return;
    // With something selected, the first press on empty canvas only deselects; it takes a second
    // one to start a text or callout.
    if ((tool == Tool::text || tool == Tool::callout) &&
        (!doc_.selection().empty() || doc_.cardSelected())) {
        doc_.setSelection({});
        doc_.setCardSelected(false);
        redraw();
        return;
    }
    doc_.setSelection({});
    doc_.setCardSelected(false);
    CreateGesture(*this).press(e);
    redraw();
}

// Returns true when the press is used up, and the caller must then do nothing more with it.
// Handles and knobs are tried before annotation bodies, since they can lie outside their own
// annotation or over another one.
bool PointerController::grabExisting(const PointerEvent &e) {
    const QPointF p = e.doc;
    if (doc_.selectedAnchor) {
        doc_.selectedAnchor.reset();
        redraw();
    }
    const HitTester hits = hitTester();
    const bool skipClips = tool != Tool::select;
    // Only a click count of exactly 2 opens text; a third quick click is treated as an ordinary
    // press.
    if (e.clickCount == 2 && TextGesture(*this).openOnDoubleClick(hits, p, skipClips))
        return true;
    if (HandleGesture(*this).pressSingle(hits, e))
        return true;
    // Box of a multi-selection: its rotation knob, then its corners.
    if (doc_.selection().size() >= 2)
        if (const auto box = hits.groupResizeRect())
            if (RotateGesture(*this).pressGroup(*box, p) ||
                HandleGesture(*this).pressGroupCorner(*box, p))
                return true;
    const auto hitAt = hits.hitIndex(p, skipClips);
    if (!hitAt)
        return false;
    const std::int64_t i = std::int64_t(*hitAt);
    const auto &sel = doc_.selection();
    // Shift toggles the whole group of the annotation hit, and that annotation's own state decides
    // the direction. With 1 and 2 selected and 2 and 3 grouped, a press on 2 leaves only 1, while
    // a press on 3 gives 1, 2 and 3. No drag is armed.
    if (e.shift) {
        const std::set<std::int64_t> g = hits.expandToGroups({i});
        std::set<std::int64_t> next = sel;
        if (sel.count(i))
            for (std::int64_t k : g)
                next.erase(k);
        else
            next.insert(g.begin(), g.end());
        doc_.setSelection(std::move(next));
        redraw();
        return true;
    }
    // A press on an annotation that is already selected keeps the selection, so that several can
    // be dragged together.
    if (!sel.count(i))
        doc_.setSelection(hits.expandToGroups({i}));
    // Alt is decided first, so an Alt press always duplicates; otherwise the scope may take the
    // press, and a plain move is what remains.
    MoveGesture move(*this);
    if (e.alt)
        move.pressDuplicate();
    else if (!move.pressScope(std::size_t(i), p))
        move.press();
    dragStartPoint_ = p;
    redraw();
    return true;
}

// Grabbing an annotation drops the card's selection. Otherwise the card is asked next, and the
// rubber band takes what the card declines.
void PointerController::handleSelectMouseDown(const PointerEvent &e) {
    if (grabExisting(e)) {
        doc_.setCardSelected(false);
        return;
    }
    if (!CardGesture(*this).press(e))
        RubberBandGesture(*this).press(e);
}

// --- Drag

namespace {

// Joins several lambdas into one visitor for std::visit. The guide below deduces their types, so
// the list can be written in braces.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

void PointerController::mouseDragged(const PointerEvent &e) {
    if (panning_) {
        // The anchor stays at the press point during the pan: a drag from x = 100 to x = 80 passes
        // +20.
        if (panBy)
            panBy(panAnchor_ - e.view);
        return;
    }
    // Each step is worked out from the text as it was at the press. The result goes to the editor
    // and the document is not touched here.
    if (editHandleIndex_ && editHandleOriginal_) {
        if (resizeEditor)
            if (const auto r = HandleStep::dragEditHandle(*editHandleOriginal_, *editHandleIndex_,
                                                          e.doc, doc_.layout().contentScale))
                resizeEditor(*r);
        return;
    }
    // Nothing is armed while a shape is being created, and also after a Shift press, whose drag
    // steps do nothing unless view_.current is set.
    if (!dragMode_) {
        if (view_.current)
            CreateGesture(*this).step(e);
        return;
    }
    const DragMode::Kind kind = dragMode_->kind();
    // Marks a keyframed annotation so that keyLiveEdit() can turn the finished drag into a
    // keyframe. Only a move or handle drag of a single selection counts; turning or resizing a
    // group never sets the mark.
    if (doc_.videoTime && !doc_.liveEditAnim && doc_.selection().size() == 1 &&
        (kind == DragMode::Kind::move || kind == DragMode::Kind::handle)) {
        const std::int64_t i = *doc_.selection().begin();
        if (i >= 0 && std::size_t(i) < doc_.annotations().size() &&
            !doc_.annotations()[std::size_t(i)].animKeys.empty())
            doc_.liveEditAnim = i;
    }
    // The move and the card move redraw themselves, once past their threshold.
    bool redrawAfter = true;
    // Overload resolution prefers a lambda that names the record's type, so the generic one at the
    // end gets only the remaining kinds. A new record type would land there silently unless it is
    // given its own lambda.
    std::visit(Overloaded{
                   [&](const drag::Move &m) {
                       MoveGesture(*this).step(m, e);
                       redrawAfter = false;
                   },
                   [&](const drag::MagnifierScopeMove &m) { MoveGesture(*this).step(m, e); },
                   [&](const drag::Handle &m) { HandleGesture(*this).step(m, e); },
                   [&](const drag::GroupResize &m) { HandleGesture(*this).step(m, e); },
                   [&](const drag::GroupRotate &m) { RotateGesture(*this).step(m, e); },
                   [&](const drag::Marquee &) { RubberBandGesture(*this).step(e); },
                   [&](const drag::CardMove &m) {
                       CardGesture(*this).step(m, e);
                       redrawAfter = false;
                   },
                   [&](const drag::CardCornerRadius &m) { CardGesture(*this).step(m, e); },
                   [&](const auto &) { CardGesture(*this).stepByCardSide(e); },
               },
               dragMode_->gesture);
    if (redrawAfter)
        redraw();
}

// --- Release

void PointerController::mouseUp(const PointerEvent &e) {
    // The end of a pan returns early, so onEditingInteraction is not called for it.
    if (panning_) {
        panning_ = false;
        return;
    }
    if (editHandleIndex_) {
        editHandleIndex_.reset();
        editHandleOriginal_.reset();
    } else if (!dragMode_) {
        snapV_.clear();
        snapH_.clear();
        if (view_.current)
            CreateGesture(*this).release(e);
    } else {
        const DragMode::Kind kind = dragMode_->kind();
        // A click without a drag step arms a marquee but leaves marqueeRect_ empty, and release()
        // reads that rectangle, hence the second test.
        if (kind == DragMode::Kind::marquee && marqueeRect_)
            RubberBandGesture(*this).release();
        else if (kind == DragMode::Kind::cardMove)
            CardGesture(*this).releaseMove();
        else if (kind != DragMode::Kind::crop)
            doc_.discardUndoIfUnchanged();
        // Cleared only now, because the release calls above still read this state.
        dragMode_.reset();
        marqueeRect_.reset();
        liveCornerDrag_.reset();
        cardCornerDrag_.reset();
        snapV_.clear();
        snapH_.clear();
        // Runs before the redraw, so that the picture already includes the new keyframe.
        keyLiveEdit();
        redraw();
    }
    if (onEditingInteraction)
        onEditingInteraction();
}

void PointerController::keyLiveEdit() {
    if (!doc_.liveEditAnim || !doc_.videoTime ||
        std::size_t(*doc_.liveEditAnim) >= doc_.annotations().size())
        return;
    const std::size_t i = std::size_t(*doc_.liveEditAnim);
    Annotation a = doc_.annotations()[i];
    const double t = *doc_.videoTime;
    // Every key is shifted by the distance between the dragged centre and the centre the motion
    // gives at this time. If the motion gives x = 100 and the drag ended at 120, all keys move by
    // 20 and the path keeps its shape.
    if (a.animLoop && !a.animKeys.empty()) {
        // A looping motion follows the drag as a whole.
        const QPointF d = AnnotationGeometry::annotationBounds(a).center() -
                          AnnotationGeometry::annotationBounds(a.animated(t)).center();
        if (std::abs(d.x()) > 0.01 || std::abs(d.y()) > 0.01)
            for (AnimKeyframe &k : a.animKeys) {
                k.cx += d.x();
                k.cy += d.y();
            }
    } else if (const auto near = AnnotationTransform::nearestKeyIndex(a.animKeys, t, 0.03)) {
        AnimKeyframe k = a.makeKeyframe(t, 1);
        a.animKeys[*near] = k;
    } else {
        a.animKeys.push_back(a.makeKeyframe(t, 1));
        // The new key was appended at the end, so the list is put back into time order.
        std::stable_sort(a.animKeys.begin(), a.animKeys.end(),
                         [](const AnimKeyframe &x, const AnimKeyframe &y) { return x.t < y.t; });
    }
    doc_.replaceAnnotation(i, std::move(a));
    // The mark is dropped once used, so the next drag decides afresh.
    doc_.liveEditAnim.reset();
    if (onStyleLiveUpdate)
        onStyleLiveUpdate();
}

} // namespace pictavo
