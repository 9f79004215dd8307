/*
 * Checks the setters that change the pen together with the selected annotations: stroke width,
 * text size, colour, counter numbering and bend count. Most calls take the canvas styles and a Pen
 * made from the fixture's own fields, so a test can read the new pen value and the stored
 * annotation value side by side. The two may differ, because an annotation can cap or rescale what
 * the pen keeps. Undo depth shows whether a call counted as an edit, and undo itself shows that
 * derived values such as counter numbers return as well.
 */
#include "canvas/setters/PenSetters.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Owns the three values a Pen gives access to. The setters write through pen() into these fields,
// which is why a test can build a new Pen for each call and still read the result from penWidth or
// penTextSize.
struct PenCanvas : StyleCanvas {
    Color penColor = Color::rgba(0, 0, 0);
    double penWidth = 3, penTextSize = 24;
    PenSetters::Pen pen() { return {penColor, penWidth, penTextSize}; }
    std::size_t undoDepth() const { return doc.undoStack.size(); }
};

// A magnifier with its monitor on, the lens 40 x 30 at (10, 10).
Annotation scopedMagnifier(QRectF monitor, std::int64_t dashStyle = 0) {
    Annotation a = anno(Tool::magnifier, {10, 10}, {50, 40});
    a.magScope = true;
    a.magMonitorStart = monitor.topLeft();
    a.magMonitorEnd = monitor.bottomRight();
    a.dashStyle = dashStyle;
    return a;
}

// The cap is the smaller of the short sides of lens and monitor. An 80 x 12 monitor with the 40 x
// 30 lens caps 50 at 12; when the monitor is left out of account, the lens gives 30.
TEST(StrokeWidth, AScopedMagnifierStopsAtItsShortSideNeverBelowTwo) {
    struct Row {
        const char *what;
        Annotation magnifier;
        double width, stored;
    } rows[] = {
        {"monitor shorter than the lens", scopedMagnifier({100, 100, 80, 12}), 50, 12},
        {"lens shorter than the monitor", scopedMagnifier({100, 100, 200, 200}), 50, 30},
        {"a tapered one counts its lens only", scopedMagnifier({100, 100, 80, 12}, 3), 50, 30},
        {"a degenerate monitor stands in for one beside the lens", scopedMagnifier({0, 0, 3, 3}),
         50, 30},
        {"never below two", scopedMagnifier({100, 100, 1.5, 80}, 0), 50, 2},
        {"a width under the cap is kept", scopedMagnifier({100, 100, 80, 12}), 8, 8},
    };
    // The lens alone would now cap the width at 1, so the stored 2 can only come from the lower
    // limit being applied after the cap.
    rows[4].magnifier.magMonitorEnd = {101, 180}; // a monitor 1 point wide is degenerate...
    rows[4].magnifier.start = {10, 10};
    rows[4].magnifier.end = {11, 40}; // ...and so is the lens: 1 point wide
    for (const Row &r : rows) {
        PenCanvas c;
        c.set({r.magnifier, anno(Tool::text), anno(Tool::rect)}, {0, 1, 2});
        PenSetters::setStrokeWidth(c.styles, c.pen(), r.width);
        EXPECT_DOUBLE_EQ(c.at(0).lineWidth, r.stored) << r.what;
        // A live update is expected only when the stored width differs from the requested one: 50
        // stored as 12 gives one, 8 stored as 8 gives none.
        EXPECT_EQ(c.liveUpdates, r.stored < r.width ? 1 : 0) << r.what;
        EXPECT_DOUBLE_EQ(c.at(1).lineWidth, anno(Tool::text).lineWidth) << "a text has no stroke";
        EXPECT_DOUBLE_EQ(c.at(2).lineWidth, r.width) << "no cap elsewhere";
        // The pen keeps the requested width even when the magnifier was capped, so the cap does
        // not carry over to the next stroke.
        EXPECT_DOUBLE_EQ(c.penWidth, r.width);
        EXPECT_EQ(c.undoDepth(), 1u);
    }
}

TEST(StrokeWidth, WithNothingSelectedOnlyThePenChanges) {
    PenCanvas c;
    c.set({anno(Tool::rect)});
    PenSetters::setStrokeWidth(c.styles, c.pen(), 9);
    EXPECT_DOUBLE_EQ(c.penWidth, 9);
    EXPECT_DOUBLE_EQ(c.at(0).lineWidth, 3);
    EXPECT_EQ(c.undoDepth(), 0u);
    // The inspector still has to hear of the new pen width, although no annotation changed.
    EXPECT_EQ(c.inspectorRefreshes, 1);
}

TEST(TextSize, CapsAtAThousandAndStoresDocumentUnits) {
    PenCanvas c;
    c.contentScale = 2;
    c.set({textAnnotation("a"), anno(Tool::callout), anno(Tool::rect)}, {0, 1, 2});
    // The cap comes before the conversion to document units: 1500 becomes 1000, and 1000 / 2 is
    // stored as 500. Dividing first would give 750, which the cap would let through.
    PenSetters::setTextSize(c.styles, c.pen(), 1500);
    EXPECT_DOUBLE_EQ(c.penTextSize, 1000);
    EXPECT_DOUBLE_EQ(c.at(0).fontSize, 500);
    EXPECT_DOUBLE_EQ(c.at(1).fontSize, 500);
    EXPECT_DOUBLE_EQ(c.at(2).fontSize, anno(Tool::rect).fontSize);
    EXPECT_EQ(c.undoDepth(), 1u);
}

TEST(TextSize, ADragIsOneUndoStepAndUndoGivesTheOldSizeBack) {
    PenCanvas c;
    c.set({textAnnotation("a", {10, 10}, 20)}, {0});
    // The step must be recorded before coalescing is switched on, since it holds the size 20 that
    // undo returns to. The 50 calls that follow then add no steps of their own.
    c.doc.recordUndo(); // the slider's drag begins
    c.doc.coalescingEdit = true;
    for (int v = 21; v <= 70; ++v)
        PenSetters::setTextSize(c.styles, c.pen(), v);
    c.doc.coalescingEdit = false;
    EXPECT_EQ(c.undoDepth(), 1u);
    EXPECT_DOUBLE_EQ(c.at(0).fontSize, 70);
    c.doc.undo();
    EXPECT_DOUBLE_EQ(c.at(0).fontSize, 20);
}

TEST(ApplyColor, StrokePaintDropsItsGradientAndAScopedMagnifierTakesItAsFill) {
    PenCanvas c;
    Annotation rect = anno(Tool::rect);
    rect.strokeGradient = 3;
    rect.strokeKind = 1;
    Annotation magnifier = scopedMagnifier({100, 100, 80, 60});
    Annotation blur = anno(Tool::blur);
    c.set({rect, magnifier, blur}, {0, 1, 2});
    const Color green = Color::rgba(0, 1, 0);
    // One colour goes to different fields: the rect and the blur take it as their colour, while
    // the scoped magnifier takes it as its fill and keeps its own colour.
    PenSetters::applyColor(c.styles, c.pen(), green);
    EXPECT_EQ(c.penColor, green);
    EXPECT_EQ(c.at(0).color, green);
    // A gradient left in place would still describe the old paint, so -1 (no gradient) and kind 0
    // are stored with the colour.
    EXPECT_EQ(c.at(0).strokeGradient, -1);
    EXPECT_EQ(c.at(0).strokeKind, 0);
    EXPECT_EQ(c.at(1).fillColor, green);
    EXPECT_EQ(c.at(1).color, magnifier.color);
    EXPECT_EQ(c.at(2).color, green);
    EXPECT_EQ(c.undoDepth(), 1u);
}

TEST(ApplyColor, WithNothingSelectedNewStrokesAreSolid) {
    PenCanvas c;
    c.style().styleStrokeGradient = 4;
    c.style().styleStrokeKind = 1;
    PenSetters::applyColor(c.styles, c.pen(), Color::rgba(0, 0, 1));
    EXPECT_EQ(c.style().styleStrokeGradient, -1);
    EXPECT_EQ(c.style().styleStrokeKind, 0);
    EXPECT_EQ(c.undoDepth(), 0u);
}

TEST(CounterStartAndOrder, UndoBringsTheOldNumbersBack) {
    PenCanvas c;
    c.set({counterAt({0, 0}, 1), counterAt({100, 0}, 1), counterAt({0, 100}, 0)}, {0});
    // Gives the counters their first numbers, so that undo has a 2 on the second counter to return
    // to. The start number 5 then makes the two counters of group 1 read 5 and 6.
    c.doc.renumberCounters();
    PenSetters::setCounterStartNumber(c.styles, c.at(0), 5);
    EXPECT_EQ(c.doc.counterStartNumbers, (std::vector<std::int64_t>{1, 5, 1}));
    EXPECT_EQ(c.at(1).number, 6);
    c.doc.undo();
    EXPECT_EQ(c.doc.counterStartNumbers, (std::vector<std::int64_t>{1, 1, 1}));
    EXPECT_EQ(c.at(1).number, 2);
}

TEST(CounterStartAndOrder, WithoutARepresentativeTheNextCountersGroupCountsAndNegativesAreZero) {
    PenCanvas c;
    c.style().styleCounterGroup = 7; // clamped to the last group
    // With no counter passed in, the group comes from the next-counter style. Group 7 ends up as
    // 2, so the third start number changes, and -4 is stored there as 0.
    PenSetters::setCounterStartNumber(c.styles, std::nullopt, -4);
    EXPECT_EQ(c.doc.counterStartNumbers, (std::vector<std::int64_t>{1, 1, 0}));
    EXPECT_EQ(c.undoDepth(), 1u);
}

TEST(CounterStartAndOrder, PositionOrderThenUndoRestoresTheOldOrder) {
    PenCanvas c;
    // Drawn right first, left second.
    c.set({counterAt({200, 0}, 0), counterAt({0, 0}, 0)});
    c.doc.renumberCounters();
    ASSERT_EQ(c.at(0).number, 1);
    PenSetters::setCounterPositionOrder(c.styles, true);
    // The counter at x = 200 comes first in the document but second by position, so the two
    // numbers swap.
    EXPECT_EQ(c.at(0).number, 2);
    EXPECT_EQ(c.at(1).number, 1);
    EXPECT_EQ(c.undoDepth(), 1u) << "a step even with nothing selected";
    c.doc.undo();
    EXPECT_FALSE(c.doc.counterPositionOrder);
    EXPECT_EQ(c.at(0).number, 1);
}

TEST(ControlPoints, AnArrowBecomesALeaderWithAlternatingBends) {
    struct Row {
        const char *what;
        Tool tool;
        std::int64_t count;
        Tool result;
        // For a leader the list includes both ends, so two bends make four points. On this chord
        // of 100 the first bend stands 20 off the middle. The second, (75, -10), is 20 to the
        // other side of (75, 10), the midpoint between the first bend and the end.
        std::vector<QPointF> points;
    } rows[] = {
        {"two bends", Tool::arrow, 2, Tool::leader, {{0, 0}, {50, 20}, {75, -10}, {100, 0}}},
        {"one bend", Tool::line, 1, Tool::leader, {{0, 0}, {50, 20}, {100, 0}}},
        {"none stays a line", Tool::arrow, 0, Tool::arrow, {}},
    };
    for (const Row &r : rows) {
        PenCanvas c;
        c.set({anno(r.tool, {0, 0}, {100, 0})}, {0});
        EXPECT_EQ(PenSetters::setControlPointCount(c.styles, r.count), r.result) << r.what;
        EXPECT_EQ(c.at(0).tool, r.result) << r.what;
        EXPECT_EQ(c.at(0).points, r.points) << r.what;
        // Asking for no bends on a straight arrow changes nothing, so it must not leave an empty
        // undo step.
        EXPECT_EQ(c.undoDepth(), r.points.empty() ? 0u : 1u) << r.what;
    }
}

TEST(ControlPoints, ALeaderKeepsItsBendsAndZeroMakesAStraightLine) {
    PenCanvas c;
    Annotation leader = anno(Tool::leader, {0, 0}, {300, 0});
    leader.points = {{0, 0}, {40, 70}, {300, 0}};
    c.set({leader}, {0});
    EXPECT_EQ(PenSetters::setControlPointCount(c.styles, 1), Tool::leader);
    EXPECT_EQ(c.undoDepth(), 0u) << "one bend already";
    EXPECT_EQ(PenSetters::setControlPointCount(c.styles, 2), Tool::leader);
    ASSERT_EQ(c.at(0).points.size(), 4u);
    // The hand-placed bend must survive when a bend is added.
    EXPECT_EQ(c.at(0).points[1], QPointF(40, 70));
    // The new bend leans 0.12 x 300 = 36 off the chord, halfway from the start to the end.
    EXPECT_EQ(c.at(0).points[2], QPointF(150, 36));
    EXPECT_EQ(PenSetters::setControlPointCount(c.styles, 0), Tool::line);
    EXPECT_TRUE(c.at(0).points.empty());
    EXPECT_EQ(c.at(0).start, QPointF(0, 0));
    EXPECT_EQ(c.at(0).end, QPointF(300, 0));
    // Three calls, two steps: the first asked for the count the leader already had.
    EXPECT_EQ(c.undoDepth(), 2u);
    c.doc.undo();
    EXPECT_EQ(c.at(0).tool, Tool::leader);
}

TEST(ControlPoints, ACurveTakesControlPointsAndOthersAreRefused) {
    PenCanvas c;
    c.set({anno(Tool::curve, {0, 0}, {100, 0}), anno(Tool::rect)}, {0});
    EXPECT_EQ(PenSetters::setControlPointCount(c.styles, 1), Tool::curve);
    EXPECT_EQ(c.undoDepth(), 0u) << "a curve without points bends once already";
    EXPECT_EQ(PenSetters::setControlPointCount(c.styles, 3), Tool::curve);
    // Unlike a leader, a curve lists just its control points without the ends, so a count of 3
    // gives 3 points and not 5.
    EXPECT_EQ(c.at(0).points.size(), 3u);
    c.doc.setSelection({1});
    // A tool that cannot bend gives the same answer as an empty selection, so the caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(PenSetters::setControlPointCount(c.styles, 2), std::nullopt);
    c.doc.setSelection({});
    EXPECT_EQ(PenSetters::setControlPointCount(c.styles, 2), std::nullopt);
}

} // namespace
