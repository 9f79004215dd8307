/*
 * Answers geometry questions about the framed canvas as JSON by running hit tests without starting
 * a gesture. Each probe takes its magnification from probeMagnification, which turns reaches in
 * screen distances into canvas distances. The viewport report, the rotate test and the click kind
 * share shownRotateKnob, so they agree on where the knob is and when there is none. debugClickKind
 * first asks grabsExisting, which works in document coordinates, and then tries the card's own
 * parts in canvas coordinates.
 */
#include "canvas/automation/CardProbes.h"

#include "canvas/CanvasView.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/CardHits.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"

#include <cmath>

namespace pictavo::CardProbes {

namespace {

using json = nlohmann::json;

// The floor keeps the divisions by m finite: a magnification of 0.01 counts as 0.05, so a reach of
// 13/m never exceeds 260 canvas points.
double probeMagnification(CanvasView &view) {
    return std::max(view.sizer().magnification(), 0.05);
}

double probeDistance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The card's rotation knob, where a press turns the card: shown while the card is selected
// (a blank canvas has no card to turn).
std::optional<QPointF> shownRotateKnob(CanvasView &view, double m) {
    const CanvasDocument &doc = view.document();
    if (!doc.cardSelected() || doc.image().isBlankCanvas)
        return std::nullopt;
    return CardHits::cardRotateHandle(doc.framing, doc.layout().card, m);
}

// Whether a mouse-down at canvas point `c` would take hold of something that exists: a handle
// of the selection, the group's corners or knob, or an annotation under the point.
bool grabsExisting(CanvasView &view, QPointF c, double m) {
    const CanvasDocument &doc = view.document();
    const BGLayout layout = doc.layout();
    // The annotations live in document coordinates, so the point is moved by the anchor and
    // divided by the content scale before it is compared with them.
    const QPointF origin = layout.documentAnchor(doc.effectiveContentRect());
    const QPointF d = (c - origin) / std::max(layout.contentScale, 0.0001);
    // Screen pixels per document unit. With m = 2 and a content scale of 0.5, z is 1, and a reach
    // of 8/z is 8 document units: 4 canvas points, or 8 pixels on screen.
    const double z = m * layout.contentScale;
    const auto &list = doc.annotations();
    const auto &selection = doc.selection();
    const HitTester hits = view.pointer().hitTester();
    if (selection.size() == 1) {
        const std::int64_t i = *selection.begin();
        // The selection holds plain indices, so one outside the list is skipped and the test goes
        // on to the annotations under the point.
        if (i >= 0 && std::size_t(i) < list.size()) {
            const Annotation &a = list[std::size_t(i)];
            if (const auto knob = AnnotationGeometry::rotationHandle(a, z);
                knob && probeDistance(*knob, d) <= 11 / z)
                return true;
            for (const QPointF &h : HitTester::handles(a))
                if (probeDistance(h, d) <= 8 / z)
                    return true;
        }
    } else if (selection.size() >= 2) {
        if (const auto r = hits.groupResizeRect()) {
            // The group's knob has no stored position: it is worked out as 32 screen pixels above
            // the middle of the box's top edge.
            if (probeDistance(QPointF(r->center().x(), r->top() - 32 / z), d) <= 11 / z)
                return true;
            for (const QPointF corner :
                 {r->topLeft(), r->topRight(), r->bottomLeft(), r->bottomRight()})
                if (probeDistance(corner, d) <= 8 / z)
                    return true;
        }
    }
    // Reached when no handle was near; the flag is true while a tool other than select is active.
    return hits.hitIndex(d, view.pointer().tool != Tool::select).has_value();
}

} // namespace

json debugViewportInfo(CanvasView &view) {
    const CanvasDocument &doc = view.document();
    const BGLayout layout = doc.layout();
    const double m = probeMagnification(view);
    const QPointF bounds = view.sizer().frame().boundsOrigin;
    const QPointF knob = shownRotateKnob(view, m).value_or(QPointF(0, 0));
    // The widget's size is in pixels and the bounds are in canvas points: 1200 pixels at m = 2
    // show 600 points.
    return {{"frameW", view.width()},
            {"frameH", view.height()},
            {"boundsX", bounds.x()},
            {"boundsY", bounds.y()},
            {"boundsW", view.width() / m},
            {"boundsH", view.height() / m},
            {"cardMinY", layout.card.top()},
            {"cardMidX", layout.card.center().x()},
            {"rhX", knob.x()},
            {"rhY", knob.y()},
            {"mag", m},
            {"canvasW", layout.canvas.width()},
            {"canvasH", layout.canvas.height()}};
}

json debugRotateHitTest(CanvasView &view, double x, double y) {
    const double m = probeMagnification(view);
    const auto knob = shownRotateKnob(view, m);
    if (!knob)
        return {{"hit", false}, {"reason", "nil"}};
    // Same knob and same 13/m reach as in debugClickKind, but there an existing annotation or
    // handle under the point wins first. At m = 2 the reach is 6.5 canvas points.
    const double dist = probeDistance(*knob, QPointF(x, y));
    return {{"hit", dist <= 13 / m}, {"dist", dist},
            {"tol", 13 / m},         {"rhX", knob->x()},
            {"rhY", knob->y()},      {"cardSelected", view.document().cardSelected()}};
}

json debugClickKind(CanvasView &view, double x, double y) {
    const CanvasDocument &doc = view.document();
    const bool cardSelected = doc.cardSelected();
    const auto answer = [&](const char *kind) {
        return json{{"kind", kind}, {"cardSelected", cardSelected}};
    };
    const QPointF c(x, y);
    const double m = probeMagnification(view);
    // The order of the tests from here on is the order of precedence: the first part that is hit
    // names the gesture, so moving a test changes the answer where parts overlap.
    if (grabsExisting(view, c, m))
        return answer("grabExisting");
    if (!cardSelected)
        return answer("none");
    const CanvasFraming &f = doc.framing;
    const QRectF card = doc.layout().card;
    if (const auto knob = shownRotateKnob(view, m); knob && probeDistance(*knob, c) <= 13 / m)
        return answer("rotate");
    if (CardHits::cardLiveCornersActive(doc)) {
        // The point is turned by minus the card's rotation about the card's centre, so that it is
        // compared with the listed knobs in the card's unturned frame.
        const QPointF back = CardHits::turned(c, card.center(), -f.bgRotation);
        for (const CardHits::CornerKnob &k : CardHits::cardLiveCornerHandleList(f, card, m))
            if (probeDistance(k.knob, back) <= 9 / m)
                return answer("cardCorner");
    }
    if (CardHits::cardResizeHit(f, c, card, m))
        return answer("resize");
    // Tested before the containment check, so frames 3 to 7 answer "device?" wherever the point
    // lies once the knob, corners and resize handles have missed.
    const int frame = int(f.bgFrame);
    if (frame >= 3 && frame <= 7)
        return answer("device?");
    return answer(CardHits::cardContains(f, c, card) ? "move" : "none");
}

json debugCardCorners(CanvasView &view) {
    const CanvasDocument &doc = view.document();
    const CanvasFraming &f = doc.framing;
    const QRectF card = doc.layout().card;
    const double m = probeMagnification(view);
    const bool tilted = CardHits::is3D(f);
    std::vector<QPointF> points;
    if (tilted) {
        // An empty list tells cardQuadCanvas that the document holds no screen quad.
        const auto quad = CardPlacement::cardQuadCanvas(
            f, card, doc.sceneKitScreenQuad.value_or(std::vector<QPointF>{}));
        points.assign(quad.begin(), quad.end());
    } else {
        points = {card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight()};
    }
    json corners = json::array();
    // Each corner is put through the same cardResizeHit as a click, so "hit" is the test's own
    // answer and is not worked out from the reported "tol".
    for (const QPointF &p : points)
        corners.push_back({{"x", p.x()},
                           {"y", p.y()},
                           {"hit", CardHits::cardResizeHit(f, p, card, m).has_value()}});
    return {{"cardSelected", doc.cardSelected()},
            {"tilted3D", tilted},
            {"tol", 11 / m},
            {"corners", std::move(corners)}};
}

} // namespace pictavo::CardProbes
