/*
 * Turns presses on the screenshot card into drags and carries out the move and corner-radius
 * steps. press tries the knobs of an already selected card and then the card's body; whichever
 * arms a drag records undo first, since the steps change the document directly. Other card drags
 * go through stepByCardSide to the controller's cardDragStep callback. Drag state lives in the
 * PointerController and selection and framing in the document, so a step needs only the armed
 * gesture and the event. releaseMove ends a move and drops an undo step that changed nothing.
 */
#include "canvas/interaction/CardGesture.h"

#include "canvas/interaction/CardHits.h"
#include "canvas/interaction/LiveCorners.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/handles/GroupResize.h"
#include "canvas/layout/CardAnchoring.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/state/CanvasDocument.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

bool CardGesture::press(const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    // The knobs come first because a press near an edge or corner can also hit the card's body,
    // which would start a move instead.
    if (doc.cardSelected() && !doc.image().isBlankCanvas && pressKnobs(e))
        return true;
    const BGLayout layout = doc.layout();
    const bool onCard =
        !doc.image().isBlankCanvas && !doc.videoBlankChecker &&
        (CardHits::deviceHullContains(doc, e.view) ||
         CardHits::cardContains(doc.framing, e.view, layout.card,
                                doc.sceneKitScreenQuad.value_or(std::vector<QPointF>{})));
    if (!onCard)
        return false;
    const std::size_t count = doc.annotations().size();
    // The selection is an ordered set of distinct indices, so its size and two ends are enough:
    // with 4 annotations, size 4, first 0 and last 3 mean all are selected.
    const bool allSelected = count > 0 && doc.selection().size() == count &&
                             *doc.selection().begin() == 0 &&
                             *doc.selection().rbegin() == std::int64_t(count - 1);
    // When the card and all annotations are selected together, the selection is kept and step
    // moves everything. Otherwise it is cleared, and step then holds the annotations in place on
    // the canvas.
    if (!(doc.cardSelected() && allSelected))
        doc.setSelection({});
    doc.setCardSelected(true);
    doc.recordUndo();
    p_.arm(drag::CardMove{QPointF(doc.framing.bgOffsetX, doc.framing.bgOffsetY), e.view});
    p_.redraw();
    return true;
}

bool CardGesture::pressKnobs(const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    const QRectF card = doc.layout().card;
    const CanvasFraming &f = doc.framing;
    // The floor keeps the hit distances below finite when zoomed far out.
    const double mag = std::max(p_.magnification, 0.05);
    const QPointF v = e.view;
    const std::vector<QPointF> measured = doc.sceneKitScreenQuad.value_or(std::vector<QPointF>{});
    const auto arm = [&](DragMode::Gesture g) {
        p_.arm(std::move(g));
        p_.redraw();
        return true;
    };
    const QPointF knob = CardHits::cardRotateHandle(f, card, mag, measured);
    // The hit radius is 13 points on screen, divided by the zoom to match the event's coordinates:
    // 6.5 at magnification 2.
    if (std::hypot(knob.x() - v.x(), knob.y() - v.y()) <= 13 / mag) {
        doc.recordUndo();
        p_.cardDidDrag = false;
        // Stores the pointer's angle at the press. The rotate step subtracts it, so the card does
        // not jump to the pointer.
        const QPointF centre = card.center();
        return arm(drag::CardRotate{centre, std::atan2(v.x() - centre.x(), centre.y() - v.y()),
                                    f.bgRotation});
    }
    if (CardHits::cardLiveCornersActive(doc)) {
        // The corner knobs are compared in the unrotated card's coordinates, so the pointer is
        // turned back by the roll.
        const QPointF back = CardHits::turned(v, card.center(), -f.bgRotation);
        for (const CardHits::CornerKnob &k : CardHits::cardLiveCornerHandleList(f, card, mag)) {
            if (std::hypot(k.knob.x() - back.x(), k.knob.y() - back.y()) > 9 / mag)
                continue;
            // With command held the press only toggles the corner: no drag is armed and no undo
            // recorded, and the last selected corner cannot be removed.
            if (e.command) {
                std::set<int> &corners = doc.selectedCardCorners;
                if (!corners.count(k.corner))
                    corners.insert(k.corner);
                else if (corners.size() > 1)
                    corners.erase(k.corner);
                p_.redraw();
                return true;
            }
            doc.recordUndo();
            // Grabbing an unselected corner makes it the only one; grabbing a selected one keeps
            // the set, so the drag changes all of them together.
            if (!doc.selectedCardCorners.count(k.corner))
                doc.selectedCardCorners = {k.corner};
            p_.cardDidDrag = false;
            return arm(drag::CardCornerRadius{k.corner});
        }
    }
    const auto hit = CardHits::cardResizeHit(f, v, card, mag, measured);
    if (!hit)
        return false;
    doc.recordUndo();
    p_.cardDidDrag = false;
    drag::CardResize m;
    m.startScale = f.bgScale;
    m.startCard = card.size();
    m.corner = hit->corner;
    if (CardHits::is3D(f)) {
        const auto q = CardPlacement::cardQuadCanvas(f, card, measured);
        // Maps the hit's corner number to its vertex in the quad. Two vertices further on is the
        // opposite one: corner 0 is vertex 3, with vertex 1 as the anchor.
        constexpr int vertexOfCorner[4] = {3, 2, 0, 1};
        const std::size_t n = std::size_t(vertexOfCorner[hit->corner]);
        m.anchor = q[(n + 2) % 4];
        m.startMeasure = q[n] - m.anchor;
        // The tilted resize scales this starting centre about the anchor.
        m.aux = card.center();
    } else {
        m.anchor = hit->anchor;
        const auto reach =
            GroupResize::cardResizeMeasure(v, hit->anchor, card.size(), hit->corner, f.bgRotation);
        // The resize divides by these values; at least 1 keeps a press close to the anchor from
        // giving a huge factor.
        m.startMeasure = QPointF(std::max(1.0, reach.dw), std::max(1.0, reach.dh));
    }
    return arm(std::move(m));
}

void CardGesture::step(const drag::CardMove &m, const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    const QPointF travel = e.view - m.startView;
    // Small travel counts as a click until one axis exceeds 3. After that the test is skipped, so
    // the card can be dragged back to where it began.
    if (!p_.cardDidDrag && std::abs(travel.x()) <= 3 && std::abs(travel.y()) <= 3)
        return;
    p_.cardDidDrag = true;
    const BGLayout layout = doc.layout();
    CanvasFraming &f = doc.framing;
    // Computed from the offset at the press plus the whole travel, so a snap in one step does not
    // carry over into the next.
    QPointF o = CardPlacement::clampedCardOffset(f, m.startOffset + travel, layout);
    // The card snaps to the canvas centre lines within 8 screen points.
    p_.showVCenterGuide_ = p_.showHCenterGuide_ = false;
    const double reach = 8 / std::max(p_.magnification, 0.05);
    // The offset that centres the bounds: the centred left edge minus the left edge at offset 0.
    // Canvas 1000, bounds 600 wide at left 230 with offset 50 give 200 - 180 = 20.
    const double tx =
        (layout.canvas.width() - layout.bb.width()) * 0.5 - (layout.bb.left() - f.bgOffsetX);
    const double ty =
        (layout.canvas.height() - layout.bb.height()) * 0.5 - (layout.bb.top() - f.bgOffsetY);
    if (std::abs(o.x() - tx) < reach) {
        o.setX(tx);
        p_.showVCenterGuide_ = true;
    }
    if (std::abs(o.y() - ty) < reach) {
        o.setY(ty);
        p_.showHCenterGuide_ = true;
    }
    const auto place = [&] {
        f.bgOffsetX = o.x();
        f.bgOffsetY = o.y();
    };
    if (!doc.selection().empty()) {
        // Annotations are tied to the screenshot: all of them travel with the card.
        place();
    } else {
        // Nothing selected: the annotations keep their place on the canvas.
        keepingAnnotationsAnchored(
            std::vector<Annotation>(doc.annotations()),
            [&] {
                return LaidOutCard{doc.layout(), doc.effectiveContentRect()};
            },
            place, [&](std::size_t i, Annotation &&a) { doc.replaceAnnotation(i, std::move(a)); });
    }
    p_.redraw();
    if (p_.onCardMoved)
        p_.onCardMoved();
}

void CardGesture::step(const drag::CardCornerRadius &m, const PointerEvent &e) {
    CanvasDocument &doc = p_.doc_;
    p_.cardDidDrag = true;
    const QRectF card = doc.layout().card;
    CanvasFraming &f = doc.framing;
    // Turned back by the roll so that the pointer can be measured against the upright card's
    // corners.
    const QPointF p = CardHits::turned(e.view, card.center(), -f.bgRotation);
    const int k = std::clamp(m.corner, 0, 3);
    // Runs clockwise from the top left, unlike a resize drag's corner numbers, where 2 is the
    // bottom left.
    const QPointF corners[4] = {card.topLeft(), card.topRight(), card.bottomRight(),
                                card.bottomLeft()};
    const QPointF d = p - corners[k];
    const QPointF u = LiveCorners::inwardDiagonal(k);
    // Only movement along the corner's inward diagonal counts. The radius is then limited to half
    // the shorter side, 150 for a 400 x 300 card, and a non-finite value becomes 0.
    const double along = d.x() * u.x() + d.y() * u.y();
    const double rho = std::isfinite(along)
                           ? std::clamp(along, 0.0, std::min(card.width(), card.height()) / 2)
                           : 0;
    // Starts from the current four radii, or from the single radius repeated, so corners outside
    // the drag keep their value.
    std::vector<double> radii = f.bgCornerRadii && f.bgCornerRadii->size() == 4
                                    ? *f.bgCornerRadii
                                    : std::vector<double>(4, f.bgCorner);
    // With no corner selected, the grabbed one alone changes.
    if (doc.selectedCardCorners.empty())
        radii[std::size_t(k)] = rho;
    for (int c : doc.selectedCardCorners)
        if (c >= 0 && c <= 3)
            radii[std::size_t(c)] = rho;
    CardPlacement::setBgCornerRadii(f, radii);
    p_.cardCornerDrag_ = CornerDrag{m.corner, rho};
    if (p_.onCardMoved)
        p_.onCardMoved();
}

// Dereferences dragMode_, so it may be called only while a drag is armed.
void CardGesture::stepByCardSide(const PointerEvent &e) {
    if (p_.cardDragStep)
        p_.cardDragStep(*p_.dragMode_, e);
}

void CardGesture::releaseMove() {
    p_.showVCenterGuide_ = p_.showHCenterGuide_ = false;
    // Only a real drag normalizes the placement, so a plain click leaves the framing alone. The
    // undo check comes last because it has to judge the final state.
    if (p_.cardDidDrag)
        CardPlacement::normalizeCardPlacement(p_.doc_.framing, p_.doc_.layout());
    p_.doc_.discardUndoIfUnchanged();
}

} // namespace pictavo
