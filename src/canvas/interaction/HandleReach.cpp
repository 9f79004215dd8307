/*
 * Answers whether a canvas point lies on a handle of the selection, without changing the document.
 * The card's handles are tested in canvas coordinates first; if none is hit, the point is
 * converted to document points and tested against the single annotation or the group box. The
 * helpers take the scale that belongs to their coordinates, so a reach divided by it stays
 * constant on screen.
 */
#include "canvas/interaction/HandleReach.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/CardHits.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/LiveCorners.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"

#include <cmath>

namespace pictavo::HandleReach {

namespace {

bool within(QPointF a, QPointF b, double reach) {
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= reach;
}

bool cardHandleAt(const CanvasDocument &doc, QPointF p, double m) {
    const CanvasFraming &f = doc.framing;
    const QRectF card = doc.layout().card;
    const std::vector<QPointF> measured = doc.sceneKitScreenQuad.value_or(std::vector<QPointF>{});
    if (within(CardHits::cardRotateHandle(f, card, m, measured), p, 13 / m))
        return true;
    if (CardHits::cardResizeHit(f, p, card, m, measured))
        return true;
    if (!CardHits::cardLiveCornersActive(doc))
        return false;
    // The pointer is turned back by the card's rotation instead of turning each knob forward, so
    // the knobs can be listed for the upright card.
    const QPointF q = f.bgRotation != 0 ? CardHits::turned(p, card.center(), -f.bgRotation) : p;
    for (const CardHits::CornerKnob &k : CardHits::cardLiveCornerHandleList(f, card, m))
        if (within(k.knob, q, 9 / m))
            return true;
    return false;
}

// Any hit is enough here, so the order of the three tests affects cost but not the answer.
bool annotationHandleAt(const Annotation &a, QPointF p, double s) {
    if (a.locked)
        return false;
    if (const auto knob = AnnotationGeometry::rotationHandle(a, s);
        knob && within(*knob, p, 11 / s))
        return true;
    for (const QPointF &h : HitTester::handles(a))
        if (within(h, p, 8 / s))
            return true;
    if (LiveCorners::takesKnobs(a))
        for (const LiveCorners::Knob &k : LiveCorners::handleList(a, s))
            if (within(k.knob, p, 9 / s))
                return true;
    return false;
}

bool groupHandleAt(const QRectF &r, QPointF p, double g) {
    for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        if (within(c, p, 8 / g))
            return true;
    // The knob sits 32 screen points above the box: at a scale of 2 that is 16 document points,
    // with a reach of 5.5.
    return within(QPointF(r.center().x(), r.top() - 32 / g), p, 11 / g);
}

} // namespace

bool handleAt(const CanvasDocument &doc, QPointF canvasPoint, double magnification) {
    const double m = std::max(magnification, 0.05);
    // A miss on the card does not end the search, because annotations may be selected as well.
    if (doc.cardSelected() && cardHandleAt(doc, canvasPoint, m))
        return true;
    const auto &selection = doc.selection();
    if (selection.empty())
        return false;
    // Annotations live in document points: the layout places them on the canvas.
    const BGLayout layout = doc.layout();
    const double k = layout.contentScale;
    const QPointF anchor = layout.documentAnchor(doc.effectiveContentRect());
    // Inverts canvas = anchor + document * k. With k = 0.5 and the anchor at (100, 40), canvas
    // point (150, 90) becomes (100, 100). The floor avoids a division by zero.
    const QPointF p = (canvasPoint - anchor) / std::max(k, 1e-9);
    const double s = m * k;
    if (selection.size() == 1) {
        const std::int64_t index = *selection.begin();
        const auto &list = doc.annotations();
        return index >= 0 && std::size_t(index) < list.size() &&
               annotationHandleAt(list[std::size_t(index)], p, s);
    }
    // The constructor asks for a cache, but `groupResizeRect` works from bounds and leaves it
    // empty, so a temporary one costs little.
    SilhouetteCache cache;
    if (const auto r = HitTester(doc, cache).groupResizeRect())
        return groupHandleAt(*r, p, s);
    return false;
}

} // namespace pictavo::HandleReach
