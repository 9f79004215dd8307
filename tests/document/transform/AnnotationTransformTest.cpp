/*
 * Pins down what moving, rotating, scaling and cropping do to each kind of geometry an annotation
 * carries. A test fills in the fields it cares about, runs one transform and compares them with
 * values worked out by hand. Offset, shift, rotation and scaling return a new annotation, so one
 * input can feed several calls, while the box resync edits its argument in place. Two distinctions
 * run through the cases: positions move but tangents do not, and certain values, such as a tail
 * base at (0, 0), mean "not set" and must survive unchanged.
 */
#include "document/transform/AnnotationTransform.h"

#include "document/Annotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pictavo;
using T = AnnotationTransform;

namespace {

// The offset, crop and marker tests count from these default corners where they pass none: start
// (10, 20) moved by (5, -3) is (15, 17).
Annotation make(Tool tool, QPointF start = {10, 20}, QPointF end = {50, 40}) {
    return Annotation(tool, start, end, Color::rgba(1, 0, 0));
}

// The time t is what nearestKeyIndex compares; cx and cy are a position, which offset moves only
// on request.
AnimKeyframe key(double t, double cx, double cy) {
    AnimKeyframe k;
    k.t = t;
    k.cx = cx;
    k.cy = cy;
    return k;
}

// Rotation goes through the sine and cosine of pi / 2, which is not exact in a double, so exact
// comparison would fail on rounding alone. A failure is reported inside this helper, hence the
// label that tells the caller's checks apart.
void expectNear(QPointF actual, QPointF expected, const char *what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

} // namespace

TEST(AnnotationTransformTest, OffsetMovesPositionsAndSetTailsOnly) {
    Annotation callout = make(Tool::callout);
    callout.calloutTail = {100, 100};
    callout.calloutTailBase1 = {0, 0}; // not set
    callout.calloutTailBase2 = {30, 40};
    callout.points = {{1, 1}, {2, 2}};
    callout.animKeys = {key(0, 30, 30), key(1, 40, 40)};
    callout.lineWidth = 7;

    // The last argument decides whether keyframe centres travel too. The same callout is used
    // again below with true, where cx 30 becomes 35 and cy 40 becomes 37.
    const Annotation moved = T::offset(callout, 5, -3, false);
    EXPECT_EQ(moved.start, QPointF(15, 17));
    EXPECT_EQ(moved.end, QPointF(55, 37));
    EXPECT_EQ(moved.points, (std::vector<QPointF>{{6, -2}, {7, -1}}));
    EXPECT_EQ(moved.calloutTail, QPointF(105, 97));
    // A base at exactly (0, 0) counts as absent. Moving it to (5, -3) would turn it into a real
    // tail base.
    EXPECT_EQ(moved.calloutTailBase1, QPointF(0, 0));
    EXPECT_EQ(moved.calloutTailBase2, QPointF(35, 37));
    EXPECT_EQ(moved.animKeys, callout.animKeys); // keyframes stay without includeKeys
    EXPECT_EQ(moved.lineWidth, 7);

    const Annotation withKeys = T::offset(callout, 5, -3, true);
    EXPECT_EQ(withKeys.animKeys[0].cx, 35);
    EXPECT_EQ(withKeys.animKeys[1].cy, 37);

    // An arrow's tail fields are not its own: they stay.
    Annotation arrow = make(Tool::arrow);
    arrow.calloutTail = {100, 100};
    EXPECT_EQ(T::offset(arrow, 5, -3, false).calloutTail, QPointF(100, 100));

    // A magnifier's separate source region follows only while the scope is on.
    Annotation mag = make(Tool::magnifier);
    mag.magMonitorStart = {1, 1};
    mag.magMonitorEnd = {9, 9};
    EXPECT_EQ(T::offset(mag, 5, 5, false).magMonitorStart, QPointF(1, 1));
    mag.magScope = true;
    EXPECT_EQ(T::offset(mag, 5, 5, false).magMonitorEnd, QPointF(14, 14));
}

// Tangents are vectors relative to their anchor, so a move must leave them alone and a scale must
// multiply them without adding the offset.
TEST(AnnotationTransformTest, VectorPathsKeepTheirCurveShape) {
    Annotation pen = make(Tool::pen);
    VectorSubpath sp;
    sp.anchors = {{0, 0}, {10, 0}};
    sp.tangents = {{3, 1}, {0, 4}};
    sp.tangentsIn = {{-1, 0}, {2, 2}};
    sp.closed = false;
    pen.vectorSubpaths = {sp};
    pen.shapeAnchors = {{5, 5}};
    pen.shapeTangents = {{1, 2}};
    pen.curveTangents = {{2, 0}};

    const Annotation moved = T::offset(pen, 7, 8, false);
    EXPECT_EQ(moved.vectorSubpaths[0].anchors, (std::vector<QPointF>{{7, 8}, {17, 8}}));
    EXPECT_EQ(moved.vectorSubpaths[0].tangents, sp.tangents);
    EXPECT_EQ(moved.vectorSubpaths[0].tangentsIn, sp.tangentsIn);
    EXPECT_FALSE(moved.vectorSubpaths[0].closed);
    EXPECT_EQ(moved.shapeAnchors[0], QPointF(12, 13));
    EXPECT_EQ(moved.shapeTangents, pen.shapeTangents);

    // Positions become p * 2 + (1, 1), so anchor (10, 0) lands on (21, 1), whereas tangent (3, 1)
    // becomes (6, 2) with no offset.
    const Annotation scaled = T::scaleAnnotation(pen, 2, {1, 1});
    EXPECT_EQ(scaled.vectorSubpaths[0].anchors, (std::vector<QPointF>{{1, 1}, {21, 1}}));
    EXPECT_EQ(scaled.vectorSubpaths[0].tangents, (std::vector<QPointF>{{6, 2}, {0, 8}}));
    EXPECT_EQ(scaled.vectorSubpaths[0].tangentsIn, (std::vector<QPointF>{{-2, 0}, {4, 4}}));
    EXPECT_EQ(scaled.shapeAnchors[0], QPointF(11, 11));
    EXPECT_EQ(scaled.shapeTangents[0], QPointF(2, 4));
    EXPECT_EQ(scaled.curveTangents[0], QPointF(4, 0));
}

// Unlike offset, which leaves an arrow's tail where it is, the shift moves a set tail whatever the
// tool: (100, 100) goes to (90, 80). An unset base still stays at (0, 0), and shape anchors and
// keyframes are left untouched.
TEST(AnnotationTransformTest, CropShiftMovesTailsOfEveryToolButNotAnchors) {
    Annotation arrow = make(Tool::arrow);
    arrow.calloutTail = {100, 100};
    arrow.calloutTailBase1 = {0, 0};
    arrow.shapeAnchors = {{5, 5}};
    arrow.animKeys = {key(0, 30, 30)};
    const Annotation shifted = T::shiftAnnotation(arrow, {-10, -20});
    EXPECT_EQ(shifted.start, QPointF(0, 0));
    EXPECT_EQ(shifted.calloutTail, QPointF(90, 80));
    EXPECT_EQ(shifted.calloutTailBase1, QPointF(0, 0));
    EXPECT_EQ(shifted.shapeAnchors, arrow.shapeAnchors);
    EXPECT_EQ(shifted.animKeys, arrow.animKeys);
}

TEST(AnnotationTransformTest, RigidRotation) {
    const double quarter = std::numbers::pi / 2;
    // Below the threshold nothing changes.
    const Annotation rect = make(Tool::rect, {10, 10}, {30, 20});
    // The pivot is far off so that even this tiny angle would move the centre by about 0.003 if it
    // were applied. The exact comparison therefore proves an early return.
    EXPECT_EQ(T::rigidRotated(rect, {500, 500}, 0.000005), rect);

    // A rectangle about a far pivot: the box centre travels to its rotated place and keeps its
    // size; the angle goes into rotation.
    const Annotation r = T::rigidRotated(rect, {100, 0}, quarter);
    // Centre (20, 15) rotated about (100, 0) by +90 degrees: (100 - 15, 0 - 80).
    expectNear((r.start + r.end) / 2, {85, -80}, "centre");
    // Start and end describe the unrotated box. Turning the two corners themselves would give
    // (-10, 20) here.
    expectNear(r.end - r.start, {20, 10}, "size");
    EXPECT_DOUBLE_EQ(r.rotation, quarter);

    // A pencil rotates its points and keeps its rotation.
    Annotation pencil = make(Tool::pencil, {0, 0}, {10, 0});
    pencil.points = {{0, 0}, {10, 0}};
    const Annotation p = T::rigidRotated(pencil, {0, 0}, quarter);
    // With y pointing down, a positive quarter turn takes (x, y) to (-y, x), so (10, 0) goes to
    // (0, 10).
    expectNear(p.points[1], {0, 10}, "pencil point");
    EXPECT_EQ(p.rotation, 0);

    // A blur region only moves its box.
    const Annotation blur = T::rigidRotated(make(Tool::blur, {0, 0}, {10, 10}), {0, 0}, quarter);
    expectNear((blur.start + blur.end) / 2, {-5, 5}, "blur centre");
    EXPECT_EQ(blur.rotation, 0);
}

TEST(AnnotationTransformTest, ScaleLeavesMarkerValues) {
    Annotation counter = make(Tool::counter, {10, 10}, {20, 20});
    counter.lineWidth = 2;
    counter.fontSize = 10;
    counter.textWrapWidth = 0;
    counter.widthEnd = 0;
    counter.textBoxPadX = -1;
    counter.textBoxPadY = 0;
    counter.cornerRadii = {1, 2, 3};
    counter.counterScale = 1.5;
    counter.calloutTailBase2 = {0, 0};

    // Positions become p * 2 + (5, 0), while lengths such as line width and font size are only
    // doubled.
    const Annotation s = T::scaleAnnotation(counter, 2, {5, 0});
    EXPECT_EQ(s.start, QPointF(25, 20));
    EXPECT_EQ(s.end, QPointF(45, 40));
    EXPECT_EQ(s.lineWidth, 4);
    EXPECT_EQ(s.fontSize, 20);
    EXPECT_EQ(s.textWrapWidth, 0);
    EXPECT_EQ(s.widthEnd, 0);
    // A negative padding is a marker, not a length. Scaled blindly it would become -2.
    EXPECT_EQ(s.textBoxPadX, -1);
    EXPECT_EQ(s.textBoxPadY, 0);
    // Three radii come back unscaled; the list of four further down is scaled entry by entry.
    EXPECT_EQ(s.cornerRadii, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(s.counterScale, 3);
    EXPECT_EQ(s.calloutTailBase2, QPointF(0, 0));
    EXPECT_EQ(s.calloutTail, QPointF(5, 0)); // set or not, the tip itself is mapped

    Annotation text = make(Tool::text);
    text.textWrapWidth = 100;
    text.widthEnd = 3;
    text.textBoxPadX = 4;
    text.cornerRadii = {1, -1, 0, 2};
    text.counterScale = 1.5;
    const Annotation t = T::scaleAnnotation(text, 0.5, {0, 0});
    EXPECT_EQ(t.textWrapWidth, 50);
    EXPECT_EQ(t.widthEnd, 1.5);
    EXPECT_EQ(t.textBoxPadX, 2);
    // Halved one by one, except that -1 is a marker and keeps its value.
    EXPECT_EQ(t.cornerRadii, (std::vector<double>{0.5, -1, 0, 1}));
    EXPECT_EQ(t.counterScale, 1.5); // only counters scale their badge
    EXPECT_EQ(t.animKeys, text.animKeys);
}

TEST(AnnotationTransformTest, ResyncBoxFromAnchors) {
    Annotation shape = make(Tool::polygon, {0, 0}, {1, 1});
    shape.shapeAnchors = {{5, 9}, {-3, 4}, {8, -2}};
    T::resyncShapeBBox(shape);
    // Each side is the extreme over all anchors, so a corner can combine two of them: -3 comes
    // from the second anchor and -2 from the third.
    EXPECT_EQ(shape.start, QPointF(-3, -2));
    EXPECT_EQ(shape.end, QPointF(8, 9));

    // Subpaths win over shape anchors when there are any.
    VectorSubpath a, b;
    a.anchors = {{1, 1}};
    b.anchors = {{4, 6}};
    shape.vectorSubpaths = {a, b};
    // The box spans both subpaths together, and the shape anchors still present no longer count.
    T::resyncShapeBBox(shape);
    EXPECT_EQ(shape.start, QPointF(1, 1));
    EXPECT_EQ(shape.end, QPointF(4, 6));

    Annotation bare = make(Tool::rect, {2, 2}, {3, 3});
    // With no anchors at all there is nothing to measure, so the existing box must stay.
    T::resyncShapeBBox(bare);
    EXPECT_EQ(bare.start, QPointF(2, 2));
}

TEST(AnnotationTransformTest, NearestKeyIndexUsesKeyTimes) {
    const std::vector<AnimKeyframe> keys = {key(0, 0, 0), key(1, 0, 0), key(2, 0, 0)};
    EXPECT_EQ(T::nearestKeyIndex(keys, 1.25, 0.5), 1u);
    // The tolerance is exclusive: 1.5 lies exactly 0.5 from the keys at 1 and 2, and neither is
    // returned.
    EXPECT_FALSE(T::nearestKeyIndex(keys, 1.5, 0.5).has_value());
    EXPECT_FALSE(T::nearestKeyIndex({}, 0, 1).has_value());
}
