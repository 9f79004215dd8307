/*
 * Checks the geometry of single annotations without a document or a canvas: bounds by tool, pivot
 * and tilt, the rotation knob, and the mapping between local and world points. The first three
 * tests set a few fields on what make() returns and compare with numbers worked out by hand. The
 * last one sends random points out through worldPoint and back through localPoint, so it shows
 * that the two agree, not where a point lands.
 */
#include "canvas/geometry/AnnotationGeometry.h"

#include "document/Annotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace pictavo;
namespace G = AnnotationGeometry;

namespace {

Annotation make(Tool tool, QPointF s, QPointF e) {
    return Annotation(tool, s, e, Color::rgba(1, 0, 0));
}

void expectRect(const QRectF &r, double x, double y, double w, double h, const char *what) {
    EXPECT_NEAR(r.x(), x, 1e-9) << what;
    EXPECT_NEAR(r.y(), y, 1e-9) << what;
    EXPECT_NEAR(r.width(), w, 1e-9) << what;
    EXPECT_NEAR(r.height(), h, 1e-9) << what;
}

} // namespace

TEST(AnnotationGeometry, BoundsByTool) {
    Annotation counter = make(Tool::counter, {100, 100}, {100, 100});
    // Without an outline the box reaches just the radius of 14 from the centre: 86 to 114.
    counter.outlineWidth = 0;
    expectRect(G::annotationBounds(counter), 86, 86, 28, 28, "counter");
    counter.counterScale = 0.1; // counts as 0.2
    // The scale multiplies the radius: 14 x 0.2 = 2.8, hence 97.2 and a width of 5.6.
    expectRect(G::annotationBounds(counter), 97.2, 97.2, 5.6, 5.6, "small counter");

    Annotation balloon = make(Tool::counter, {100, 100}, {100, 100});
    balloon.counterShape = 2;
    const double r = 14;
    const QRectF b = G::annotationBounds(balloon);
    // The balloon is not symmetric about its centre: 15.26 to the left, 14.42 downwards.
    EXPECT_NEAR(b.left(), 100 - 1.09 * r, 1e-9);
    EXPECT_NEAR(b.bottom(), 100 + 1.03 * r, 1e-9);

    Annotation pencil = make(Tool::pencil, {5, 6}, {25, 36});
    expectRect(G::annotationBounds(pencil), 5, 6, 20, 30, "pencil without points");
    pencil.points = {{10, 10}, {30, 20}};
    // Once there are points, start and end no longer count: the points span 10 to 30 by 10 to 20,
    // and half the line width, 2, is added on each side.
    pencil.lineWidth = 4;
    expectRect(G::annotationBounds(pencil), 8, 8, 24, 14, "pencil");

    Annotation rect = make(Tool::rect, {50, 40}, {10, 20});
    expectRect(G::annotationBounds(rect), 10, 20, 40, 20, "reversed rect");

    // A drawn line covers at least its own ends and its half width.
    Annotation line = make(Tool::line, {10, 50}, {110, 50});
    line.lineWidth = 6;
    const QRectF lb = G::annotationBounds(line);
    EXPECT_LE(lb.left(), 10);
    EXPECT_GE(lb.right(), 110);
    EXPECT_LE(lb.top(), 47);
    EXPECT_GE(lb.bottom(), 53);
}

TEST(AnnotationGeometry, RotationPivotAndTiltQuad) {
    Annotation a = make(Tool::rect, {10, 20}, {50, 40});
    EXPECT_EQ(G::rotationCenter(a), QPointF(30, 30));
    // The pivot is a fraction of the bounds: 0, 0 is the top-left corner, here (10, 20).
    a.rotationPivotX = 0;
    a.rotationPivotY = 0;
    a.rotation = M_PI / 2;
    // Turning about the top-left corner: the top-right corner moves below it.
    const QPointF p = G::worldPoint({50, 20}, a);
    // The corner's offset from the pivot, (40, 0), turns to (0, 40) because y grows downwards.
    EXPECT_NEAR(p.x(), 10, 1e-9);
    EXPECT_NEAR(p.y(), 60, 1e-9);

    Annotation flat = make(Tool::rect, {0, 0}, {100, 50});
    EXPECT_FALSE(G::annotationQuad(flat));
    flat.yaw = 0.3;
    EXPECT_TRUE(G::annotationQuad(flat));
    EXPECT_TRUE(G::rotationHandle(flat, 1));

    // A shadow pads the warp by 80 points: other corners, same flat bounds.
    Annotation shadowed = flat;
    shadowed.shadowStrength = 0.02;
    EXPECT_EQ(G::annotationBounds(shadowed), G::annotationBounds(flat));
    EXPECT_NEAR(G::warpInfo(shadowed)->bbox.width() - G::warpInfo(flat)->bbox.width(), 160, 1e-9);
}

TEST(AnnotationGeometry, RotationKnobStandsOutsideTheTopEdge) {
    Annotation a = make(Tool::rect, {10, 20}, {50, 40});
    // The knob's distance shrinks as the second argument grows: 26 at 1, 13 at 2.
    const auto k = G::rotationHandle(a, 2);
    ASSERT_TRUE(k);
    EXPECT_NEAR(k->x(), 30, 1e-9);
    EXPECT_NEAR(k->y(), 20 - 13, 1e-9);
    a.rotation = M_PI; // the knob follows the annotation's own up
    EXPECT_NEAR(G::rotationHandle(a, 1)->y(), 40 + 26, 1e-9);
    for (Tool t : {Tool::select, Tool::blur, Tool::crop, Tool::pen})
        EXPECT_FALSE(G::rotationHandle(make(t, {0, 0}, {10, 10}), 1));
}

TEST(AnnotationGeometry, LocalPointUndoesWorldPointForAnyTurnFlipAndTilt) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 300; ++trial) {
        const QPointF s(u(rng) * 400, u(rng) * 300);
        Annotation a = make(trial % 3 == 0 ? Tool::ellipse : Tool::rect, s,
                            s + QPointF(5 + u(rng) * 200, 5 + u(rng) * 150));
        a.rotation = (u(rng) - 0.5) * 4 * M_PI;
        a.flipH = u(rng) < 0.5;
        a.flipV = u(rng) < 0.5;
        a.rotationPivotX = trial % 2 ? 0.5 : u(rng);
        a.rotationPivotY = trial % 2 ? 0.5 : u(rng);
        // Every fourth trial has no yaw and every fifth no pitch, so each twentieth is flat and
        // takes the path without a warp.
        a.yaw = trial % 4 ? (u(rng) - 0.5) * 1.2 : 0;
        a.pitch = trial % 5 ? (u(rng) - 0.5) * 1.2 : 0;
        a.shadowStrength = trial % 7 == 0 ? 0.5 : 0;
        // Points are also drawn from the margin that a shadow adds to the warp, where the mapping
        // must still be reversible.
        const double pad = G::warpPadding(a);
        const QRectF box = G::annotationBounds(a).adjusted(-pad, -pad, pad, pad);
        for (int k = 0; k < 8; ++k) {
            const QPointF p(box.left() + u(rng) * box.width(), box.top() + u(rng) * box.height());
            const QPointF back = G::localPoint(G::worldPoint(p, a), a);
            ASSERT_NEAR(back.x(), p.x(), 1e-9) << "trial " << trial;
            ASSERT_NEAR(back.y(), p.y(), 1e-9) << "trial " << trial;
        }
    }
}
