/*
 * Runs the style setters on a widgetless StyleCanvas and compares the stored annotations with
 * values worked out by hand. Each test loads annotations and the selected indices with set(),
 * calls a setter through canvas.styles, then reads the result back from the document with at().
 * Some tests also look at the undo stack, where one call on several annotations must leave a
 * single entry, or at the live update counter.
 */
#include "canvas/setters/TransformSetters.h"
#include "StyleTestSupport.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/setters/LineSetters.h"
#include "canvas/setters/ShapeSetters.h"
#include "canvas/setters/StrokeSetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// A pencil stroke (a point list, so a rotation turns it in place) with keyframes.
Annotation keyed(std::initializer_list<double> rotations) {
    // Only the keyframes receive the given rotations; the annotation's own rotation is left as
    // anno() made it.
    Annotation a = anno(Tool::pencil);
    a.points = {{10, 10}, {30, 20}, {60, 40}};
    for (double r : rotations) {
        AnimKeyframe k;
        k.rotation = r;
        // The same opacity in every keyframe makes it a static field, which the opacity test
        // relies on.
        k.opacity = 0.7;
        a.animKeys.push_back(k);
    }
    return a;
}

TEST(KeyframePropagation, OnlyStaticFieldsFollowTheNewValue) {
    StyleCanvas canvas;
    canvas.set({keyed({0.5, 0.50005, 0.5}), keyed({0.5, 0.6}), keyed({})}, {0, 1, 2});

    TransformSetters::setShapeRotation(canvas.styles, 1.25);

    for (const AnimKeyframe &k : canvas.at(0).animKeys)
        EXPECT_EQ(k.rotation, 1.25);
    EXPECT_EQ(canvas.at(1).animKeys[0].rotation, 0.5);
    EXPECT_EQ(canvas.at(1).animKeys[1].rotation, 0.6);
    EXPECT_EQ(canvas.at(2).rotation, 1.25) << "without keyframes the value is stored alone";
    // Three annotations changed in one call, so a single undo has to bring all of them back.
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
}

// Both keyframes hold 0.7, so the field is static and the new 0.25 must replace it in them as well
// as in the annotation. Blur stands in for the tools that are not strokes.
TEST(KeyframePropagation, OpacityReachesTheKeyframesOfEveryTool) {
    StyleCanvas canvas;
    Annotation blur = keyed({0, 0});
    blur.tool = Tool::blur;
    canvas.set({blur}, {0});
    StrokeSetters::setOpacity(canvas.styles, 0.25);
    EXPECT_EQ(canvas.at(0).opacity, 0.25);
    EXPECT_EQ(canvas.at(0).animKeys[1].opacity, 0.25);
}

TEST(RigidRotation, TwoRectsSideBySideEndUpOneAboveTheOther) {
    StyleCanvas canvas;
    canvas.set({anno(Tool::rect, {0, 0}, {40, 20}), anno(Tool::rect, {60, 0}, {100, 20})}, {0, 1});

    // The angle is in degrees here, while setShapeRotation takes radians. With y pointing down, 90
    // degrees maps an offset (dx, dy) to (-dy, dx), so the left centre's offset (-30, 0) becomes
    // (0, -30).
    TransformSetters::rotateSelectionRigid(canvas.styles, 90);

    const QPointF left = AnnotationGeometry::annotationBounds(canvas.at(0)).center();
    const QPointF right = AnnotationGeometry::annotationBounds(canvas.at(1)).center();
    // About the union's centre (50, 10): (20, 10) goes to (50, -20), (80, 10) to (50, 40).
    EXPECT_NEAR(left.x(), 50, 1e-6);
    EXPECT_NEAR(left.y(), -20, 1e-6);
    EXPECT_NEAR(right.x(), 50, 1e-6);
    EXPECT_NEAR(right.y(), 40, 1e-6);
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
}

// Index 7 names no annotation in a document of two: it is ignored next to valid indices, and alone
// it amounts to an empty selection. Neither call may leave an undo entry, or the user would have
// to undo a step that changed nothing.
TEST(RigidRotation, ATinyAngleOrAnEmptySelectionChangesNothing) {
    StyleCanvas canvas;
    canvas.set({anno(Tool::rect), anno(Tool::ellipse)}, {0, 1, 7});
    // A copy, since the document's own list is what the setter would change.
    const auto before = canvas.doc.annotations();
    TransformSetters::rotateSelectionRigid(canvas.styles, 0.00005);
    EXPECT_EQ(canvas.doc.annotations(), before);
    EXPECT_TRUE(canvas.doc.undoStack.empty());
    canvas.doc.setSelection({7});
    TransformSetters::rotateSelectionRigid(canvas.styles, 45);
    EXPECT_EQ(canvas.doc.annotations(), before);
    EXPECT_TRUE(canvas.doc.undoStack.empty());
}

// The value is absolute for the first annotation, and the others turn by the difference: 0.25 +
// pi/2 less the present 0.25 is a quarter turn. The second rect therefore lands at (50, 40), as in
// the 90 degree test, which also shows that the first one's tilt does not shift the union's centre
// (50, 10).
TEST(RigidRotation, TheRotationSetterTurnsSeveralAsOneBody) {
    StyleCanvas canvas;
    Annotation first = anno(Tool::rect, {0, 0}, {40, 20});
    first.rotation = 0.25;
    canvas.set({first, anno(Tool::rect, {60, 0}, {100, 20})}, {0, 1});

    TransformSetters::setShapeRotation(canvas.styles, 0.25 + std::numbers::pi / 2);

    EXPECT_NEAR(canvas.at(0).rotation, 0.25 + std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(AnnotationGeometry::annotationBounds(canvas.at(1)).center().x(), 50, 1e-6);
    EXPECT_NEAR(AnnotationGeometry::annotationBounds(canvas.at(1)).center().y(), 40, 1e-6);
}

// The lens is 40 x 30 and touches the right edge, so nothing fits beyond it. The monitor is twice
// its size, 80 x 60, ends at x = 336, 24 short of the lens, and shares its vertical centre 150.
// The lens outline is copied to the monitor's, and a connector width of 0 becomes 3 so that the
// connector shows.
TEST(MagnifierScope, ANewMonitorGoesLeftOfALensAtTheRightEdge) {
    StyleCanvas canvas; // a 400 x 300 capture
    Annotation lens = anno(Tool::magnifier, {360, 135}, {400, 165});
    lens.outlineWidth = 2;
    lens.outlineColor = Color::rgba(0, 0, 1);
    lens.lineWidth = 0;
    canvas.set({lens}, {0});

    ShapeSetters::setMagnifierScope(canvas.styles, true);

    const Annotation &m = canvas.at(0);
    EXPECT_TRUE(m.magScope);
    EXPECT_EQ(QRectF(m.magMonitorStart, m.magMonitorEnd), QRectF(256, 120, 80, 60));
    EXPECT_EQ(m.outline2Width, 2);
    EXPECT_EQ(m.outline2Color, Color::rgba(0, 0, 1));
    EXPECT_EQ(m.lineWidth, 3);
}

// Area and centre of the monitor are kept while its shape changes: 40 x 40 is 1600, which at 2:1
// gives about 56.57 x 28.28 around (120, 120).
TEST(MagnifierScope, AnExistingMonitorTakesTheLensProportions) {
    StyleCanvas canvas;
    Annotation lens = anno(Tool::magnifier, {0, 0}, {40, 20}); // 2:1
    lens.magMonitorStart = {100, 100};
    lens.magMonitorEnd = {140, 140}; // 40 x 40
    canvas.set({lens}, {0});
    ShapeSetters::setMagnifierScope(canvas.styles, true);
    const QRectF monitor(canvas.at(0).magMonitorStart, canvas.at(0).magMonitorEnd);
    EXPECT_NEAR(monitor.width() * monitor.height(), 1600, 1e-6);
    EXPECT_NEAR(monitor.width() / monitor.height(), 2, 1e-9);
    EXPECT_NEAR(monitor.center().x(), 120, 1e-9);
    EXPECT_NEAR(monitor.center().y(), 120, 1e-9);
}

// The cap is the monitor's shorter side, 18, so 40 is cut for the magnifier but stored whole for
// the arrow. The live update tells the inspector that a stored value differs from the one asked
// for; 10 fits both, so the counter stays at 1.
TEST(WidthEnd, AMonitorCapsTheConnectorAndTheInspectorIsTold) {
    StyleCanvas canvas;
    Annotation scoped = anno(Tool::magnifier, {0, 0}, {20, 20});
    scoped.magScope = true;
    scoped.magMonitorStart = {100, 100};
    scoped.magMonitorEnd = {130, 118}; // 30 x 18
    canvas.set({scoped, anno(Tool::arrow)}, {0, 1});

    LineSetters::setWidthEnd(canvas.styles, 40);

    EXPECT_EQ(canvas.at(0).widthEnd, 18);
    EXPECT_EQ(canvas.at(1).widthEnd, 40);
    EXPECT_EQ(canvas.liveUpdates, 1);
    LineSetters::setWidthEnd(canvas.styles, 10);
    EXPECT_EQ(canvas.liveUpdates, 1) << "nothing capped";
}

TEST(LineKind, LeaderAndCurveConvertWithoutLosingPoints) {
    StyleCanvas canvas;
    Annotation curve = anno(Tool::curve, {0, 0}, {100, 0});
    // A curve lists only its inner points, whereas a leader's list includes both ends, so the
    // conversion has to add start and end around (50, 30).
    curve.points = {{50, 30}};
    canvas.set({curve}, {0});
    LineSetters::setSelectedLineKind(canvas.styles, Tool::leader);
    EXPECT_EQ(canvas.at(0).tool, Tool::leader);
    EXPECT_EQ(canvas.at(0).points, (std::vector<QPointF>{{0, 0}, {50, 30}, {100, 0}}));
    // A straight line has no use for the list, so it is emptied and the ends live on in start and
    // end alone.
    LineSetters::setSelectedLineKind(canvas.styles, Tool::line);
    EXPECT_EQ(canvas.at(0).tool, Tool::line);
    EXPECT_TRUE(canvas.at(0).points.empty());
    EXPECT_EQ(canvas.at(0).start, QPointF(0, 0));
    EXPECT_EQ(canvas.at(0).end, QPointF(100, 0));
}

TEST(Flip, TwiceRestoresTheAnnotation) {
    StyleCanvas canvas;
    canvas.set({anno(Tool::rect)}, {0});
    // A copy is needed because at() returns a reference into the document, which would compare
    // equal to itself.
    const Annotation before = canvas.at(0);
    // False selects the vertical flip, which toggles flipV; the second call must restore the whole
    // annotation, not just the flag.
    TransformSetters::flipSelection(canvas.styles, false);
    EXPECT_TRUE(canvas.at(0).flipV);
    EXPECT_FALSE(canvas.at(0).flipH);
    TransformSetters::flipSelection(canvas.styles, false);
    EXPECT_EQ(canvas.at(0), before);
}

} // namespace
