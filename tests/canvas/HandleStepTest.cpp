/*
 * Checks how dragging a handle reshapes an annotation, from the pure step functions up to whole
 * mouse gestures. Most tests hand an annotation, a handle number and a pointer position to a step
 * function and compare the returned copy with the one before. The others send press, drag and
 * release events through a PointerController and look at the document, its undo or the open text
 * editor. Handles 0 to 3 are box corners and 4 to 7 edge middles, while higher numbers reach
 * monitor corners, tangent knobs and anchors.
 */
#include "canvas/interaction/handles/HandleStep.h"

#include "InteractionTestSupport.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/LiveCorners.h"
#include "canvas/interaction/handles/GroupResize.h"
#include "canvas/interaction/paths/AnchorPaths.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/transform/HandleGeometry.h"
#include "foundation/geometry/BoundingBox.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

namespace {

// Encodes the picture in memory; the buffer writes into bytes and has to be open for writing
// before the image is saved to it.
QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The picture is 200 x 100 pixels whatever box is asked for, so its own aspect is 2 even when the
// box is square.
Annotation imageObject(QPointF a, QPointF b) {
    Annotation o = shape(Tool::object, a, b);
    o.imagePNG = png(200, 100);
    return o;
}

Annotation customStar(QPointF a, QPointF b) {
    Annotation s = shape(Tool::star, a, b);
    s.pointRadius = 0;
    return *AnchorPaths::convertShapeToAnchors(s);
}

// The box in the annotation's own coordinates, before rotation and flips. To compare places on
// screen, pass its points through worldPoint with the same annotation.
QRectF box(const Annotation &a) {
    return spanned(a.start, a.end);
}

// Anchor positions as fractions of the box, the shape's look independent of its size.
std::vector<QPointF> relativeAnchors(const Annotation &a) {
    // Divides by the box's sides, so the annotation must have a width and a height above zero.
    const QRectF r = box(a);
    std::vector<QPointF> out;
    for (const QPointF &p : a.shapeAnchors)
        out.emplace_back((p.x() - r.left()) / r.width(), (p.y() - r.top()) / r.height());
    return out;
}

} // namespace

// Random turns, flips and box handles on a plain box, an image object and a star edited as
// anchors: the handle opposite the dragged one keeps its place on screen.
TEST(HandleStep, OppositeHandleKeepsItsScreenPlaceUnderTurnsAndFlips) {
    // A fixed seed repeats the same trials on each run, so a failure can be reproduced.
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> angle(-std::numbers::pi, std::numbers::pi);
    std::uniform_real_distribution<double> size(10, 300);
    std::uniform_int_distribution<int> handle(0, 7), coin(0, 1);
    // Factories instead of ready annotations, so that each trial turns and flips a fresh one.
    const std::function<Annotation()> kinds[] = {
        [] {
            return shape(Tool::rect, {50, 60}, {170, 140});
        },
        [] {
            return imageObject({50, 60}, {250, 160});
        },
        [] {
            return customStar({50, 60}, {150, 160});
        },
    };
    for (const auto &make : kinds) {
        for (int trial = 0; trial < 200; ++trial) {
            Annotation a = make();
            a.rotation = angle(rng);
            a.flipH = coin(rng);
            a.flipV = coin(rng);
            const int h = handle(rng);
            const int opp = HandleStep::oppositeHandle(h);
            const QRectF r = box(a);
            // The moved edges land 10 to 300 points from the fixed ones, on their own side.
            const QPointF fixed = HandleGeometry::handles(r)[std::size_t(opp)];
            // Both points are taken from the unturned box, where left, right, above and below can
            // be told by comparing coordinates.
            const QPointF moved = HandleGeometry::handles(r)[std::size_t(h)];
            // The sign keeps the pointer on the dragged handle's side, so the box does not turn
            // inside out. For handle 3 of the rect the fixed corner is (50, 60), and draws of 100
            // and 40 put the pointer at (150, 100).
            const double dx = moved.x() > fixed.x() ? size(rng) : -size(rng);
            const double dy = moved.y() > fixed.y() ? size(rng) : -size(rng);
            // An edge handle moves along one axis. Its other coordinate gets a random offset from
            // the box's centre, and if the step used it, the middle of the opposite edge would
            // shift and the check below would fail.
            const QPointF local(h == 4 || h == 5 ? r.center().x() + size(rng) : fixed.x() + dx,
                                h == 6 || h == 7 ? r.center().y() - size(rng) : fixed.y() + dy);
            // The step takes the pointer as it is on screen, so the local target goes through the
            // annotation's turn and flips first.
            const QPointF pointer = AnnotationGeometry::worldPoint(local, a);
            const Annotation out = HandleStep::applyHandle(a, h, pointer, 1);
            const QPointF before = AnnotationGeometry::worldPoint(fixed, a);
            // Mapped with the resized annotation and not the old one, because its box has changed
            // and the handle's screen place follows from the new box.
            const QPointF after = AnnotationGeometry::worldPoint(
                HandleGeometry::handles(box(out))[std::size_t(opp)], out);
            ASSERT_NEAR(before.x(), after.x(), 1e-6) << "tool " << int(a.tool) << " handle " << h;
            ASSERT_NEAR(before.y(), after.y(), 1e-6) << "tool " << int(a.tool) << " handle " << h;
            // The dragged handle went where the pointer is.
            const QPointF dragged = AnnotationGeometry::worldPoint(
                HandleGeometry::handles(box(out))[std::size_t(h)], out);
            // Corners only: an edge handle ignores one of the pointer's coordinates and so need
            // not lie under it.
            if (h <= 3) {
                ASSERT_NEAR(dragged.x(), pointer.x(), 1e-6) << "handle " << h;
                ASSERT_NEAR(dragged.y(), pointer.y(), 1e-6) << "handle " << h;
            }
        }
    }
}

// A drag that comes back to its press point leaves the annotation exactly as it was, so the
// release drops the undo step.
TEST(HandleStep, ReleaseAtThePressPointGivesTheOriginalBack) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-3, 3), wander(-120, 120);
    for (Annotation a : {shape(Tool::rect, {100, 80}, {220, 160}),
                         imageObject({90, 70}, {250, 150}), customStar({120, 90}, {220, 190})}) {
        a.rotation = angle(rng);
        a.flipH = true;
        CanvasDocument doc = bareDocument();
        CanvasViewState view;
        PointerController pointer(doc, view);
        doc.setAnnotations({a});
        doc.setSelection({0});
        // The press is slightly off the handle's centre. A corner simply put under the pointer at
        // the end would be off by (0.3, -0.2), which the exact comparison below would catch.
        const QPointF press = HitTester::handles(a)[3] + QPointF(0.3, -0.2);
        PointerEvent e;
        e.doc = e.view = press;
        pointer.mouseDown(e);
        // Without this the test could pass on a press that missed the handle and dragged nothing.
        ASSERT_TRUE(pointer.dragMode() && pointer.dragMode()->as<drag::Handle>());
        // Each position is measured from the press point, not from the previous event, so the
        // wandering does not add up.
        for (int k = 0; k < 5; ++k) {
            PointerEvent d = e;
            d.doc = d.view = press + QPointF(wander(rng), wander(rng));
            pointer.mouseDragged(d);
        }
        // Proves that the drag had an effect, since otherwise getting the original back would mean
        // nothing.
        EXPECT_NE(doc.annotations()[0], a) << "the drag reshaped it";
        // The last move returns to the press point before the button goes up, as a real pointer
        // would.
        pointer.mouseDragged(e);
        pointer.mouseUp(e);
        // Compared exactly and not within a tolerance: rounding left over from the five moves
        // would count as a change and leave an undo step.
        EXPECT_EQ(doc.annotations()[0], a);
        EXPECT_FALSE(doc.undo()) << "no undo step for a drag that changed nothing";
    }
}

TEST(HandleStep, ReshapesEachKindWithinItsLimits) {
    const auto star = customStar({100, 100}, {200, 200});
    // A text's start and end coincide here, so its box has to come from annotationBounds, which
    // the textBox and corner helpers below use.
    Annotation text = shape(Tool::text, {100, 100}, {100, 100});
    text.text = "Handles";
    text.fontSize = 20;
    Annotation pathText = text;
    pathText.textPathMode = 1;
    pathText.textWrapWidth = 100;
    // Path points are positions and tangents are offsets from them, so a resize has to treat the
    // two differently.
    pathText.points = {{100, 100}, {160, 140}, {220, 100}};
    pathText.curveTangents = {{10, 0}, {10, 5}, {10, 0}};
    Annotation counter = shape(Tool::counter, {150, 150}, {150, 150});
    Annotation callout = shape(Tool::callout, {100, 100}, {260, 180});
    // Only the tail's tip is set. The two places where the tail joins the plate are left
    // automatic, which the tail base case depends on.
    callout.calloutTail = {180, 300};
    // The target is 40 x 20, aspect 2, and the monitor 80 x 40, area 3200. The scope cases below
    // work from these numbers.
    Annotation scope = shape(Tool::magnifier, {100, 100}, {140, 120});
    scope.magScope = true;
    scope.magMonitorStart = {300, 100};
    scope.magMonitorEnd = {380, 140};
    Annotation rect = shape(Tool::rect, {100, 100}, {300, 200});
    rect.cornerRadius = 0;
    // One coordinate of a unit step along the diagonal, so QPointF(d, d) * 30 is a move of length
    // 30.
    const double d = 1 / std::sqrt(2.0);
    const auto textBox = [](const Annotation &a) {
        return AnnotationGeometry::annotationBounds(a);
    };
    const auto corner = [](const Annotation &a, int h) {
        return HandleGeometry::handles(AnnotationGeometry::annotationBounds(a))[std::size_t(h)];
    };
    // Scales the text by s about the handle opposite handle 3 (the projection on the diagonal).
    const auto scaleText = [&](double s, double contentScale) {
        // Captures by value because the returned step runs after scaleText has ended. With s = 2
        // the pointer lies twice as far from corner 0 as corner 3 does, which asks for double
        // size.
        return [=](const Annotation &a) {
            const QPointF o = corner(a, 0);
            return HandleStep::applyHandle(a, 3, o + (corner(a, 3) - o) * s, contentScale);
        };
    };
    // Resizes the annotation as member 0 of a group of two by dragging the group's corner 3 to the
    // given point.
    const auto group = [](double toX, double toY) {
        return [=](const Annotation &a) {
            // The second member is a 4 x 4 ellipse at the same top-left corner. It lies inside the
            // 40-wide rects used below, so there the group's box equals the rect's own.
            const Annotation other = shape(Tool::ellipse, {100, 100}, {104, 104});
            drag::Originals originals{{0, a}, {1, other}};
            const QRectF start = box(a).united(box(other));
            const auto out = GroupResize::resized(originals, start, 3, {toX, toY});
            // An empty result means that the resize was refused, which the cases read as an
            // unchanged annotation.
            return out.empty() ? a : out.at(0);
        };
    };
    // One row of the table: step makes the reshaped copy, and expect gets both states, so that
    // limits and fixed points can be worked out from the annotation before the drag.
    struct Case {
        const char *name;
        Annotation before;
        std::function<Annotation(const Annotation &)> step;
        std::function<void(const Annotation &before, const Annotation &after)> expect;
    } cases[] = {
        {"a star as anchors stays at least 6 x 6 with its anchors in place", star,
         [](const Annotation &a) {
             // The pointer asks for a 1 x 1 box, which is below the limit on both axes.
             return HandleStep::applyHandle(a, 3, {101, 101}, 1);
         },
         [&](const Annotation &b, const Annotation &o) {
             EXPECT_NEAR(box(o).width(), 6, 1e-9);
             EXPECT_NEAR(box(o).height(), 6, 1e-9);
             // Fractions of the box are compared, since the anchors themselves must move when the
             // box shrinks from 100 to 6.
             const auto rb = relativeAnchors(b), ro = relativeAnchors(o);
             ASSERT_EQ(rb.size(), ro.size());
             for (std::size_t k = 0; k < rb.size(); ++k) {
                 EXPECT_NEAR(rb[k].x(), ro[k].x(), 1e-9) << "anchor " << k;
                 EXPECT_NEAR(rb[k].y(), ro[k].y(), 1e-9) << "anchor " << k;
             }
         }},
        {"the right edge of a text sets only its wrap width", text,
         [&](const Annotation &a) {
             // The pointer's y of 400 is far below the text and must have no effect on the result.
             return HandleStep::applyHandle(a, 7, {textBox(a).left() + 150, 400}, 1);
         },
         [&](const Annotation &b, const Annotation &o) {
             EXPECT_NEAR(o.textWrapWidth, 150, 1e-9);
             EXPECT_EQ(o.fontSize, b.fontSize);
             EXPECT_EQ(o.start, b.start);
         }},
        {"the wrap width never drops below 1.2 x the font size", text,
         [&](const Annotation &a) {
             // The drag asks for a width of 3, while the font size of 20 gives a floor of 1.2 x 20
             // = 24.
             return HandleStep::applyHandle(a, 7, {textBox(a).left() + 3, 100}, 1);
         },
         [](const Annotation &, const Annotation &o) { EXPECT_NEAR(o.textWrapWidth, 24, 1e-9); }},
        {"the left edge keeps the right edge in place", text,
         [&](const Annotation &a) {
             return HandleStep::applyHandle(a, 6, {textBox(a).right() - 80, 100}, 1);
         },
         [&](const Annotation &b, const Annotation &o) {
             EXPECT_NEAR(o.textWrapWidth, 80, 1e-9);
             // The start moves right by exactly what the width loses, which is what holds the
             // right edge still.
             EXPECT_NEAR(o.start.x() - b.start.x(), textBox(b).width() - 80, 1e-9);
         }},
        {"a corner scales font, wrap width, path points and tangents together", pathText,
         scaleText(2, 1),
         [&](const Annotation &b, const Annotation &o) {
             EXPECT_NEAR(o.fontSize, 40, 1e-9);
             EXPECT_NEAR(o.textWrapWidth, 200, 1e-9);
             const QPointF a = corner(b, 0);
             for (std::size_t k = 0; k < b.points.size(); ++k) {
                 // Points scale about corner 0, the fixed one, so their distance from it doubles.
                 // Tangents are offsets and double without any reference point.
                 EXPECT_NEAR(o.points[k].x(), a.x() + (b.points[k].x() - a.x()) * 2, 1e-9);
                 EXPECT_NEAR(o.points[k].y(), a.y() + (b.points[k].y() - a.y()) * 2, 1e-9);
                 EXPECT_NEAR(o.curveTangents[k].x(), b.curveTangents[k].x() * 2, 1e-9);
                 EXPECT_NEAR(o.curveTangents[k].y(), b.curveTangents[k].y() * 2, 1e-9);
             }
         }},
        {"the font stops at 1000 / content scale", text, scaleText(200, 2),
         [](const Annotation &, const Annotation &o) { EXPECT_NEAR(o.fontSize, 500, 1e-9); }},
        {"at a content scale of 0.05 the cap is 20,000", text, scaleText(5000, 0.05),
         [](const Annotation &, const Annotation &o) { EXPECT_NEAR(o.fontSize, 20000, 1e-6); }},
        {"the font never goes below 6", text, scaleText(0.01, 1),
         [](const Annotation &, const Annotation &o) { EXPECT_EQ(o.fontSize, 6); }},
        {"a counter's scale stays at least 0.2 and it sits in the new box's centre", counter,
         [&](const Annotation &a) {
             return HandleStep::applyHandle(a, 3, textBox(a).topLeft() + QPointF(1, 1), 1);
         },
         [&](const Annotation &b, const Annotation &o) {
             // The box cannot go below 6 x 6, so the scale ends near 6 / side, never under 0.2.
             const QRectF r = textBox(b);
             // The two sides of the counter's box may differ, so the expected scale is the mean of
             // the width's and the height's ratio.
             EXPECT_NEAR(o.counterScale, (6 / r.width() + 6 / r.height()) / 2, 1e-9);
             EXPECT_GE(o.counterScale, 0.2);
             // A counter's start is its centre, so with the top-left corner fixed it ends 3 points
             // right of and below that corner.
             const QPointF c = QRectF(textBox(b).topLeft(), QSizeF(6, 6)).center();
             EXPECT_NEAR(o.start.x(), c.x(), 1e-9);
             EXPECT_NEAR(o.start.y(), c.y(), 1e-9);
         }},
        {"dragging tail base 1 of automatic bases pins base 2 where it was shown", callout,
         [](const Annotation &a) {
             return HandleStep::applyHandle(a, 5, {120, 190}, 1);
         },
         [](const Annotation &b, const Annotation &o) {
             // The automatic bases are computed from the callout before the drag, as that is where
             // the second base was shown when the first was grabbed.
             const auto shown =
                 CalloutGeometry::calloutTailBases(b, CalloutGeometry::calloutPlate(b));
             EXPECT_EQ(o.calloutTailBase1, QPointF(120, 190));
             EXPECT_EQ(o.calloutTailBase2, shown.second);
             EXPECT_FALSE(o.calloutTailBase2.isNull());
         }},
        {"a scope's target keeps the monitor's centre and area and gives it its aspect", scope,
         [](const Annotation &a) {
             // The target grows from 40 x 20 to 100 x 30, aspect 10/3. With its area held at 3200
             // the monitor becomes about 103.3 x 31.0.
             return HandleStep::applyHandle(a, 3, {200, 130}, 1);
         },
         [](const Annotation &b, const Annotation &o) {
             const QRectF m0 = spanned(b.magMonitorStart, b.magMonitorEnd);
             const QRectF m1 = spanned(o.magMonitorStart, o.magMonitorEnd);
             EXPECT_NEAR(m1.center().x(), m0.center().x(), 1e-9);
             EXPECT_NEAR(m1.center().y(), m0.center().y(), 1e-9);
             EXPECT_NEAR(m1.width() * m1.height(), m0.width() * m0.height(), 1e-6);
             EXPECT_NEAR(m1.width() / m1.height(), 100.0 / 30, 1e-9);
         }},
        {"a scope's monitor keeps the target's aspect and at least 12", scope,
         [](const Annotation &a) {
             // Handle 11 is the monitor's bottom-right corner. The pointer asks for a 1 x 1
             // monitor, so the lower limit decides the size.
             return HandleStep::applyHandle(a, 11, {301, 101}, 1);
         },
         [](const Annotation &, const Annotation &o) {
             const QRectF m = spanned(o.magMonitorStart, o.magMonitorEnd);
             EXPECT_GE(std::min(m.width(), m.height()), 12 - 1e-9);
             EXPECT_EQ(o.magMonitorStart, QPointF(300, 100)) << "the opposite corner stays";
         }},
        {"a scope's monitor follows the wider reach in the target's aspect", scope,
         [](const Annotation &a) {
             // The reach from (300, 100) is 100 x 10. At aspect 2 the width calls for 100 x 50 and
             // the height for 20 x 10, and the larger one is used.
             return HandleStep::applyHandle(a, 11, {400, 110}, 1);
         },
         [](const Annotation &, const Annotation &o) {
             const QRectF m = spanned(o.magMonitorStart, o.magMonitorEnd);
             EXPECT_NEAR(m.width(), 100, 1e-9);
             EXPECT_NEAR(m.height(), 50, 1e-9);
         }},
        {"a 200 x 100 rect's corner radius stops at 50", rect,
         [](const Annotation &a) {
             // The pointer is pulled far inward, and the radius stops at half the shorter side,
             // 100 / 2.
             return LiveCorners::applyHandle(a, 0, {250, 250}, {});
         },
         [](const Annotation &, const Annotation &o) { EXPECT_NEAR(o.cornerRadii[0], 50, 1e-9); }},
        {"a corner knob dragged outward gives 0", rect,
         [](const Annotation &a) {
             return LiveCorners::applyHandle(a, 0, {50, 50}, {});
         },
         [](const Annotation &, const Annotation &o) { EXPECT_EQ(o.cornerRadii[0], 0); }},
        {"two selected corners share the radius", rect,
         [d](const Annotation &a) {
             // The pointer is 30 along the diagonal from the corner, which gives a radius of 30.
             // The set lists the selected corners, and corner 1 is not in it.
             return LiveCorners::applyHandle(a, 0, QPointF(100, 100) + QPointF(d, d) * 30, {0, 2});
         },
         [](const Annotation &, const Annotation &o) {
             EXPECT_NEAR(o.cornerRadii[0], 30, 1e-9);
             EXPECT_NEAR(o.cornerRadii[2], 30, 1e-9);
             EXPECT_EQ(o.cornerRadii[1], 0);
         }},
        {"all four corners set cornerRadius", rect,
         [d](const Annotation &a) {
             // With all corners in the set the result is read from the single cornerRadius, not
             // from the per-corner list.
             return LiveCorners::applyHandle(a, 0, QPointF(100, 100) + QPointF(d, d) * 30,
                                             {0, 1, 2, 3});
         },
         [](const Annotation &, const Annotation &o) { EXPECT_NEAR(o.cornerRadius, 30, 1e-9); }},
        {"a group below 8 cannot shrink", shape(Tool::rect, {100, 100}, {103, 106}),
         group(101, 101), [](const Annotation &b, const Annotation &o) { EXPECT_EQ(o, b); }},
        {"a group stops when its shorter side reaches 8", shape(Tool::rect, {100, 100}, {140, 120}),
         group(100.1, 100.1),
         [](const Annotation &, const Annotation &o) {
             // The shorter side goes from 20 to 8, a scale of 0.4, and the same scale takes the
             // width from 40 to 16.
             EXPECT_NEAR(box(o).height(), 8, 1e-9);
             EXPECT_NEAR(box(o).width(), 16, 1e-9);
             EXPECT_EQ(o.start, QPointF(100, 100)) << "the opposite corner stays";
         }},
        {"a group stops at scale 100", shape(Tool::rect, {100, 100}, {140, 120}), group(1e7, 1e7),
         [](const Annotation &, const Annotation &o) { EXPECT_NEAR(box(o).width(), 4000, 1e-6); }},
        {"a sideways drag changes nothing", shape(Tool::rect, {100, 100}, {140, 140}),
         group(140 + 30, 140 - 30),
         [](const Annotation &b, const Annotation &o) {
             // The move (30, -30) is at right angles to the square's diagonal, so its projection
             // on the diagonal is zero and the scale stays 1.
             EXPECT_NEAR(box(o).width(), box(b).width(), 1e-9);
             EXPECT_NEAR(box(o).height(), box(b).height(), 1e-9);
         }},
    };
    for (const Case &c : cases) {
        // Puts the case's name in each failure message. An ASSERT inside a step's check leaves
        // just that function, so the remaining cases still run.
        SCOPED_TRACE(c.name);
        c.expect(c.before, c.step(c.before));
    }
}

// Shift on a corner of an image object keeps its crop's aspect, measured from the fixed corner.
TEST(HandleStep, ShiftCornerOfAnImageObjectKeepsItsCropAspect) {
    Annotation o = imageObject({100, 100}, {200, 200});
    // The aspect comes from the picture's 200 x 100 pixels, not from the square box it is shown
    // in.
    EXPECT_NEAR(*HandleStep::imageAspect(o), 2, 1e-12);
    // The crop is given as fractions of the picture: left, top, width and height.
    o.imageBalanceCrop = std::vector<double>{0.1, 0.1, 0.5, 0.25}; // 100 x 25 pixels
    EXPECT_NEAR(*HandleStep::imageAspect(o), 4, 1e-12);
    EXPECT_FALSE(HandleStep::imageAspect(shape(Tool::rect, {0, 0}, {10, 10})));
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    doc.setAnnotations({o});
    doc.setSelection({0});
    PointerEvent e;
    e.doc = e.view = {200, 200};
    pointer.mouseDown(e);
    // The reach from the fixed corner is 190 x 110. At aspect 4 the height calls for a width of
    // 110 x 4 = 440, more than 190, so the box becomes 440 x 110.
    e.doc = e.view = {290, 210};
    e.shift = true;
    pointer.mouseDragged(e);
    const QRectF r = box(doc.annotations()[0]);
    EXPECT_EQ(r.topLeft(), QPointF(100, 100));
    EXPECT_NEAR(r.width() / r.height(), 4, 1e-9);
    EXPECT_NEAR(r.width(), 440, 1e-9) << "the larger reach (the height's) wins";
}

// Non-finite pointers (a control-server drag, a degenerate projection) never reach the document.
TEST(HandleStep, NonFinitePointersChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Annotation text = shape(Tool::text, {10, 10}, {10, 10});
    text.text = "x";
    const Annotation kinds[] = {shape(Tool::rect, {0, 0}, {50, 40}), text,
                                customStar({0, 0}, {60, 60}), shape(Tool::counter, {5, 5}, {5, 5})};
    // Two of the pointers have one finite coordinate, so a bad value on either axis alone has to
    // stop the step. The handle numbers cover corners, an edge, an anchor (700) and a tangent knob
    // (801).
    for (const Annotation &a : kinds)
        for (const QPointF p : {QPointF(nan, 3), QPointF(3, inf), QPointF(-inf, nan)})
            for (int h : {0, 3, 7, 700, 801}) {
                EXPECT_EQ(HandleStep::applyHandle(a, h, p, 1), a) << int(a.tool) << " " << h;
                EXPECT_FALSE(HandleStep::dragEditHandle(a, h, p, 1));
            }
    // A huge pointer whose scale overflows the text's size stays within the cap.
    const Annotation huge = HandleStep::applyHandle(text, 3, {1e308, 1e308}, 1);
    EXPECT_TRUE(std::isfinite(huge.fontSize));
    EXPECT_LE(huge.fontSize, 1000);
    const Annotation rect = shape(Tool::rect, {0, 0}, {50, 40});
    // A group resize reports the refusal with an empty result instead of unchanged copies.
    EXPECT_TRUE(GroupResize::resized({{0, rect}}, {0, 0, 50, 40}, 3, {nan, 1}).empty());
}

TEST(HandleStep, FixedPointOfEachHandleFamily) {
    Annotation line = shape(Tool::arrow, {10, 20}, {110, 40});
    // The fixed point of a line's end is its other end.
    EXPECT_EQ(HandleStep::handleAnchor(line, 0), QPointF(110, 40));
    EXPECT_EQ(HandleStep::handleAnchor(line, 1), QPointF(10, 20));
    Annotation leader = shape(Tool::leader, {0, 0}, {0, 0});
    leader.points = {{1, 2}, {3, 4}};
    // For a leader the result is the point with the handle's own number, not an opposite one.
    EXPECT_EQ(HandleStep::handleAnchor(leader, 1), QPointF(3, 4));
    EXPECT_EQ(HandleStep::handleAnchor(leader, 5), QPointF(0, 0)) << "a missing point: start";
    Annotation turned = shape(Tool::rect, {0, 0}, {100, 50});
    turned.rotation = 0.4;
    // The opposite corner is taken after the turn, so it matches the handle as it is shown on
    // screen.
    EXPECT_EQ(HandleStep::handleAnchor(turned, 0), HitTester::handles(turned)[3]);
    Annotation scope = shape(Tool::magnifier, {0, 0}, {40, 20});
    scope.magScope = true;
    scope.magMonitorStart = {100, 0};
    scope.magMonitorEnd = {180, 40};
    const auto list = HitTester::handles(scope);
    // Has to come before the lookups below, which read up to index 11. The monitor's corners are 8
    // to 11 and pair up like 0 to 3: 8 with 11 and 10 with 9.
    ASSERT_GE(list.size(), 12u);
    EXPECT_EQ(HandleStep::handleAnchor(scope, 8), list[11]);
    EXPECT_EQ(HandleStep::handleAnchor(scope, 10), list[9]);
}

// Knobs of curves, text paths and anchors: the out-knob sets the tangent, the in-knob its
// mirror; a list that does not fit the points is first filled in.
TEST(HandleStep, TangentKnobs) {
    Annotation curve = shape(Tool::curve, {0, 0}, {100, 0});
    curve.points = {{50, 40}};
    // Knob numbers are 300 + 2 x point for the out-knob and one more for the in-knob. Point 1 is
    // the control at (50, 40), so a pointer at (70, 50) gives the tangent (20, 10).
    const Annotation out = HandleStep::applyHandle(curve, 300 + 2 * 1, {70, 50}, 1);
    ASSERT_EQ(out.curveTangents.size(), 3u) << "start, control, end";
    EXPECT_EQ(out.curveTangents[1], QPointF(20, 10));
    const Annotation in = HandleStep::applyHandle(curve, 300 + 2 * 1 + 1, {70, 50}, 1);
    EXPECT_EQ(in.curveTangents[1], QPointF(-20, -10));
    EXPECT_EQ(HandleStep::applyHandle(curve, 300 + 2 * 7, {70, 50}, 1), curve)
        << "a point that does not exist";
    Annotation s = customStar({0, 0}, {100, 100});
    // One tangent list is left empty while the other already matches the anchors, so the drag has
    // to fill in the empty one before it can write entry 2.
    s.vectorSubpaths = {
        VectorSubpath{s.shapeAnchors, {}, std::vector<QPointF>(s.shapeAnchors.size()), true}};
    const Annotation knob =
        HandleStep::applyHandle(s, 800 + 2 * 2, s.shapeAnchors[2] + QPointF(5, 6), 1);
    const VectorSubpath &sp = knob.vectorSubpaths[0];
    ASSERT_EQ(sp.tangents.size(), sp.anchors.size());
    EXPECT_EQ(sp.tangents[2], QPointF(5, 6));
    // Unlike the curve's in-knob above, the incoming side gets the same value here and not its
    // mirror.
    EXPECT_EQ(sp.tangentsIn[2], QPointF(5, 6)) << "both sides of the subpath anchor";
    // Handles from 700 move the anchors themselves. Anchor 1 goes left of the old box, which began
    // at 0, so the box has to grow to -30.
    const Annotation moved = HandleStep::applyHandle(s, 700 + 1, {-30, 50}, 1);
    EXPECT_EQ(moved.vectorSubpaths[0].anchors[1], QPointF(-30, 50));
    EXPECT_EQ(moved.start.x(), -30) << "the box follows the anchors";
}

// A box handle of the text being typed in place resizes the editor, in view units, and neither
// commits the text nor touches the document.
TEST(HandleStep, EditorHandleDragResizesTheOpenEditor) {
    Annotation draft = shape(Tool::text, {100, 100}, {100, 100});
    draft.text = "Typing";
    draft.fontSize = 20;
    draft.textWrapWidth = 0;
    const QRectF r = AnnotationGeometry::annotationBounds(draft);
    // Content scale 2: the editor's sizes are twice the document's.
    const auto edge = HandleStep::dragEditHandle(draft, 7, {r.left() + 150, r.center().y()}, 2);
    ASSERT_TRUE(edge);
    EXPECT_TRUE(edge->wrapOnly);
    // The edge is 150 document points from the left, which is 300 in the editor at content scale
    // 2.
    EXPECT_NEAR(edge->wrapWidth, 300, 1e-9);
    EXPECT_EQ(edge->anchor, draft.start);
    // Three times the diagonal scales the font from 20 to 60 in the document, which the editor
    // shows as 120.
    const QPointF far = r.topLeft() + (r.bottomRight() - r.topLeft()) * 3;
    const auto corner = HandleStep::dragEditHandle(draft, 3, far, 2);
    ASSERT_TRUE(corner);
    EXPECT_FALSE(corner->wrapOnly);
    EXPECT_NEAR(corner->fontSize, 2 * 60, 1e-6);
    const auto capped =
        HandleStep::dragEditHandle(draft, 3, r.topLeft() + (far - r.topLeft()) * 40, 2);
    // The drag asks for 20 x 120 x 2 = 4800. The cap applies to the editor's size, so it matches
    // the document's cap of 1000 / content scale.
    EXPECT_EQ(capped->fontSize, 1000) << "the editor's font stops at 1000";

    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    std::vector<HandleStep::EditorResize> resizes;
    int commits = 0;
    doc.commitTextField = [&] { return ++commits, true; };
    // Stands in for the open editor's hit test: a point within 5 of the right edge's middle is
    // handle 7, and anywhere else there is no handle.
    pointer.editingHandleHit = [&](QPointF p, double) -> std::optional<int> {
        return std::hypot(p.x() - r.right(), p.y() - r.center().y()) < 5 ? std::optional(7)
                                                                         : std::nullopt;
    };
    // The document holds no annotation while the text is being typed, so the controller gets the
    // text's geometry from this draft.
    pointer.editingDraft = [&] { return std::optional(draft); };
    pointer.resizeEditor = [&](const HandleStep::EditorResize &e) { resizes.push_back(e); };
    PointerEvent e;
    e.doc = e.view = {r.right(), r.center().y()};
    pointer.mouseDown(e);
    EXPECT_EQ(pointer.editHandleIndex(), 7);
    EXPECT_EQ(commits, 0) << "the press on the editor's handle keeps the text open";
    e.doc = e.view = {r.left() + 90, r.center().y()};
    pointer.mouseDragged(e);
    ASSERT_EQ(resizes.size(), 1u);
    // The wrap width is converted with the document's own content scale here, not with the 2
    // passed by hand above.
    EXPECT_NEAR(resizes[0].wrapWidth, 90 * doc.layout().contentScale, 1e-9);
    pointer.mouseUp(e);
    EXPECT_FALSE(pointer.editHandleIndex());
    EXPECT_TRUE(doc.annotations().empty());
    // Away from the handles the press commits the text as before.
    e.doc = e.view = {10, 10};
    // The hit test finds no handle at (10, 10), so this press takes the ordinary path, which
    // commits the text once.
    pointer.mouseDown(e);
    EXPECT_EQ(commits, 1);
}
