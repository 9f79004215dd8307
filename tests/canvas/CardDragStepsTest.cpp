/*
 * Drives card and crop drags through the pointer controller and checks the framing and annotations
 * they leave behind. A test presses on a handle, confirms which drag mode the press armed, then
 * moves the pointer and reads the document. The press has to come first, because it picks the mode
 * that the later moves act on. The crop arithmetic is also tested by itself, with plain fractions
 * and handle numbers.
 */
#include "canvas/interaction/CardDragSteps.h"

#include "InteractionTestSupport.h"
#include "canvas/interaction/CardHits.h"
#include "canvas/interaction/CropDrag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pictavo {
namespace {

using test::CardCanvas;
using test::shape;

struct DragCanvas : CardCanvas {
    // The base class has already built pointer and doc when this body runs, so the steps can be
    // attached to them here.
    DragCanvas() { CardDragSteps::install(pointer, doc); }
    // Maps a document point to the canvas by hand: its distance from the content's origin times
    // the content scale, added to the image's top-left. The layout is read on each call, so the
    // result follows a resize.
    QPointF canvasOf(QPointF q) const {
        const BGLayout l = doc.layout();
        return l.image.topLeft() + (q - doc.effectiveContentRect().topLeft()) * l.contentScale;
    }
};

TEST(CardDragSteps, ResizeStaysWithinTheSmallestScaleAndTheFit) {
    struct Case {
        QPointF to;
        double scale;
    };
    // The 400 x 300 card on a 480 x 380 canvas fills its width at 480 / 400.
    const Case cases[] = {{{2000, 2000}, 1.2}, {{40, 40}, 0.1}, {{240, 190}, 0.5}};
    // The card spans (40, 40) to (440, 340). Dragging its corner onto the opposite one would give
    // scale 0 and is held at 0.1, while the card's centre halves the diagonal and gives 0.5. Far
    // outside, the width is the tighter limit: 480 / 400 is 1.2, but 380 / 300 would allow about
    // 1.27.
    for (const Case &c : cases) {
        DragCanvas t;
        t.press(t.card.bottomRight());
        ASSERT_TRUE(t.pointer.dragMode() && t.pointer.dragMode()->as<drag::CardResize>());
        t.drag(c.to);
        EXPECT_NEAR(t.doc.framing.bgScale, c.scale, 1e-6) << c.to.x();
        EXPECT_TRUE(t.pointer.cardDidDrag);
    }
}

TEST(CardDragSteps, ResizeWithNothingSelectedKeepsAnnotationsOnTheCanvas) {
    for (bool selected : {false, true}) {
        DragCanvas t;
        t.doc.setAnnotations({shape(Tool::rect, {50, 60}, {150, 100})});
        if (selected)
            t.doc.setSelection({0});
        // A resize can keep only one of these two values. With nothing selected the document
        // coordinates are rewritten to hold the canvas place; with the annotation selected they
        // stay and the canvas place moves.
        const QPointF before = t.canvasOf(t.doc.annotations()[0].start);
        const QPointF docBefore = t.doc.annotations()[0].start;
        t.press(t.card.bottomRight());
        t.drag({240, 190});
        const QPointF after = t.canvasOf(t.doc.annotations()[0].start);
        if (selected) {
            EXPECT_EQ(t.doc.annotations()[0].start, docBefore); // follows the screenshot
        } else {
            EXPECT_NEAR(after.x(), before.x(), 1e-6);
            EXPECT_NEAR(after.y(), before.y(), 1e-6);
        }
    }
}

TEST(CardDragSteps, RotationFollowsThePointerAndShiftSnapsTo15Degrees) {
    DragCanvas t;
    const QPointF knob = CardHits::cardRotateHandle(t.doc.framing, t.card, 1);
    const QPointF c = t.card.center();
    t.press(knob);
    ASSERT_TRUE(t.pointer.dragMode() && t.pointer.dragMode()->as<drag::CardRotate>());
    const double radius = std::hypot(knob.x() - c.x(), knob.y() - c.y());
    // Measures degrees clockwise from straight up, with y growing downward: 0 gives a point above
    // the centre, 90 one to its right. Using the knob's own radius makes 0 the knob itself.
    const auto around = [&](double deg) {
        const double a = deg * std::numbers::pi / 180;
        return c + radius * QPointF(std::sin(a), -std::cos(a));
    };
    PointerEvent e = CardCanvas::at(around(37));
    t.pointer.mouseDragged(e);
    EXPECT_NEAR(t.doc.framing.bgRotation * 180 / std::numbers::pi, 37, 1e-6);
    // 37 / 15 is about 2.5 but just below it, so the angle snaps down to 30 and not up to 45.
    e.shift = true;
    t.pointer.mouseDragged(e);
    EXPECT_NEAR(t.doc.framing.bgRotation * 180 / std::numbers::pi, 30, 1e-6);
    // Past half a turn the angle comes out negative.
    t.drag(around(200));
    // 200 - 360 is -160. That is no multiple of 15, so this also shows that the drag is free again
    // without shift.
    EXPECT_NEAR(t.doc.framing.bgRotation * 180 / std::numbers::pi, -160, 1e-6);
}

TEST(CropDrag, EdgesKeepFivePercentAndStopAtTheFullFrame) {
    const QRectF full(0, 0, 200, 100);
    struct Case {
        int handle;
        QPointF to;
        std::array<double, 4> margins; // top, bottom, left, right
    };
    // In the first case the right margin of 0.2 and the 0.05 that must stay visible leave 1 - 0.2
    // - 0.05 = 0.75 for the left one. In the third, x 100 of 200 makes the right margin 0.5 and y
    // 75 of 100 the bottom one 0.25.
    const Case cases[] = {
        {6, {500, 50}, {0.1, 0.3, 0.75, 0.2}}, // left past the opposite edge
        {6, {-50, 50}, {0.1, 0.3, 0, 0.2}},    // left dragged outward
        {3, {100, 75}, {0.1, 0.25, 0.3, 0.5}}, // bottom-right corner moves two edges
        {4, {50, -40}, {0, 0.3, 0.3, 0.2}},    // the top only
    };
    for (const Case &c : cases) {
        const auto m = CropDrag::cardMargins({0.1, 0.3, 0.3, 0.2}, c.handle, full, c.to);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m[std::size_t(i)], c.margins[std::size_t(i)], 1e-9)
                << "handle " << c.handle << " edge " << i;
    }
    // An object's right edge dragged past its left edge stops 5 % right of it.
    const auto part = CropDrag::objectPart({0.2, 0, 0.5, 1}, 7, full, {-30, 50});
    // The part holds left, top, width and height as fractions, unlike the four margins above. The
    // width shrinks from 0.5 to 0.05 while the left edge stays.
    EXPECT_NEAR(part[2], 0.05, 1e-9);
    EXPECT_NEAR(part[0], 0.2, 1e-9);
}

TEST(CropDrag, ObjectCroppedAndWidenedAgainGetsItsOldBox) {
    DragCanvas t;
    Annotation image = shape(Tool::object, {100, 50}, {300, 150});
    t.doc.setAnnotations({image});
    t.pointer.cropMode = CropTarget{CropTarget::Kind::object, 0};
    // Fills in both positions of the event. The offset of 40 is the card's top-left on the canvas,
    // at content scale 1.
    const auto handleAt = [&](QPointF d) {
        PointerEvent e;
        e.doc = d;
        e.view = d + QPointF(40, 40);
        return e;
    };
    t.pointer.mouseDown(handleAt({300, 100})); // the right edge
    ASSERT_TRUE(t.pointer.dragMode() && t.pointer.dragMode()->as<drag::Crop>());
    t.pointer.mouseDragged(handleAt({200, 100}));
    t.pointer.mouseUp(handleAt({200, 100}));
    EXPECT_EQ(t.doc.annotations()[0].end, QPointF(200, 150));
    // The box went from 200 to 100 points wide, so half of the picture's width remains.
    EXPECT_EQ(t.doc.annotations()[0].imageBalanceCrop, (std::vector<double>{0, 0, 0.5, 1}));
    EXPECT_EQ(t.doc.undoStack.size(), 1u);

    t.pointer.mouseDown(handleAt({200, 100}));
    // Far beyond the picture. The full width follows from the cropped box, 100 / 0.5 = 200, so the
    // right edge stops at 300 again.
    t.pointer.mouseDragged(handleAt({900, 100}));
    EXPECT_EQ(t.doc.annotations()[0].start, image.start);
    EXPECT_EQ(t.doc.annotations()[0].end, image.end);
    EXPECT_EQ(t.doc.annotations()[0].imageBalanceCrop, (std::vector<double>{0, 0, 1, 1}));

    // A press away from the handles leaves crop mode; a gone target declines at once.
    t.pointer.mouseUp(handleAt({900, 100}));
    t.pointer.mouseDown(handleAt({10, 280}));
    EXPECT_FALSE(t.pointer.cropMode);
    // Index 5 names no annotation, as the document holds just one. The press below lands on that
    // one's right edge, so it is the target that makes it decline and not the position.
    t.pointer.cropMode = CropTarget{CropTarget::Kind::object, 5};
    t.pointer.mouseDown(handleAt({300, 100}));
    EXPECT_FALSE(t.pointer.cropMode);
}

// A card margin beyond 0.9 is held at 0.9 before the card is aligned, so the visible part's
// left edge stays where the pointer left it.
TEST(CropDrag, CardCropKeepsTheVisiblePartInPlace) {
    for (double x : {0.3, 0.95}) {
        DragCanvas t;
        // A default target means the card itself rather than an object on it.
        t.pointer.cropMode = CropTarget{};
        const QRectF full = t.card;
        t.press(QPointF(full.left(), full.center().y()));
        ASSERT_TRUE(t.pointer.dragMode() && t.pointer.dragMode()->as<drag::Crop>());
        t.drag(QPointF(full.left() + x * full.width(), full.center().y()));
        const double kept = std::min(x, 0.9);
        EXPECT_NEAR(t.doc.framing.bgCropLeft, kept, 1e-9);
        // The canvas size is pinned while the crop lasts, so trimming the card does not refit the
        // canvas around it. Leaving crop mode clears the size again, as checked below.
        ASSERT_TRUE(t.doc.framing.bgCanvasSize);
        EXPECT_EQ(*t.doc.framing.bgCanvasSize, QSizeF(480, 380));
        const BGLayout l = t.doc.layout();
        // For 0.95 the left edge stops at 0.9 * 400 = 360 points from the full card's left, and
        // the right edge must not move.
        EXPECT_NEAR(l.card.left(), full.left() + kept * full.width(), 0.01) << x;
        EXPECT_NEAR(l.card.right(), full.right(), 0.01) << x;
        t.release(QPointF(0, 0));
        t.pointer.exitCropMode();
        EXPECT_FALSE(t.doc.framing.bgCanvasSize);
        EXPECT_FALSE(t.pointer.cropMode);
    }
}

} // namespace
} // namespace pictavo
