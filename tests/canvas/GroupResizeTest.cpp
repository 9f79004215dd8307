#include "canvas/interaction/handles/GroupResize.h"

#include "InteractionTestSupport.h"
#include "canvas/layout/CardLayout.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

TEST(GroupResize, CardMeasureFollowsTheCardsOwnAxes) {
    const QPointF anchor(100, 100);
    const QSizeF card(200, 100);
    // Unturned, corner 3 dragged from the top-left anchor: the reach is the plain difference.
    const auto flat = GroupResize::cardResizeMeasure({250, 180}, anchor, card, 3, 0);
    EXPECT_EQ(flat.pivot, anchor);
    EXPECT_DOUBLE_EQ(flat.dw, 150);
    EXPECT_DOUBLE_EQ(flat.dh, 80);
    // Past the fixed corner: 0, never negative.
    const auto past = GroupResize::cardResizeMeasure({50, 20}, anchor, card, 3, 0);
    EXPECT_EQ(past.dw, 0);
    EXPECT_EQ(past.dh, 0);
    // Turned by 90 degrees a move along the screen's x axis is a move along the card's height.
    const double quarter = std::numbers::pi / 2;
    const auto a = GroupResize::cardResizeMeasure({150, 200}, anchor, card, 3, quarter);
    const auto b = GroupResize::cardResizeMeasure({140, 200}, anchor, card, 3, quarter);
    EXPECT_NEAR(a.dw, b.dw, 1e-9);
    EXPECT_NEAR(std::abs(a.dh - b.dh), 10, 1e-9);
    // The pivot is the anchor turned about the card's centre (200, 150).
    EXPECT_NEAR(a.pivot.x(), 250, 1e-9);
    EXPECT_NEAR(a.pivot.y(), 50, 1e-9);
    // A left or top corner measures the other way.
    const auto topLeft = GroupResize::cardResizeMeasure({40, 70}, {300, 200}, card, 0, 0);
    EXPECT_DOUBLE_EQ(topLeft.dw, 260);
    EXPECT_DOUBLE_EQ(topLeft.dh, 130);
}

// Doubling the card's scale doubles the content scale: every annotation halves its document
// size and stays under the same canvas point.
TEST(GroupResize, KeepingAnnotationsFixedAroundACardScaleChange) {
    CanvasDocument doc = bareDocument();
    doc.framing.bgPadding = 40;
    Annotation text = shape(Tool::text, {30, 40}, {30, 40});
    text.fontSize = 30;
    text.text = "A";
    doc.setAnnotations({shape(Tool::rect, {50, 60}, {250, 160}), text});
    const auto canvasOf = [&doc](QPointF q) {
        const BGLayout l = doc.layout();
        return l.image.topLeft() + (q - doc.effectiveContentRect().topLeft()) * l.contentScale;
    };
    const double c0 = doc.layout().contentScale;
    const QPointF rectStart = canvasOf({50, 60}), rectEnd = canvasOf({250, 160});
    const QPointF textStart = canvasOf({30, 40});
    int ran = 0;
    GroupResize::keepingAnnotationsFixed(doc, [&] {
        ++ran;
        doc.framing.bgScale = 2;
    });
    EXPECT_EQ(ran, 1);
    ASSERT_NEAR(doc.layout().contentScale, 2 * c0, 1e-9) << "the change doubles the scale";
    const Annotation &r = doc.annotations()[0];
    EXPECT_NEAR(r.end.x() - r.start.x(), 100, 1e-9);
    EXPECT_NEAR(r.end.y() - r.start.y(), 50, 1e-9);
    EXPECT_NEAR(canvasOf(r.start).x(), rectStart.x(), 1e-9);
    EXPECT_NEAR(canvasOf(r.start).y(), rectStart.y(), 1e-9);
    EXPECT_NEAR(canvasOf(r.end).x(), rectEnd.x(), 1e-9);
    EXPECT_NEAR(canvasOf(r.end).y(), rectEnd.y(), 1e-9);
    EXPECT_NEAR(doc.annotations()[1].fontSize, 15, 1e-9);
    EXPECT_NEAR(canvasOf(doc.annotations()[1].start).x(), textStart.x(), 1e-9);
    // A change that leaves the mapping alone leaves the annotations alone.
    const auto rev = doc.objectShadowRev();
    GroupResize::keepingAnnotationsFixed(doc, [] {});
    EXPECT_EQ(doc.objectShadowRev(), rev);
}

TEST(GroupResize, PointerDragScalesTheSelectionAboutTheOppositeCorner) {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    Annotation turned = shape(Tool::rect, {100, 100}, {140, 120});
    turned.rotation = 0.5;
    turned.lineWidth = 4;
    doc.setAnnotations({shape(Tool::ellipse, {60, 60}, {100, 100}), turned});
    doc.setSelection({0, 1});
    const QRectF box = *pointer.hitTester().groupResizeRect();
    int updates = 0;
    pointer.onStyleLiveUpdate = [&] { ++updates; };
    PointerEvent e;
    e.doc = e.view = box.bottomRight();
    pointer.mouseDown(e);
    ASSERT_TRUE(pointer.dragMode() && pointer.dragMode()->as<drag::GroupResize>());
    e.doc = e.view = box.topLeft() + (box.bottomRight() - box.topLeft()) * 2;
    pointer.mouseDragged(e);
    pointer.mouseUp(e);
    EXPECT_EQ(doc.annotations()[0].start, QPointF(60, 60)) << "the top-left corner is fixed";
    EXPECT_NEAR(doc.annotations()[0].end.x(), 140, 1e-9);
    EXPECT_EQ(doc.annotations()[1].rotation, 0.5) << "members keep their turn";
    EXPECT_NEAR(doc.annotations()[1].lineWidth, 8, 1e-9);
    EXPECT_GE(updates, 1);
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.annotations()[1], turned);
}
