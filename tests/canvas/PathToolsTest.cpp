/*
 * Plays clicks against a pointer controller and checks how leaders and pen paths are built,
 * finished or dropped. Unfinished paths live in the view state and finished ones become
 * annotations in the document, so the tests look at both. A leader is committed when the tool
 * changes, while a pen path is thrown away. The cases also pin the number of undo steps, the
 * closing distance at different magnifications and the handling of points that are not finite.
 */
#include "canvas/interaction/paths/PathTools.h"

#include "InteractionTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pictavo;
using pictavo::test::bareDocument;

namespace {

// A bare canvas (content scale 1) with the pointer on one tool.
struct PathCanvas {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    // The controller is built from the document and the view, so both must be declared before it:
    // members are initialised in the order of declaration.
    PointerController pointer{doc, view};
    int toolShortcuts = 0, selectionChanges = 0;

    explicit PathCanvas(Tool tool, double magnification = 1) {
        pointer.tool = tool;
        pointer.magnification = magnification;
        pointer.color = Color::rgba(0.2, 0.4, 0.6);
        // The callbacks capture this canvas by pointer, so it must stay where it was built for as
        // long as they can be called.
        pointer.onToolShortcut = [this](Tool) { ++toolShortcuts; };
        doc.onSelectionChanged = [this] { ++selectionChanges; };
    }
    // Sends a press and a release at one spot with the same event. Document and view coordinates
    // are equal because the bare canvas has no framing and a scale of 1.
    void press(QPointF p, int clicks = 1) {
        PointerEvent e;
        e.doc = e.view = p;
        e.clickCount = clicks;
        pointer.mouseDown(e);
        pointer.mouseUp(e);
    }
    void click(QPointF p) { press(p); }
    // The two presses of a double click: the first counts one click, the second two.
    void doubleClick(QPointF p) {
        // Because the first press is an ordinary click, a double click at a new spot adds that
        // point and then finishes the path. A, B and a double click at C therefore give three
        // vertices.
        press(p, 1);
        press(p, 2);
    }
    std::size_t count() const { return doc.annotations().size(); }
};

const QPointF A(50, 50), B(150, 60), C(200, 160), D(80, 200);

} // namespace

TEST(PathTools, LeaderSequences) {
    // A finished leader needs two distinct vertices. In the second case the doubled press lies (2,
    // 1) from B and adds no vertex, which leaves 2. In the third all presses fall on A, which
    // leaves one vertex and so no leader.
    struct Case {
        const char *name;
        std::function<void(PathCanvas &)> clicks;
        std::size_t vertices; // 0: nothing created
    } cases[] = {
        {"A, B, double click at C", [](PathCanvas &c) { c.click(A), c.click(B), c.doubleClick(C); },
         3},
        {"A, B, double click at B drops the doubled B",
         [](PathCanvas &c) { c.click(A), c.click(B), c.doubleClick(B + QPointF(2, 1)); }, 2},
        {"a click and a double click on one spot",
         [](PathCanvas &c) { c.click(A), c.doubleClick(A); }, 0},
        {"a single vertex, then finish",
         [](PathCanvas &c) {
             c.click(A);
             c.pointer.paths().finishLeader();
         },
         0},
        {"switching to the rectangle tool commits the vertices",
         [](PathCanvas &c) {
             c.click(A), c.click(B), c.click(C);
             c.pointer.setTool(Tool::rect);
         },
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathCanvas canvas(Tool::leader);
        c.clicks(canvas);
        EXPECT_FALSE(canvas.view.buildingLeader) << "nothing left in progress";
        // A sequence that creates nothing must not leave an undo step either, or the user would
        // undo without seeing a change.
        if (c.vertices == 0) {
            EXPECT_EQ(canvas.count(), 0u);
            EXPECT_FALSE(canvas.doc.undo()) << "no undo step";
            continue;
        }
        ASSERT_EQ(canvas.count(), 1u);
        // This refers to an element of the document's list, so it is used up before the undo below
        // takes the annotation away.
        const Annotation &l = canvas.doc.annotations()[0];
        EXPECT_EQ(l.tool, Tool::leader);
        ASSERT_EQ(l.points.size(), c.vertices);
        EXPECT_EQ(l.points.front(), A);
        EXPECT_EQ(l.color, canvas.pointer.color);
        EXPECT_TRUE(canvas.doc.undo());
        EXPECT_EQ(canvas.count(), 0u) << "one undo step takes it away";
    }
}

TEST(PathTools, LeaderRubberBandFollowsThePointerAndAPressOnAShapeStillAddsAVertex) {
    PathCanvas canvas(Tool::leader);
    canvas.click(A);
    // Hovering moves the free end of the unfinished leader without adding a vertex, and returns
    // true to say that a path took the movement.
    EXPECT_TRUE(canvas.pointer.hoverPath({300, 20}));
    EXPECT_EQ(canvas.view.buildingLeader->end, QPointF(300, 20));
    EXPECT_EQ(canvas.pointer.hoverCursor({300, 20}), HoverCursor::crosshair);
    // An annotation under the next click does not take the press while a leader is built.
    canvas.doc.setAnnotations({Annotation(Tool::rect, {140, 50}, {160, 70}, Color::rgba(0, 0, 0))});
    // B (150, 60) lies inside the rectangle just added. The click still goes to the leader, giving
    // it a second vertex and leaving the selection empty.
    canvas.click(B);
    ASSERT_TRUE(canvas.view.buildingLeader);
    EXPECT_EQ(canvas.view.buildingLeader->points.size(), 2u);
    EXPECT_TRUE(canvas.doc.selection().empty());
}

TEST(PathTools, PenSequences) {
    struct Case {
        const char *name;
        double magnification;
        std::function<void(PathCanvas &)> clicks;
        bool closed;
        std::size_t anchors; // polygon anchors, or curve points including both ends
    } cases[] = {
        {"three clicks and a click near the first close a polygon", 1,
         [](PathCanvas &c) { c.click(A), c.click(B), c.click(C), c.click(A + QPointF(6, 6)); },
         true, 3},
        {"two clicks and finish leave an open curve", 1,
         [](PathCanvas &c) {
             // Passing false ends the path open, which gives a curve, and passing true closes it
             // into a polygon.
             c.click(A), c.click(B);
             c.pointer.paths().finishPen(false);
         },
         false, 2},
        {"three clicks and a double click elsewhere", 1,
         [](PathCanvas &c) { c.click(A), c.click(B), c.click(C), c.doubleClick(D); }, true, 4},
        {"at magnification 2 a click 6 points from the first is a new point", 2,
         [](PathCanvas &c) {
             c.click(A), c.click(B), c.click(C), c.click(A + QPointF(6, 0));
             c.pointer.paths().finishPen(true);
         },
         true, 4},
        {"at magnification 2 a click 4.9 points from the first closes", 2,
         [](PathCanvas &c) { c.click(A), c.click(B), c.click(C), c.click(A + QPointF(4.9, 0)); },
         true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathCanvas canvas(Tool::pen, c.magnification);
        c.clicks(canvas);
        ASSERT_EQ(canvas.count(), 1u);
        const Annotation &a = canvas.doc.annotations()[0];
        if (c.closed) {
            EXPECT_EQ(a.tool, Tool::polygon);
            EXPECT_EQ(a.shapeAnchors.size(), c.anchors);
            // A vector built from a count holds that many (0, 0) points, so this checks that there
            // is one tangent for each anchor and that all are zero.
            EXPECT_EQ(a.shapeTangents, std::vector<QPointF>(c.anchors));
            EXPECT_TRUE(a.filled);
            EXPECT_FALSE(a.strokeEnabled);
            EXPECT_EQ(a.fillColor, canvas.pointer.color);
        } else {
            // The two clicks become the start and end of the curve, so its list of interior points
            // stays empty.
            EXPECT_EQ(a.tool, Tool::curve);
            EXPECT_EQ(a.start, A);
            EXPECT_EQ(a.end, B);
            EXPECT_TRUE(a.points.empty()) << "no interior points";
            EXPECT_FALSE(a.filled);
            EXPECT_TRUE(a.lineCapRound);
        }
        // Finishing a path hands over to the select tool with the new shape selected, and reports
        // the change of tool exactly once.
        EXPECT_EQ(canvas.pointer.tool, Tool::select);
        EXPECT_EQ(canvas.doc.selection(), (std::set<std::int64_t>{0}));
        EXPECT_EQ(canvas.toolShortcuts, 1);
        EXPECT_GE(canvas.selectionChanges, 1);
        EXPECT_TRUE(canvas.view.penPoints.empty());
        EXPECT_FALSE(canvas.view.penPreview);
    }
}

TEST(PathTools, ATooShortOrAbandonedPenPathLeavesNothing) {
    PathCanvas switched(Tool::pen);
    switched.click(A), switched.click(B), switched.click(C);
    EXPECT_TRUE(switched.pointer.hoverPath(D));
    EXPECT_EQ(switched.view.penPreview, D);
    // Changing the tool drops even a path of three points, which would have been enough for a
    // polygon, and records no undo step.
    switched.pointer.setTool(Tool::rect);
    EXPECT_EQ(switched.count(), 0u);
    EXPECT_TRUE(switched.view.penPoints.empty());
    EXPECT_FALSE(switched.doc.undo());

    PathCanvas single(Tool::pen);
    single.click(A);
    // One point makes no shape, even when asked to close. The pen stays the active tool, unlike
    // after a finished path.
    single.pointer.paths().finishPen(true);
    EXPECT_EQ(single.count(), 0u);
    EXPECT_EQ(single.pointer.tool, Tool::pen);
}

// Control-server points and presses may carry NaN or infinities: none is stored.
TEST(PathTools, NonFinitePointsAreIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PathCanvas pen(Tool::select);
    // The canvas starts on the select tool, and adding a point through this entry switches it to
    // the pen.
    pen.pointer.paths().debugPenAddPoint(10, 10, false, false);
    EXPECT_EQ(pen.pointer.tool, Tool::pen) << "the pen tool is taken up";
    pen.pointer.paths().debugPenAddPoint(nan, 5, false, false);
    pen.pointer.paths().debugPenAddPoint(5, inf, false, false);
    pen.click(QPointF(nan, nan));
    pen.pointer.paths().debugPenAddPoint(60, 10, false, false);
    pen.pointer.paths().debugPenAddPoint(60, 12, false, false); // no duplicate rule here
    // The stored points are (10, 10), (60, 10) and (60, 12). The two calls and the click with a
    // coordinate that is not finite left nothing behind.
    EXPECT_EQ(pen.pointer.paths().penPointCount(), 3u);
    // This call closes the path. Its own point (0, 0) is not added, so the polygon keeps three
    // anchors.
    pen.pointer.paths().debugPenAddPoint(0, 0, true, true);
    ASSERT_EQ(pen.count(), 1u);
    EXPECT_EQ(pen.doc.annotations()[0].shapeAnchors.size(), 3u);

    PathCanvas leader(Tool::leader);
    leader.click(A);
    leader.click(QPointF(inf, 3));
    leader.click(B);
    // A hover that is not finite is ignored as well, so the free end stays at B, where the last
    // valid click put it.
    leader.pointer.hoverPath(QPointF(nan, 1));
    EXPECT_EQ(leader.view.buildingLeader->end, B);
    leader.pointer.paths().finishLeader();
    ASSERT_EQ(leader.count(), 1u);
    EXPECT_EQ(leader.doc.annotations()[0].points, (std::vector<QPointF>{A, B}));
}
