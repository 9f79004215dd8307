/*
 * Builds small unframed documents, asks HitTester what lies under a point and compares the answer
 * with an expected index or with nothing. Point, group and handle queries go through a HitTester
 * bound to a document and a SilhouetteCache, so a test can change the document and ask the same
 * tester again. Handle and knob lists are static and need just an annotation. Expected indices are
 * positions in the annotation list, where a later entry lies in front. Many distances sit just
 * inside and just outside a reach, so a changed constant fails on one side.
 */
#include "canvas/interaction/HitTesting.h"

#include "InteractionTestSupport.h"
#include "canvas/geometry/AnnotationGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

namespace {

// Works on a copy, so the shared annotations in the case table stay unlocked for the other cases.
Annotation locked(Annotation a) {
    a.locked = true;
    return a;
}

// The points must not be empty, and their first and last are read before the list is moved away.
Annotation pencil(std::vector<QPointF> pts) {
    Annotation a = shape(Tool::pencil, pts.front(), pts.back());
    a.points = std::move(pts);
    a.lineWidth = 2;
    return a;
}

Annotation counter(QPointF at, double scale) {
    Annotation a = shape(Tool::counter, at, at);
    a.counterScale = scale;
    return a;
}

Annotation arrow(QPointF a, QPointF b) {
    Annotation x = shape(Tool::arrow, a, b);
    x.lineWidth = 4;
    return x;
}

} // namespace

TEST(HitTesting, TopMostAnnotationUnderAPoint) {
    struct Case {
        const char *name;
        std::vector<Annotation> annotations;
        Tool tool;
        QPointF point;
        // Empty means that nothing is hit, which is different from index 0.
        std::optional<std::size_t> expected;
    };
    // The two squares overlap from 50 to 110 on both axes, so (60, 60) lies in both and only
    // order, lock and tool decide.
    const Annotation back = shape(Tool::rect, {10, 10}, {110, 110});
    const Annotation front = shape(Tool::rect, {50, 50}, {150, 150});
    // The stroke is level at y = 100, so a point's height difference is its distance: 106.9 is 6.9
    // away and hits, 107 is exactly 7 away and misses.
    const std::vector<QPointF> stroke{{100, 100}, {200, 100}};
    // The box margin cases rely on the default line width of shape(): half the width plus 4 must
    // fall between 5.4 and 5.6, as it does for a width of 3, which gives 5.5.
    const Case cases[] = {
        {"the later annotation wins", {back, front}, Tool::rect, {60, 60}, 1},
        {"a locked later one is skipped by a drawing tool",
         {back, locked(front)},
         Tool::rect,
         {60, 60},
         0},
        {"the select tool still hits a locked one",
         {back, locked(front)},
         Tool::select,
         {60, 60},
         1},
        {"a locked one alone is passed over", {locked(back)}, Tool::arrow, {60, 60}, std::nullopt},
        {"an unfilled ellipse is hit in its box corner",
         {shape(Tool::ellipse, {10, 10}, {110, 60})},
         Tool::select,
         {12, 12},
         0},
        {"a box shape's margin covers half the line plus 4",
         {shape(Tool::rect, {10, 10}, {110, 60})},
         Tool::select,
         {110 + 5.4, 30},
         0},
        {"and not beyond it",
         {shape(Tool::rect, {10, 10}, {110, 60})},
         Tool::select,
         {110 + 5.6, 30},
         std::nullopt},
        {"pencil reach just under 7", {pencil(stroke)}, Tool::select, {150, 106.9}, 0},
        {"pencil reach stops at 7", {pencil(stroke)}, Tool::select, {150, 107}, std::nullopt},
        {"a pencil dot of one point is never hit",
         {pencil({{50, 50}})},
         Tool::select,
         {50, 50},
         std::nullopt},
        {"counter reach at scale 0.1 is 5.8",
         {counter({100, 100}, 0.1)},
         Tool::select,
         {105.8, 100},
         0},
        {"counter reach ends past 5.8",
         {counter({100, 100}, 0.1)},
         Tool::select,
         {105.9, 100},
         std::nullopt},
        {"an arrow is hit beside its body",
         {arrow({20, 200}, {300, 200})},
         Tool::select,
         {150, 207},
         0},
        {"but not far from it",
         {arrow({20, 200}, {300, 200})},
         Tool::select,
         {150, 215},
         std::nullopt},
    };
    // Each case gets its own document and cache, so no outline is carried over from the case
    // before.
    for (const Case &c : cases) {
        CanvasDocument doc = bareDocument();
        doc.setAnnotations(c.annotations);
        SilhouetteCache cache;
        HitTester h(doc, cache);
        h.tool = c.tool;
        EXPECT_EQ(h.hitIndex(c.point, false), c.expected) << c.name;
    }
}

TEST(HitTesting, VideoWindowsAndClips) {
    CanvasDocument doc = bareDocument();
    Annotation a = shape(Tool::rect, {10, 10}, {100, 100});
    a.animTIn = 0;
    a.animTOut = 2;
    Annotation clip = shape(Tool::object, {10, 10}, {100, 100});
    // The clip covers the rect exactly and comes later in the list, so skipping clips must uncover
    // index 0.
    clip.videoSrcIn = 0;
    clip.videoObjectPath = "/tmp/clip.mov";
    doc.setAnnotations({a, clip});
    SilhouetteCache cache;
    HitTester h(doc, cache);
    EXPECT_EQ(h.hitIndex({50, 50}, false), 1u);
    EXPECT_EQ(h.hitIndex({50, 50}, true), 0u) << "clips are skipped when asked";
    std::vector<Annotation> list = doc.annotations();
    // With the clip gone, a hit at index 0 can only come from the rect and its own time window.
    list.pop_back();
    doc.setAnnotations(list);
    doc.videoTime = 2.0;
    EXPECT_EQ(h.hitIndex({50, 50}, false), 0u) << "still visible at its out time";
    // The in time is two millionths past the current time of 2.0, so any tolerance in the
    // comparison has to be smaller than that.
    list[0].animTIn = 2.000002;
    list[0].animTOut = -1;
    doc.setAnnotations(list);
    EXPECT_EQ(h.hitIndex({50, 50}, false), std::nullopt) << "not yet in";
}

TEST(HitTesting, HandleListsByTool) {
    Annotation callout = shape(Tool::callout, {10, 10}, {110, 70});
    callout.calloutTail = {60, 40}; // inside the plate
    EXPECT_EQ(HitTester::handles(callout).size(), 5u);
    // The tail now ends 70 points below the plate's bottom edge, which adds two handles to the
    // list.
    callout.calloutTail = {60, 140};
    EXPECT_EQ(HitTester::handles(callout).size(), 7u);

    Annotation turned = shape(Tool::rect, {0, 0}, {100, 50});
    // The arc cosine of -1 is pi, so this is a quarter turn in radians.
    turned.rotation = std::acos(-1) / 2;
    const auto hs = HitTester::handles(turned);
    ASSERT_EQ(hs.size(), 8u);
    // Index 0 stays the local top-left corner, turned a quarter about the centre (50, 25).
    EXPECT_NEAR(hs[0].x(), 75, 1e-9);
    // The corner lies (-50, -25) from the centre; a quarter turn makes that (25, -50), and adding
    // (50, 25) gives (75, -25).
    EXPECT_NEAR(hs[0].y(), -25, 1e-9);
    const QRectF box = HitTester::worldAABB(turned);
    // Handles can lie right on the box's edge, so the box is widened a little to absorb rounding.
    for (const QPointF &p : hs)
        EXPECT_TRUE(box.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p));
    EXPECT_NEAR(box.width(), 50, 1e-9);
    EXPECT_NEAR(box.height(), 100, 1e-9);
}

TEST(HitTesting, GroupBoxAndGroupExpansion) {
    CanvasDocument doc = bareDocument();
    Annotation a = shape(Tool::rect, {10, 10}, {50, 50});
    Annotation b = shape(Tool::rect, {100, 80}, {140, 120});
    Annotation c = shape(Tool::rect, {200, 10}, {220, 30});
    a.groupID = 3;
    c.groupID = 3;
    doc.setAnnotations({a, b, c});
    SilhouetteCache cache;
    HitTester h(doc, cache);
    // Index 2 comes in through group 3 alone; index 1 lies between them in the list but has no
    // such group and stays out.
    EXPECT_EQ(h.expandToGroups({0}), (std::set<std::int64_t>{0, 2}));
    EXPECT_EQ(h.expandToGroups({1}), (std::set<std::int64_t>{1}));

    // Index 9 is past the list and adds nothing. The box is also not widened to groups: c shares
    // a's group but is not selected, so the right edge stays at 140 and not 220.
    doc.setSelection({0, 1, 9});
    ASSERT_TRUE(h.groupResizeRect());
    EXPECT_EQ(*h.groupResizeRect(), QRectF(QPointF(10, 10), QPointF(140, 120)));
    doc.setSelection({1, 9});
    EXPECT_FALSE(h.groupResizeRect()) << "one valid member is no group";
    std::vector<Annotation> list = doc.annotations();
    list[1].locked = true;
    doc.setAnnotations(list);
    doc.setSelection({0, 1});
    EXPECT_FALSE(h.groupResizeRect()) << "a locked member gives no group box";
}

TEST(HitTesting, HandleReachIsConstantOnScreen) {
    CanvasDocument doc = bareDocument();
    // An ellipse: a rect's corner-radius knobs would be tested before its base handles.
    doc.setAnnotations({shape(Tool::ellipse, {100, 100}, {200, 160})});
    SilhouetteCache cache;
    HitTester h(doc, cache);
    // Handle 3 is the bottom-right corner; reach 8 screen points.
    struct Case {
        double scale;
        double offset;
        std::optional<int> expected;
    } cases[] = {
        {1, 7.9, 3}, {1, 8.1, std::nullopt}, {4, 1.9, 3}, {4, 2.1, std::nullopt}, {0.05, 150, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(h.handleHit(0, QPointF(200 + c.offset, 160), c.scale), c.expected)
            << "scale " << c.scale << " offset " << c.offset;
    // The rotation knob sits 26 screen points above the top edge's middle.
    EXPECT_EQ(h.handleHit(0, QPointF(150, 100 - 26 / 2.0), 2), HitTester::rotationKnob);
}

TEST(HitTesting, SilhouetteCacheIsBoundedAndSkipsJumps) {
    SilhouetteCache cache;
    for (int i = 0; i < 300; ++i)
        cache.shape(arrow({0, double(i)}, {100, double(i)}), nullptr, std::nullopt);
    // The bound leaves room for one entry above the limit.
    EXPECT_LE(cache.size(), SilhouetteCache::limit + 1);
    // These end points match none of the arrows above, so an unchanged size cannot come from
    // finding a stored entry.
    Annotation jump = arrow({0, 0}, {50, 50});
    jump.lineJump = true;
    const std::size_t before = cache.size();
    cache.shape(jump, nullptr, std::nullopt);
    EXPECT_EQ(cache.size(), before);
}

TEST(HitTesting, KnobListsAndTheirNumbers) {
    const auto indices = [](const std::vector<HitTester::Knob> &knobs) {
        std::vector<int> out;
        for (const auto &k : knobs)
            out.push_back(k.index);
        return out;
    };
    Annotation curve = shape(Tool::curve, {0, 0}, {100, 0});
    // Three points make the curve: start, middle and end. Point i has its out-knob at 300 + 2i and
    // its in-knob one higher; the start has no in-knob and the end no out-knob, so 301 and 304 are
    // absent.
    curve.points = {{50, 40}};
    EXPECT_EQ(indices(HitTester::curveDirectionHandleList(curve)),
              (std::vector<int>{300, 302, 303, 305}));
    curve.curveTangents = {{10, 0}, {20, 0}, {10, 5}};
    const auto knobs = HitTester::curveDirectionHandleList(curve);
    EXPECT_EQ(knobs[1].knob, QPointF(70, 40)) << "out-knob of the middle point";
    EXPECT_EQ(knobs[2].knob, QPointF(30, 40)) << "in-knob mirrors the out tangent";
    EXPECT_TRUE(HitTester::curveDirectionHandleList(shape(Tool::line, {0, 0}, {9, 9})).empty());

    Annotation star = shape(Tool::star, {0, 0}, {100, 100});
    star.shapeAnchors = {{0, 0}, {100, 0}, {50, 100}};
    // The list is shorter than the anchors, and a missing entry counts like a zero tangent. Only
    // anchor 1 has one, giving 800 + 2 and 800 + 3.
    star.shapeTangents = {{0, 0}, {10, 0}};
    EXPECT_EQ(indices(HitTester::shapeAnchorHandleList(star)), (std::vector<int>{700, 701, 702}));
    EXPECT_EQ(indices(HitTester::shapeDirectionHandleList(star)), (std::vector<int>{802, 803}))
        << "only anchors with a tangent have knobs";
    star.shapeAnchors.assign(121, QPointF(5, 5));
    EXPECT_TRUE(HitTester::shapeAnchorHandleList(star).empty()) << "more than 120 anchors";
    EXPECT_TRUE(HitTester::shapeDirectionHandleList(star).empty());

    Annotation text = shape(Tool::text, {0, 0}, {0, 0});
    text.points = {{0, 0}, {50, 20}, {100, 0}};
    EXPECT_TRUE(HitTester::textPathHandleList(text).empty()) << "a straight text has no path";
    text.textPathMode = 1;
    EXPECT_EQ(indices(HitTester::textPathHandleList(text)), (std::vector<int>{400, 401, 402}));
    // Numbered like the curve's knobs, but from 600.
    EXPECT_EQ(indices(HitTester::textPathDirectionHandleList(text)),
              (std::vector<int>{600, 602, 603, 605}));
}

TEST(HitTesting, KnobsComeBeforeBaseHandlesInPressOrder) {
    CanvasDocument doc = bareDocument();
    Annotation curve = shape(Tool::curve, {100, 100}, {200, 100});
    curve.points = {{150, 150}};
    curve.curveTangents = {{4, 0}, {20, 0}, {4, 0}};
    doc.setAnnotations({curve});
    SilhouetteCache cache;
    HitTester h(doc, cache);
    // The start's out-knob lies 4 points from the start handle: within both reaches, the knob
    // list is tested first.
    EXPECT_EQ(h.handleHit(0, {103, 100}, 1), 300);
    // This point is 7 from the start handle, within its reach of 8, but 11 from the knob at (104,
    // 100).
    EXPECT_EQ(h.handleHit(0, {93, 100}, 1), 0) << "out of the knob's reach, on the base handle";
}
