/*
 * Pins down where the card's grab points lie and which drag each of them starts. The first tests
 * call CardHits directly with a framing and a rectangle whose numbers can be worked by hand. The
 * later ones send presses through PointerController, where order matters: one press may select or
 * deselect the card, and the next one depends on that. The last test replaces the flat card's
 * corners with a measured quad and checks that the handles, the handle probe and the resize anchor
 * all follow it.
 */
#include "canvas/interaction/CardHits.h"

#include "CanvasTestSupport.h"
#include "InteractionTestSupport.h"
#include "canvas/interaction/HandleReach.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/state/CanvasViewState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace pictavo;

namespace {

constexpr double quarter = 1.5707963267948966;

// Allows a tiny error because rotated and normalised points are seldom exact in floating point.
void expectNear(QPointF a, QPointF b, const char *what) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-9) << what;
}

} // namespace

TEST(CardHits, FlatCardTurnedAQuarter) {
    CanvasFraming f = test::bareFraming();
    // With y growing downward a positive angle turns clockwise, which takes the top edge to the
    // right.
    f.bgRotation = quarter;
    const QRectF card(0, 0, 200, 100); // centre (100, 50); turned it spans x 50...150, y -50...150
    // This point lies below the unturned card and the next one inside it, so testing against the
    // plain rectangle would get both wrong.
    EXPECT_TRUE(CardHits::cardContains(f, {100, 140}, card));
    EXPECT_FALSE(CardHits::cardContains(f, {180, 50}, card));
    // The knob 26 / mag above the former top edge now lies beside the card, on the right.
    expectNear(CardHits::cardRotateHandle(f, card, 2), {100 + 50 + 13, 50}, "rotate knob");
}

TEST(CardHits, ResizeCornerAndItsAnchor) {
    const CanvasFraming f = test::bareFraming();
    const QRectF card(10, 20, 200, 100);
    // The press is 2 points short of the corner (210, 120) on both axes, so the hit needs some
    // reach around it.
    const auto hit = CardHits::cardResizeHit(f, {208, 118}, card, 1);
    ASSERT_TRUE(hit);
    // Index 3 is the bottom-right here, whereas the corner knob list in the next test has it at
    // index 2. The two numberings must not be mixed.
    EXPECT_EQ(hit->corner, 3);
    EXPECT_EQ(hit->anchor, QPointF(10, 20));
    EXPECT_FALSE(CardHits::cardResizeHit(f, {110, 70}, card, 1)) << "the middle is no corner";
}

TEST(CardHits, CornerKnobsSitInsideByRadiusWithinLimits) {
    CanvasFraming f = test::bareFraming();
    const QRectF card(0, 0, 200, 100);
    // One over the square root of two, so that (u, u) has length 1 and the distances below run
    // along the diagonal.
    const double u = 0.7071067811865476;
    struct Case {
        double corner, mag, distance;
    } cases[] = {{0, 1, 16}, {0, 4, 4}, {30, 1, 30}, {500, 1, 50}};
    // A small radius is raised to 16 divided by the magnification, hence 16 and then 4. A radius
    // of 30 is used as it is, and 500 is held at 50, half of the card's shorter side.
    for (const Case &c : cases) {
        f.bgCorner = c.corner;
        const auto knobs = CardHits::cardLiveCornerHandleList(f, card, c.mag);
        ASSERT_EQ(knobs.size(), 4u);
        expectNear(knobs[0].knob, QPointF(u, u) * c.distance, "top-left");
        expectNear(knobs[2].knob, QPointF(200, 100) - QPointF(u, u) * c.distance,
                   "bottom-right is the third, clockwise");
    }
    // A card only 2 points wide gets no knobs at all rather than crowded ones.
    EXPECT_TRUE(CardHits::cardLiveCornerHandleList(f, QRectF(0, 0, 2, 50), 1).empty());
}

TEST(CardHits, SelectPressOnTheSelectedCardArmsItsGestures) {
    CanvasDocument doc = test::bareDocument();
    // Leaves room around the card for the presses 26 points above it and 20 points outside its
    // corner.
    doc.framing.bgPadding = 40;
    CanvasViewState view;
    PointerController pointer(doc, view);
    const QRectF card = doc.layout().card;
    // Notes the drag kind between button down and up, since the release ends the gesture.
    // Finishing each press lets the next one start clean.
    const auto press = [&](QPointF v) {
        PointerEvent e;
        e.view = v;
        e.doc = v; // far from any annotation: there are none
        pointer.mouseDown(e);
        const auto kind =
            pointer.dragMode() ? std::optional(pointer.dragMode()->kind()) : std::nullopt;
        pointer.mouseUp(e);
        return kind;
    };
    // This press also selects the card, which the handle presses after it rely on.
    EXPECT_EQ(press(card.center()), DragMode::Kind::cardMove);
    EXPECT_TRUE(doc.cardSelected());
    EXPECT_EQ(press(card.bottomRight()), DragMode::Kind::cardResize);
    EXPECT_EQ(press(QPointF(card.center().x(), card.top() - 26)), DragMode::Kind::cardRotate);
    // 11.3 on both axes is about 16 along the diagonal, the smallest knob distance at
    // magnification 1.
    EXPECT_EQ(press(card.topLeft() + QPointF(11.3, 11.3)), DragMode::Kind::cardCornerRadius);
    // Has to come last, because a press outside the card deselects it.
    EXPECT_EQ(press(card.topLeft() - QPointF(20, 20)), DragMode::Kind::marquee);
    EXPECT_FALSE(doc.cardSelected());
    EXPECT_TRUE(doc.undoStack.empty()) << "gestures that changed nothing leave no undo step";
}

// A device card whose model render measured its display: the corners, the rotate knob and the
// resize anchor come from that quad, not from the flat card's projection around it.
TEST(CardHits, DeviceHandlesFollowTheMeasuredDisplayQuad) {
    test::CardCanvas t;
    t.doc.framing.bgFrame = FrameStyle::iphone;
    const QRectF card = t.doc.layout().card;
    const QPointF c = card.center();
    // Bottom-left, bottom-right, top-right, top-left, as the projection orders them.
    const std::vector<QPointF> measured = {c + QPointF(-60, 70), c + QPointF(70, 60),
                                           c + QPointF(55, -80), c + QPointF(-65, -65)};
    t.doc.sceneKitScreenQuad = measured;
    const auto flat = CardPlacement::cardQuadCanvas(t.doc.framing, card);
    const QPointF knob = CardHits::cardRotateHandle(t.doc.framing, card, 1, measured);
    const QPointF flatKnob = CardHits::cardRotateHandle(t.doc.framing, card, 1);
    // If the two knobs were close, a press on the flat one could land within reach of the measured
    // one and the negative cases would prove nothing.
    ASSERT_GT(std::hypot(knob.x() - flatKnob.x(), knob.y() - flatKnob.y()), 40)
        << "the fixture's quads must lie apart";
    // The knob sits 26 points beyond the middle of the measured top edge, away from its bottom.
    const QPointF top = (measured[2] + measured[3]) / 2, bottom = (measured[0] + measured[1]) / 2;
    // Relative to the centre, the top middle is (-5, -72.5) and the bottom middle (5, 65), so this
    // is (-10, -137.5). The knob therefore leans slightly left, to about (-6.9, -98.4).
    const QPointF away = top - bottom;
    expectNear(knob, top + away / std::hypot(away.x(), away.y()) * 26, "measured knob");

    struct Case {
        const char *what;
        QPointF at;
        std::optional<DragMode::Kind> kind;
        bool handle; // what the host's handle probe answers there
    } cases[] = {
        {"measured top-right corner", measured[2], DragMode::Kind::cardResize, true},
        {"measured bottom-left corner", measured[0], DragMode::Kind::cardResize, true},
        {"measured rotate knob", knob, DragMode::Kind::cardRotate, true},
        {"flat card's corner", flat[2], std::nullopt, false},
        {"flat card's knob", flatKnob, std::nullopt, false},
    };
    for (const Case &k : cases) {
        // Selected anew on each pass, since a press that misses the handles can clear the
        // selection.
        t.doc.setCardSelected(true);
        EXPECT_EQ(HandleReach::handleAt(t.doc, k.at, 1), k.handle) << k.what;
        t.pointer.mouseDown(test::CardCanvas::at(k.at));
        const std::optional<DragMode> &mode = t.pointer.dragMode();
        // At the flat card's points some other drag may well start; only a resize or a rotation
        // would be wrong there.
        const bool knobOrCorner = mode && (mode->kind() == DragMode::Kind::cardResize ||
                                           mode->kind() == DragMode::Kind::cardRotate);
        if (k.kind) {
            ASSERT_TRUE(mode) << k.what;
            EXPECT_EQ(mode->kind(), *k.kind) << k.what;
        } else {
            EXPECT_FALSE(knobOrCorner) << k.what;
        }
        t.pointer.mouseUp(test::CardCanvas::at(k.at));
    }

    // A resize from the measured top-right corner is anchored at the measured bottom-left.
    t.doc.setCardSelected(true);
    t.pointer.mouseDown(test::CardCanvas::at(measured[2]));
    ASSERT_TRUE(t.pointer.dragMode() && t.pointer.dragMode()->as<drag::CardResize>());
    const drag::CardResize &resize = *t.pointer.dragMode()->as<drag::CardResize>();
    expectNear(resize.anchor, measured[0], "anchor");
    // The vector from the anchor to the grabbed corner, here (55, -80) - (-60, 70) = (115, -150).
    expectNear(resize.startMeasure, measured[2] - measured[0], "reach");
}
