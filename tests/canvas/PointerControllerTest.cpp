/*
 * Plays presses, drags and releases against a pointer controller and checks what they do to the
 * document, its selection and its undo stack. The tests cover creating, snapping, moving,
 * grouping, handles, panning, keyframes, the card and the cursor. A press settles what a gesture
 * will do, drags carry it out and the release finishes it, so the events must come in that order.
 * Most tests build a new canvas for each case, so that indices and undo counts start from zero.
 */
#include "canvas/interaction/PointerController.h"

#include "InteractionTestSupport.h"
#include "canvas/interaction/Snapping.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasViewState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

namespace {

// A document, its view state and a controller, with helpers that play a gesture in document
// points: a press, evenly spaced drag steps and a release.
struct PointerCanvas {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    // Declared after the document and the view because it is built from both.
    PointerController pointer{doc, view};

    static PointerEvent at(QPointF p, bool shift = false, bool alt = false) {
        PointerEvent e;
        e.doc = p;
        e.view = p; // no framing and magnification 1: the view sees document points
        e.shift = shift;
        e.alt = alt;
        return e;
    }
    // With 3 steps the drags land at one third, two thirds and the end, with 1 step only at the
    // end, and with 0 there is no drag at all. The last drag uses the end point itself, so
    // rounding in the steps can't shift the result.
    void gesture(QPointF from, QPointF to, int steps = 3, bool shift = false, bool alt = false) {
        pointer.mouseDown(at(from, shift, alt));
        for (int k = 1; k < steps; ++k)
            pointer.mouseDragged(at(from + (to - from) * (double(k) / steps), shift, alt));
        if (steps > 0)
            pointer.mouseDragged(at(to, shift, alt));
        pointer.mouseUp(at(to, shift, alt));
    }
    void click(QPointF p, bool shift = false) {
        pointer.mouseDown(at(p, shift));
        pointer.mouseUp(at(p, shift));
    }
};

} // namespace

TEST(PointerCreation, GesturesOfTheDrawingTools) {
    struct Case {
        const char *name;
        Tool tool;
        QPointF from, to;
        int steps;
        bool shift;
        std::size_t added;
        QPointF start, end; // of the added annotation
    };
    // The arrow case drags 100 points at 30 degrees, to about (86.6, 50) from the press. Snapped
    // to 45 degrees with its length kept, both offsets become 100 / sqrt(2), about 70.7.
    const double r45 = 100 / std::sqrt(2.0); // length 100 at 30 degrees snapped to 45
    const QPointF at30(100 * std::cos(M_PI / 6), 100 * std::sin(M_PI / 6));
    // Tools treat small gestures differently: an arrow moved by (3, 3) is dropped, while a callout
    // and a magnifier grow to a minimum size from the press. For the ellipse the drag is (-30,
    // 20), so with shift the larger 30 is used on both axes with the signs kept, and the end is
    // (90, 150).
    const Case cases[] = {
        {"a rectangle click creates nothing", Tool::rect, {50, 50}, {50, 50}, 0, false, 0, {}, {}},
        {"an arrow moved 3 points creates nothing",
         Tool::arrow,
         {50, 50},
         {53, 53},
         2,
         false,
         0,
         {},
         {}},
        {"a rectangle drag", Tool::rect, {50, 50}, {90, 77}, 3, false, 1, {50, 50}, {90, 77}},
        {"shift makes an ellipse a circle of the larger side, in the drag's signs",
         Tool::ellipse,
         {120, 120},
         {90, 140},
         3,
         true,
         1,
         {120, 120},
         {90, 150}},
        {"shift turns a 30 degree arrow onto the 45 degree ray, keeping its length",
         Tool::arrow,
         {50, 50},
         QPointF(50, 50) + at30,
         3,
         true,
         1,
         {50, 50},
         {50 + r45, 50 + r45}},
        {"a callout of 10 x 10 becomes 40 x 24",
         Tool::callout,
         {50, 50},
         {60, 60},
         2,
         false,
         1,
         {50, 50},
         {90, 74}},
        {"a magnifier of 5 points becomes 100 x 80 from the press",
         Tool::magnifier,
         {50, 50},
         {55, 54},
         2,
         false,
         1,
         {50, 50},
         {150, 130}},
        {"a pencil press and release makes no stroke",
         Tool::pencil,
         {50, 50},
         {50, 50},
         0,
         false,
         0,
         {},
         {}},
        {"a pencil stroke with one drag event is kept",
         Tool::pencil,
         {50, 50},
         {60, 60},
         1,
         false,
         1,
         {50, 50},
         {60, 60}},
    };
    for (const Case &c : cases) {
        PointerCanvas cv;
        cv.pointer.tool = c.tool;
        cv.gesture(c.from, c.to, c.steps, c.shift);
        ASSERT_EQ(cv.doc.annotations().size(), c.added) << c.name;
        // The annotation being drawn lives in the view until the release. It must be gone
        // afterwards whether it was kept or dropped.
        EXPECT_FALSE(cv.view.current) << c.name;
        if (!c.added) {
            EXPECT_TRUE(cv.doc.undoStack.empty())
                << c.name << ": a dropped creation leaves no undo";
            continue;
        }
        const Annotation &a = cv.doc.annotations().back();
        EXPECT_EQ(a.tool, c.tool) << c.name;
        // Compared with a tolerance because the snapped arrow goes through sines, cosines and a
        // square root.
        EXPECT_NEAR(a.start.x(), c.start.x(), 1e-9) << c.name;
        EXPECT_NEAR(a.start.y(), c.start.y(), 1e-9) << c.name;
        EXPECT_NEAR(a.end.x(), c.end.x(), 1e-9) << c.name;
        EXPECT_NEAR(a.end.y(), c.end.y(), 1e-9) << c.name;
        EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{0})) << c.name;
        EXPECT_EQ(cv.doc.undoStack.size(), 1u) << c.name;
        if (c.tool == Tool::callout) {
            // The box runs from (50, 50) to (90, 74), so the tail starts out centred at x 70 and
            // 34 points under the bottom edge, at y 108.
            EXPECT_EQ(a.calloutTail, QPointF(70, 74 + 34)) << "tail 34 below the box";
        }
        if (c.tool == Tool::pencil) {
            // The gesture sends a press, one drag and a release, and the stroke ends up with three
            // points.
            EXPECT_EQ(a.points.size(), 3u);
        }
    }
}

TEST(PointerCreation, CounterAppearsAtThePressAndNumbersItself) {
    PointerCanvas cv;
    cv.pointer.tool = Tool::counter;
    cv.pointer.mouseDown(PointerCanvas::at({40, 40}));
    ASSERT_EQ(cv.doc.annotations().size(), 1u) << "placed at the press";
    EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{0}));
    // A counter is complete at the press. The count is taken here so that the rest of the gesture
    // can be shown to add no undo step of its own.
    const std::size_t undoAfterPress = cv.doc.undoStack.size();
    cv.pointer.mouseDragged(PointerCanvas::at({90, 90}));
    cv.pointer.mouseUp(PointerCanvas::at({90, 90}));
    EXPECT_EQ(cv.doc.annotations()[0].start, QPointF(40, 40)) << "dragging changes nothing";
    EXPECT_EQ(cv.doc.undoStack.size(), undoAfterPress) << "the release adds no undo entry";
    std::vector<std::size_t> synced;
    // Records the index passed on each call. The second counter of group 0 reports index 0, the
    // group's first counter, and the first counter of group 1 reports nothing.
    cv.pointer.syncCounterGroupStyle = [&](std::size_t i) { synced.push_back(i); };
    cv.click({200, 40});
    cv.pointer.style.styleCounterGroup = 1;
    cv.click({300, 40});
    EXPECT_EQ(synced, std::vector<std::size_t>{0}) << "the group's first counter leads; a new "
                                                      "group has none";
    // Back in group 0, whose two counters are numbered 1 and 2, so the next one gets 3. The
    // counter of group 1 placed in between does not use up a number.
    cv.pointer.style.styleCounterGroup = 0;
    cv.click({350, 40});
    ASSERT_EQ(cv.doc.annotations().size(), 4u);
    EXPECT_EQ(cv.doc.annotations()[2].number, 1) << "group 1 counts on its own";
    EXPECT_EQ(cv.doc.annotations()[3].number, 3);
    EXPECT_EQ(cv.doc.annotations()[1].number, 2);
}

// A drag sizes the text by its height; a click (a press moved no more than 3 points) opens the
// editor at the press with the new text's own size, as users of every drawing program expect.
TEST(PointerCreation, TextDragOrClickOpensTheEditorAtThePress) {
    // The drag's height becomes the font size: 30 points give 30, while 5 points are raised to the
    // minimum of 8. A press that does not move, or moves by (2, 3), counts as a click and uses the
    // default of 24.
    struct Case {
        QPointF to;
        double fontSize;
    } cases[] = {{{90, 80}, 30}, {{90, 55}, 8}, {{50, 50}, 24}, {{52, 53}, 24}};
    for (const Case &c : cases) {
        PointerCanvas cv;
        cv.pointer.tool = Tool::text;
        // Stays empty unless the controller asks for an editor, so the assertion below also covers
        // the case where no request came.
        std::optional<TextEntryRequest> opened;
        cv.pointer.beginTextEntry = [&](const TextEntryRequest &r) { opened = r; };
        cv.gesture({50, 50}, c.to);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->fontSize, c.fontSize);
        EXPECT_EQ(opened->anchor, QPointF(50, 50));
        EXPECT_TRUE(cv.doc.annotations().empty()) << "the text is made when the entry commits";
    }
}

TEST(PointerCreation, TextAndCalloutFirstPressOnlyDeselects) {
    PointerCanvas cv;
    cv.doc.setAnnotations({shape(Tool::rect, {300, 200}, {350, 250})});
    cv.doc.setSelection({0});
    cv.pointer.tool = Tool::callout;
    // With something selected, the whole gesture goes into clearing the selection and no callout
    // is made. The same gesture repeated with nothing selected creates one.
    cv.gesture({50, 50}, {120, 100});
    EXPECT_EQ(cv.doc.annotations().size(), 1u);
    EXPECT_TRUE(cv.doc.selection().empty());
    cv.gesture({50, 50}, {120, 100});
    EXPECT_EQ(cv.doc.annotations().size(), 2u);
}

TEST(PointerCreation, DraggedCornerSnapsOntoGuidesUnlessShift) {
    for (bool shift : {false, true}) {
        PointerCanvas cv;
        cv.pointer.magnification = 2; // tolerance 3 document points
        cv.doc.setAnnotations({shape(Tool::rect, {300, 100}, {350, 150})});
        cv.pointer.tool = Tool::rect;
        cv.pointer.mouseDown(PointerCanvas::at({20, 20}));
        // The corner is 2.5 points from the left edge at x 300, within the tolerance of 3. Its y
        // of 60 is near no guide, so the end becomes (300, 60). With shift the larger side, 277.5,
        // is used for both and the end is (297.5, 297.5).
        cv.pointer.mouseDragged(PointerCanvas::at({297.5, 60}, shift));
        if (!shift) {
            EXPECT_EQ(cv.pointer.snapV(), std::vector<double>{300});
        } else {
            EXPECT_TRUE(cv.pointer.snapV().empty());
        }
        cv.pointer.mouseUp(PointerCanvas::at({297.5, 60}, shift));
        EXPECT_TRUE(cv.pointer.snapV().empty() && cv.pointer.snapH().empty())
            << "guides clear at release";
        ASSERT_EQ(cv.doc.annotations().size(), 2u);
        // Without shift the corner ends on the other shape's left edge; with shift the square
        // constraint holds and nothing snaps.
        const QPointF end = cv.doc.annotations().back().end;
        EXPECT_EQ(end, shift ? QPointF(297.5, 297.5) : QPointF(300, 60));
    }
}

TEST(PointerSnapping, ToleranceAndNearestPair) {
    // The results fit 6 screen points divided by magnification times scale: 6 / 2 is 3 and 6 / 0.5
    // is 12. Very small factors are limited, so a magnification of 0.01 gives 120 instead of 600,
    // and a scale of 0.001 gives 600 instead of 6000.
    struct Tol {
        double mag, scale, expected;
    } tols[] = {{2, 1, 3}, {0.01, 1, 120}, {1, 0.5, 12}, {1, 0.001, 600}};
    for (const Tol &t : tols)
        EXPECT_DOUBLE_EQ(Snapping::tolerance(t.mag, t.scale), t.expected);

    CanvasDocument doc = bareDocument();                           // centre line x = 200
    doc.setAnnotations({shape(Tool::rect, {100, 250}, {160, 280}), // right edge 160
                        shape(Tool::rect, {0, 0}, {10, 10})});
    // Index 1 is left out, as a shape being moved must not snap to itself, so none of its lines at
    // 0, 5 and 10 are added.
    const Snapping::Candidates c = Snapping::candidates(doc, {1});
    // The order matters for ties: first the document's centre and edges, then the left, middle and
    // right of the other shape.
    EXPECT_EQ(c.xs, (std::vector<double>{200, 0, 400, 100, 130, 160}));
    // The moved box's left edge is 2 from 160 while its centre is 1 from the centre line.
    const Snapping::MoveSnap s = Snapping::snapMove(QRectF(162, 40, 76, 20), c, 3);
    EXPECT_EQ(s.snapV, std::vector<double>{200});
    // The box spans 162 to 238, so its centre is at x 200. That distance of 0 beats the 2 points
    // from its left edge to 160, and the shift comes out as 0.
    EXPECT_DOUBLE_EQ(s.dx, 200 - 200.0 + 0 - (162 + 38 - 200));
    EXPECT_TRUE(s.snapH.empty());
    // Equal distances on both sides: the document's lines come first.
    const Snapping::MoveSnap tie = Snapping::snapMove(QRectF(201, 40, 0, 0), {{200, 202}, {}}, 3);
    // Both lines are 1 point from x 201. The one listed first wins, which is why the order of the
    // candidates has to be kept.
    EXPECT_EQ(tie.snapV, std::vector<double>{200});
}

TEST(PointerMove, ThresholdShiftSnapAndOneUndoStep) {
    PointerCanvas cv;
    cv.pointer.magnification = 2;
    cv.doc.setAnnotations({shape(Tool::rect, {50, 50}, {90, 80})});
    // Later checks are relative to this count, so they do not depend on whether setting up the
    // list records a step.
    const std::size_t undo0 = cv.doc.undoStack.size();

    // Press and release without movement: selected, but no undo step.
    cv.click({60, 60});
    EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{0}));
    EXPECT_EQ(cv.doc.undoStack.size(), undo0);

    // 1.4 points at magnification 2 is under the 3 screen pixel threshold.
    cv.pointer.mouseDown(PointerCanvas::at({60, 60}));
    cv.pointer.mouseDragged(PointerCanvas::at({61.4, 60}));
    EXPECT_EQ(cv.doc.annotations()[0].start, QPointF(50, 50));
    EXPECT_FALSE(cv.pointer.moveDragActivated());
    // 1.6 points at magnification 2 are 3.2 on screen, just past the threshold, and the move
    // begins.
    cv.pointer.mouseDragged(PointerCanvas::at({61.6, 60}));
    EXPECT_TRUE(cv.pointer.moveDragActivated());
    cv.pointer.mouseDragged(PointerCanvas::at({130, 150}));
    cv.pointer.mouseUp(PointerCanvas::at({130, 150}));
    // The travel is counted from the press, not from where the threshold was passed: (130, 150)
    // minus (60, 60) is (70, 90), which takes the start from (50, 50) to (120, 140).
    EXPECT_EQ(cv.doc.annotations()[0].start, QPointF(120, 140));
    EXPECT_EQ(cv.doc.undoStack.size(), undo0 + 1) << "a move is exactly one step";

    // Shift on the drag: 10 right and 4 down moves 10 right only. (Shift on the press toggles
    // the selection instead.)
    cv.pointer.mouseDown(PointerCanvas::at({130, 150}));
    cv.pointer.mouseDragged(PointerCanvas::at({140, 154}, true));
    cv.pointer.mouseUp(PointerCanvas::at({140, 154}, true));
    EXPECT_EQ(cv.doc.annotations()[0].start, QPointF(130, 140));

    // Without shift the box's centre (x 150 + 1) snaps onto the document centre line 200.
    cv.gesture({140, 150}, {189, 150}, 2);
    // The box is 40 wide and its centre starts at x 150. Dragged by 49 it would be at 199, which
    // is within 3 of the centre line, so it lands on 200 and the left edge on 180.
    EXPECT_DOUBLE_EQ(cv.doc.annotations()[0].start.x(), 180);

    // One undo takes back the last gesture alone and returns to the position after the shift move.
    cv.doc.undo();
    EXPECT_EQ(cv.doc.annotations()[0].start, QPointF(130, 140));
}

TEST(PointerMove, ShiftTogglesGroupsAndAltDuplicates) {
    PointerCanvas cv;
    Annotation a = shape(Tool::rect, {10, 10}, {40, 40});
    Annotation b = shape(Tool::rect, {100, 10}, {140, 40});
    Annotation c = shape(Tool::counter, {200, 200}, {200, 200});
    // The first two rectangles share group 1 and the counter has no group, so a press on one
    // rectangle should take both and a press on the counter just itself.
    a.groupID = 1;
    b.groupID = 1;
    cv.doc.setAnnotations({a, b, c});
    cv.click({20, 20});
    EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{0, 1})) << "a press selects the group";
    cv.click({200, 200}, true);
    EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{0, 1, 2}));
    // The press lands on the second rectangle, yet both leave the selection, because shift toggles
    // the group as a unit.
    cv.click({120, 20}, true);
    EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{2})) << "shift removes the whole group";

    // The last argument is alt. The copy is appended to the list and becomes the selection, so
    // index 2 is still the original and index 3 the one that moved.
    cv.gesture({200, 200}, {250, 200}, 2, false, true);
    ASSERT_EQ(cv.doc.annotations().size(), 4u);
    EXPECT_EQ(cv.doc.annotations()[2].start, QPointF(200, 200)) << "the source stays";
    EXPECT_EQ(cv.doc.annotations()[3].start, QPointF(250, 200)) << "the copy moves";
    EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{3}));
    EXPECT_EQ(cv.doc.annotations()[3].number, 2) << "copies are renumbered";
    EXPECT_EQ(cv.doc.annotations()[3].groupID, 0) << "an ungrouped copy stays ungrouped";

    // A duplicated group becomes a group of its own, apart from its source.
    cv.click({20, 20});
    // The press is on one member, but the whole group is copied, to indices 4 and 5. Both copies
    // share the new group 2, and the source keeps group 1.
    cv.gesture({20, 20}, {20, 80}, 2, false, true);
    ASSERT_EQ(cv.doc.annotations().size(), 6u);
    EXPECT_EQ(cv.doc.annotations()[4].groupID, cv.doc.annotations()[5].groupID);
    EXPECT_EQ(cv.doc.annotations()[4].groupID, 2);
    EXPECT_EQ(cv.doc.annotations()[0].groupID, 1);
}

TEST(PointerSelect, RubberBandSelectsWhatItTouchesAndUndoDropsVanishedIndices) {
    PointerCanvas cv;
    cv.doc.framing.bgPadding = 40; // room around the card to start a band
    cv.doc.setAnnotations({shape(Tool::rect, {10, 10}, {40, 40}),
                           shape(Tool::rect, {100, 100}, {140, 140}),
                           shape(Tool::rect, {300, 250}, {320, 270})});
    const QPointF offCard = cv.doc.layout().card.topLeft() - QPointF(10, 10);
    PointerEvent press = PointerCanvas::at({-30, -30});
    // The view point decides that the press is off the card, while the document point (-30, -30)
    // is where the band starts. They are set apart here because the framing moves the card within
    // the view.
    press.view = offCard;
    cv.pointer.mouseDown(press);
    ASSERT_TRUE(cv.pointer.dragMode());
    EXPECT_EQ(cv.pointer.dragMode()->kind(), DragMode::Kind::marquee);
    // The band runs from (-30, -30) to (120, 120). It covers the first shape and only part of the
    // second, which spans 100 to 140, and touching is enough to be selected.
    cv.pointer.mouseDragged(PointerCanvas::at({120, 120}));
    ASSERT_TRUE(cv.pointer.marqueeRect());
    cv.pointer.mouseUp(PointerCanvas::at({120, 120}));
    EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{0, 1}));
    EXPECT_FALSE(cv.pointer.marqueeRect());

    cv.doc.recordUndo();
    cv.doc.setSelection({0, 2});
    cv.doc.setAnnotations({cv.doc.annotations()[0]});
    cv.doc.recordUndo();
    cv.doc.setAnnotations({});
    cv.doc.setSelection({0, 2});
    // This brings back the list of one annotation recorded last. Index 2 would point past its end,
    // so it must leave the selection.
    cv.doc.undo();
    EXPECT_EQ(cv.doc.selection(), (std::set<std::int64_t>{0})) << "index 2 no longer exists";
}

TEST(PointerGroups, GroupRotatesAboutItsBoxCentre) {
    PointerCanvas cv;
    cv.doc.setAnnotations(
        {shape(Tool::rect, {0, 90}, {20, 110}), shape(Tool::rect, {180, 90}, {200, 110})});
    cv.doc.setSelection({0, 1});
    // Group box (0, 90)-(200, 110); its knob is 32 points above the top middle at scale 1.
    const QPointF knob(100, 90 - 32);
    cv.pointer.mouseDown(PointerCanvas::at(knob));
    ASSERT_TRUE(cv.pointer.dragMode());
    EXPECT_EQ(cv.pointer.dragMode()->kind(), DragMode::Kind::groupRotate);
    // Seen from the box centre (100, 100), the pointer goes from straight up to straight right.
    // The first shape's centre, 90 to the left, therefore ends 90 above, at (100, 10).
    cv.pointer.mouseDragged(PointerCanvas::at({200, 100})); // a quarter turn clockwise
    cv.pointer.mouseUp(PointerCanvas::at({200, 100}));
    // The centre is compared after normalising, so it does not matter which corners start and end
    // have become.
    const QRectF first(cv.doc.annotations()[0].start, cv.doc.annotations()[0].end);
    EXPECT_NEAR(first.normalized().center().x(), 100, 1e-6);
    EXPECT_NEAR(first.normalized().center().y(), 10, 1e-6);
    EXPECT_EQ(cv.doc.undoStack.size(), 1u);
}

TEST(PointerPan, SpacePanScrollsAndFiresNoEditingInteraction) {
    PointerCanvas cv;
    // Holding space takes precedence over the drawing tool: the same drag with the rectangle tool
    // would otherwise create a shape.
    cv.pointer.spaceHeld = true;
    QPointF scrolled;
    int interactions = 0;
    // Keeps the last value instead of a sum, which suffices because the gesture below sends a
    // single drag. The pointer moves by (-40, -10) and the scroll is the opposite, (40, 10).
    cv.pointer.panBy = [&](QPointF d) { scrolled = d; };
    cv.pointer.onEditingInteraction = [&] { ++interactions; };
    cv.pointer.tool = Tool::rect;
    cv.gesture({100, 100}, {60, 90}, 1);
    EXPECT_EQ(scrolled, QPointF(40, 10));
    EXPECT_EQ(interactions, 0);
    EXPECT_TRUE(cv.doc.annotations().empty());
    EXPECT_FALSE(cv.pointer.panning());
}

TEST(CounterNumbering, GroupsOrdersAndFixedValues) {
    struct C {
        QPointF at;
        std::int64_t group;
        std::optional<std::int64_t> value;
    };
    // Start numbers are indexed by group. Group 5 lies past the end of a list of three and takes
    // the last entry, 10. In the positional case y 105 and 110 share a row, so x decides between
    // them: the counter at x 100 becomes 1, the one at x 300 becomes 2, and the one at y 130
    // follows as 3.
    struct Case {
        const char *name;
        std::vector<C> counters;
        std::vector<std::int64_t> starts;
        bool positional;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {"document order",
         {{{0, 0}, 0, {}}, {{9, 9}, 0, {}}, {{5, 5}, 0, {}}},
         {1, 1, 1},
         false,
         {1, 2, 3}},
        {"positional rows of 20 points",
         {{{300, 105}, 0, {}}, {{100, 110}, 0, {}}, {{50, 130}, 0, {}}},
         {1, 1, 1},
         true,
         {2, 1, 3}},
        {"a fixed value takes no place",
         {{{0, 0}, 1, {}}, {{0, 0}, 1, 7}, {{0, 0}, 1, {}}},
         {1, 5, 1},
         false,
         {5, 7, 6}},
        {"group 5 counts alone from group 2's start",
         {{{0, 0}, 2, {}}, {{0, 0}, 5, {}}, {{0, 0}, 2, {}}},
         {1, 1, 10},
         false,
         {10, 10, 11}},
    };
    for (const Case &c : cases) {
        CanvasDocument doc = bareDocument();
        // The rectangle at index 0 shows that other tools are skipped. It also moves the counters
        // up by one, hence the i + 1 below.
        std::vector<Annotation> list{shape(Tool::rect, {0, 0}, {5, 5})};
        for (const C &k : c.counters) {
            Annotation a = shape(Tool::counter, k.at, k.at);
            a.counterGroup = k.group;
            a.counterValue = k.value;
            list.push_back(a);
        }
        doc.setAnnotations(list);
        doc.counterStartNumbers = c.starts;
        doc.counterPositionOrder = c.positional;
        // Called after the start numbers and the order are in place, since the numbers are worked
        // out from both.
        doc.renumberCounters();
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(doc.annotations()[i + 1].number, c.expected[i]) << c.name << " #" << i;
        EXPECT_EQ(doc.annotations()[0].number, 0) << "other tools are left alone";
    }
}

TEST(PointerCreation, ScopedMagnifierGetsItsMonitorBesideTheLens) {
    // The monitor is twice the lens in size and 24 points away, centred along the shared side. For
    // the first lens, 40 x 30, that gives 80 x 60 at x 90 + 24 = 114. In the second case the right
    // side would end at 444, past the 400 point page. In the third neither side has room for 200
    // points, so the monitor goes below, at y 60 + 24 = 84.
    struct Case {
        const char *name;
        QPointF from, to;
        QRectF monitor;
    } cases[] = {
        {"right of the lens", {50, 100}, {90, 130}, {114, 85, 80, 60}},
        {"left when the right side is full", {300, 100}, {340, 130}, {196, 85, 80, 60}},
        {"below when neither side fits", {150, 20}, {250, 60}, {100, 84, 200, 80}},
    };
    for (const Case &c : cases) {
        PointerCanvas cv; // 400 x 300
        cv.pointer.style.styleMagnifierScope = true;
        cv.pointer.tool = Tool::magnifier;
        cv.gesture(c.from, c.to);
        ASSERT_EQ(cv.doc.annotations().size(), 1u) << c.name;
        const Annotation &a = cv.doc.annotations()[0];
        EXPECT_EQ(QRectF(a.magMonitorStart, a.magMonitorEnd), c.monitor) << c.name;
    }
}

TEST(PointerCreation, DefaultTextSpecTakesTheTextDefaultsOnly) {
    PointerCanvas cv;
    // Taken before any style is changed, as the baseline for the fields that must not follow the
    // style later on.
    const Annotation fresh = cv.pointer.defaultTextSpec();
    EXPECT_EQ(fresh.tool, Tool::text);
    EXPECT_TRUE(fresh.text.isEmpty());
    EXPECT_EQ(fresh.color, Color::systemRed());
    EXPECT_EQ(fresh.fontWeight, 0.4);
    EXPECT_EQ(fresh.textVAlign, 1);
    EXPECT_FALSE(fresh.filled);
    EXPECT_EQ(fresh.textBoxStyle, 2);
    EXPECT_EQ(fresh.textBoxPadX, -1);
    EXPECT_EQ(fresh.fontSize, 24);
    EXPECT_EQ(fresh.cornerRadius, 8) << "the style default, not the record's";

    cv.pointer.style.styleTextBox = true;
    cv.pointer.style.styleOutlineWidth = 3;
    cv.pointer.style.styleHalftoneOn = true;
    // This field, the end width and the magnification belong to other tools. They are set to
    // values unlike the defaults, so a copy into the text would show up below.
    cv.pointer.style.styleDashStyle = 1; // not a text default
    cv.pointer.style.styleWidthEnd = 40; // nor this
    cv.pointer.style.styleMagnification = 5;
    const Annotation styled = cv.pointer.defaultTextSpec();
    EXPECT_TRUE(styled.filled);
    EXPECT_EQ(styled.outlineWidth, 3);
    EXPECT_TRUE(styled.halftoneOn);
    EXPECT_EQ(styled.dashStyle, fresh.dashStyle);
    EXPECT_EQ(styled.widthEnd, fresh.widthEnd);
    EXPECT_EQ(styled.magnification, 2);
}

TEST(PointerHandles, RotationKnobTurnsAndShiftRoundsTo15Degrees) {
    // Angles are measured clockwise from straight up around the centre (150, 100). The point (170,
    // 0) is 20 right and 100 up, which is atan(0.2), about 11.31 degrees. With shift this goes to
    // the nearest multiple of 15, which is 15.
    struct Case {
        QPointF to;
        bool shift;
        double degrees;
    } cases[] = {
        {{200, 100}, false, 90}, {{150 + 20, 0}, false, 11.3099}, {{150 + 20, 0}, true, 15}};
    for (const Case &c : cases) {
        PointerCanvas cv;
        cv.doc.setAnnotations({shape(Tool::rect, {100, 80}, {200, 120})}); // centre (150, 100)
        cv.doc.setSelection({0});
        // The knob sits 26 points above the top edge of a single shape. For a group the distance
        // is 32.
        cv.pointer.mouseDown(PointerCanvas::at({150, 80 - 26}));
        ASSERT_TRUE(cv.pointer.dragMode());
        ASSERT_EQ(cv.pointer.dragMode()->as<drag::Handle>()->handle, HitTester::rotationKnob);
        cv.pointer.mouseDragged(PointerCanvas::at(c.to, c.shift));
        cv.pointer.mouseUp(PointerCanvas::at(c.to, c.shift));
        // The rotation is stored in radians and converted for the comparison.
        EXPECT_NEAR(cv.doc.annotations()[0].rotation * 180 / M_PI, c.degrees, 1e-3);
        EXPECT_EQ(cv.doc.undoStack.size(), 1u);
    }
}

TEST(PointerHandles, ScopedMagnifierMovesItsLensOrItsMonitor) {
    // The first press is inside the lens, which spans 50 to 90, and the second inside the monitor,
    // which spans 150 to 190 across. The part that is pressed moves by (10, 5) and the other must
    // stay in place.
    struct Case {
        QPointF press;
        bool lensMoves;
    } cases[] = {{{70, 70}, true}, {{170, 70}, false}};
    for (const Case &c : cases) {
        PointerCanvas cv;
        Annotation mag = shape(Tool::magnifier, {50, 50}, {90, 90});
        mag.magScope = true;
        mag.magMonitorStart = {150, 50};
        mag.magMonitorEnd = {190, 90};
        cv.doc.setAnnotations({mag});
        cv.doc.setSelection({0});
        cv.gesture(c.press, c.press + QPointF(10, 5));
        const Annotation &a = cv.doc.annotations()[0];
        EXPECT_EQ(a.start, c.lensMoves ? QPointF(60, 55) : QPointF(50, 50));
        EXPECT_EQ(a.magMonitorStart, c.lensMoves ? QPointF(150, 50) : QPointF(160, 55));
    }
}

TEST(PointerVideo, ReleaseWritesTheKeyframeAtThePlayhead) {
    // At 1.02 s the key at 1 s is 0.02 s away and is replaced, so two keys remain. At 0.5 s no key
    // is near, and a new one is inserted between the two so that the times stay in order.
    struct Case {
        double time;
        std::vector<double> keyTimes;
    } cases[] = {{1.02, {0, 1.02}}, {0.5, {0, 0.5, 1}}}; // a key within 0.03 s is replaced
    for (const Case &c : cases) {
        PointerCanvas cv;
        Annotation a = shape(Tool::rect, {0, 0}, {40, 40});
        a.animTOut = -1;
        AnimKeyframe k0, k1;
        k0.t = 0;
        k0.cx = 20;
        k0.cy = 20;
        k1.t = 1;
        k1.cx = 20;
        k1.cy = 20;
        a.animKeys = {k0, k1};
        cv.doc.setAnnotations({a});
        cv.doc.videoTime = c.time;
        cv.doc.setSelection({0});
        // Both keys hold the centre at (20, 20), so the shape is there at either time. The drag
        // takes it 40 to the right, to x 60.
        cv.gesture({20, 20}, {60, 20});
        const auto &keys = cv.doc.annotations()[0].animKeys;
        ASSERT_EQ(keys.size(), c.keyTimes.size()) << c.time;
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_NEAR(keys[i].t, c.keyTimes[i], 1e-9) << c.time;
        // The key is looked up by its dragged centre, since its index differs between the two
        // cases.
        const auto moved = std::find_if(keys.begin(), keys.end(), [](const AnimKeyframe &k) {
            return std::abs(k.cx - 60) < 1e-6;
        });
        EXPECT_NE(moved, keys.end()) << "the key at the playhead holds the dragged pose";
        // The pose held during the drag must be cleared at the release, once the keyframe carries
        // it.
        EXPECT_FALSE(cv.doc.liveEditAnim);
    }
}

TEST(PointerPress, APressWithOpenTextEntryCommitsItAndCreatesNothing) {
    PointerCanvas cv;
    bool open = true;
    // Stands in for the text editor: it reports whether an entry was open and closes it, so the
    // first call returns true and later ones false.
    cv.doc.commitTextField = [&] {
        const bool was = open;
        open = false;
        return was;
    };
    cv.pointer.tool = Tool::rect;
    cv.gesture({50, 50}, {120, 100});
    EXPECT_FALSE(open);
    EXPECT_TRUE(cv.doc.annotations().empty()) << "the press only committed the text";
    // The same gesture creates the rectangle once no entry is open, so it was the commit that held
    // it back the first time.
    cv.gesture({50, 50}, {120, 100});
    EXPECT_EQ(cv.doc.annotations().size(), 1u);
}

using pictavo::test::CardCanvas;

TEST(PointerCard, CardMoveSnapsToTheCentreLinesAndTheReleaseClearsTheGuides) {
    // The snap distance is 8 screen points on each axis by itself. A travel of (5, 30) snaps x
    // back to 0 and leaves y at 30. At magnification 2 the limit is 4 document points, so a travel
    // of 5 stays as it is.
    struct Case {
        const char *name;
        QPointF travel;
        double magnification;
        bool vGuide, hGuide;
        QPointF offset; // while the drag lasts
    } cases[] = {
        {"within 8 points on x only", {5, 30}, 1, true, false, {0, 30}},
        {"both axes", {-7, 7.5}, 1, true, true, {0, 0}},
        {"8 screen points are 4 at magnification 2", {5, 30}, 2, false, false, {5, 30}},
        {"far from both", {20, -30}, 1, false, false, {20, -30}},
    };
    for (const Case &c : cases) {
        CardCanvas k;
        k.pointer.magnification = c.magnification;
        const QPointF from = k.card.center();
        k.pointer.mouseDown(CardCanvas::at(from));
        ASSERT_TRUE(k.pointer.dragMode()) << c.name;
        ASSERT_EQ(k.pointer.dragMode()->kind(), DragMode::Kind::cardMove) << c.name;
        k.pointer.mouseDragged(CardCanvas::at(from + c.travel));
        EXPECT_TRUE(k.pointer.cardDidDrag) << c.name;
        // The vertical guide belongs to snapping in x and the horizontal one to snapping in y.
        EXPECT_EQ(k.pointer.showVCenterGuide(), c.vGuide) << c.name;
        EXPECT_EQ(k.pointer.showHCenterGuide(), c.hGuide) << c.name;
        EXPECT_NEAR(k.doc.framing.bgOffsetX, c.offset.x(), 1e-9) << c.name;
        EXPECT_NEAR(k.doc.framing.bgOffsetY, c.offset.y(), 1e-9) << c.name;
        k.pointer.mouseUp(CardCanvas::at(from + c.travel));
        EXPECT_FALSE(k.pointer.showVCenterGuide()) << c.name;
        EXPECT_FALSE(k.pointer.showHCenterGuide()) << c.name;
        // When both axes snap, the offset is (0, 0) again and the framing equals what it was at
        // the press, so no undo step is kept.
        EXPECT_EQ(k.doc.undoStack.size(), c.offset.isNull() ? 0u : 1u)
            << c.name << ": a move that ends centred again changed nothing";
    }
}

TEST(PointerCard, SmallCardTravelDoesNothingAndUnselectedAnnotationsStayOnTheCanvas) {
    CardCanvas k;
    int moved = 0;
    k.pointer.onCardMoved = [&] { ++moved; };
    const QPointF from = k.card.center();
    k.pointer.mouseDown(CardCanvas::at(from));
    // The travel is short on both axes, so the drag is not yet a move: no callback, no flag and no
    // undo step.
    k.pointer.mouseDragged(CardCanvas::at(from + QPointF(3, -3)));
    EXPECT_FALSE(k.pointer.cardDidDrag) << "3 points on both axes is no move yet";
    EXPECT_EQ(moved, 0);
    k.pointer.mouseUp(CardCanvas::at(from + QPointF(3, -3)));
    EXPECT_TRUE(k.doc.undoStack.empty());

    // With nothing selected the annotations keep their place on the canvas as the card moves.
    k.doc.setAnnotations({shape(Tool::rect, {10, 10}, {50, 50})});
    k.doc.setSelection({});
    k.doc.setCardSelected(true);
    k.pointer.mouseDown(CardCanvas::at(from));
    k.pointer.mouseDragged(CardCanvas::at(from + QPointF(30, 20)));
    EXPECT_EQ(moved, 1);
    // Annotations are stored relative to the card. To stay in place on the canvas while the card
    // moves by (30, 20), the start has to go the other way, from (10, 10) to (-20, -10).
    EXPECT_EQ(k.doc.annotations()[0].start, QPointF(-20, -10));
    k.pointer.mouseUp(CardCanvas::at(from + QPointF(30, 20)));
}

TEST(PointerCard, CornerRadiusDragSetsTheChosenCornersAndShowsTheRadius) {
    CardCanvas k;
    k.doc.selectedCardCorners = {0, 2};
    // This is 1 / sqrt(2), so a point at (u, u) * r lies exactly r from the corner along the
    // diagonal. The knob is pressed at 16 and dragged to 25, and the radius becomes that distance.
    const double u = 0.7071067811865476;
    const QPointF knob = k.card.topLeft() + QPointF(u, u) * 16;
    k.pointer.mouseDown(CardCanvas::at(knob));
    ASSERT_TRUE(k.pointer.dragMode());
    ASSERT_EQ(k.pointer.dragMode()->kind(), DragMode::Kind::cardCornerRadius);
    k.pointer.mouseDragged(CardCanvas::at(k.card.topLeft() + QPointF(u, u) * 25));
    ASSERT_TRUE(k.doc.framing.bgCornerRadii);
    // Holds one radius per corner. The chosen corners 0 and 2 take the dragged value, and corner
    // 1, which was not chosen, stays at 0.
    const std::vector<double> radii = *k.doc.framing.bgCornerRadii;
    ASSERT_EQ(radii.size(), 4u);
    EXPECT_NEAR(radii[0], 25, 1e-9);
    EXPECT_NEAR(radii[1], 0, 1e-9);
    EXPECT_NEAR(radii[2], 25, 1e-9);
    ASSERT_TRUE(k.pointer.cardCornerDrag());
    EXPECT_NEAR(k.pointer.cardCornerDrag()->radius, 25, 1e-9);
    // This point is far past the card's centre, so the radius is held at its upper limit.
    k.pointer.mouseDragged(CardCanvas::at(k.card.center() + QPointF(50, 50)));
    EXPECT_NEAR(k.pointer.cardCornerDrag()->radius, 150, 1e-9) << "half the shorter side";
    k.pointer.mouseUp(CardCanvas::at(k.card.center()));
    EXPECT_FALSE(k.pointer.cardCornerDrag());
    // Several drags within one gesture make a single undo step.
    EXPECT_EQ(k.doc.undoStack.size(), 1u);
}

TEST(PointerHover, CursorForWhatLiesUnderThePointer) {
    // The ellipse has a handle at (100, 100). A pointer at x 93 is 7 away and on the handle, while
    // 91.5 is 8.5 away and falls back to the hand for the shape. The knob is at (70, 24), and the
    // pointer 8 below it still counts, so the limit itself is included. Handles count only when
    // the shape is selected.
    struct Case {
        const char *name;
        Tool tool;
        QPointF p;
        bool select, space, path, editor;
        HoverCursor expected;
    } cases[] = {
        {"empty canvas, select tool",
         Tool::select,
         {300, 250},
         false,
         false,
         false,
         false,
         HoverCursor::arrow},
        {"empty canvas, drawing tool",
         Tool::rect,
         {300, 250},
         false,
         false,
         false,
         false,
         HoverCursor::crosshair},
        {"over an annotation",
         Tool::select,
         {70, 60},
         false,
         false,
         false,
         false,
         HoverCursor::openHand},
        {"over an annotation with a drawing tool",
         Tool::arrow,
         {70, 60},
         false,
         false,
         false,
         false,
         HoverCursor::openHand},
        {"on a handle of the selection",
         Tool::select,
         {93, 100},
         true,
         false,
         false,
         false,
         HoverCursor::crosshair},
        {"just past the handle's 8 points",
         Tool::select,
         {91.5, 100},
         true,
         false,
         false,
         false,
         HoverCursor::openHand},
        {"on the rotation knob",
         Tool::select,
         {70, 50 - 26 + 8},
         true,
         false,
         false,
         false,
         HoverCursor::crosshair},
        {"a handle of an unselected shape is no handle",
         Tool::select,
         {93, 100},
         false,
         false,
         false,
         false,
         HoverCursor::openHand},
        {"over the text being typed",
         Tool::select,
         {210, 210},
         false,
         false,
         false,
         true,
         HoverCursor::iBeam},
        {"a leader or pen path follows the pointer",
         Tool::leader,
         {70, 60},
         false,
         false,
         true,
         false,
         HoverCursor::crosshair},
        {"space held", Tool::rect, {70, 60}, false, true, false, false, HoverCursor::openHand},
    };
    for (const Case &c : cases) {
        PointerCanvas k;
        k.doc.setAnnotations({shape(Tool::ellipse, {40, 50}, {100, 100})});
        if (c.select)
            k.doc.setSelection({0});
        k.pointer.tool = c.tool;
        k.pointer.spaceHeld = c.space;
        const bool path = c.path, editor = c.editor;
        // The two hooks tell the controller about a path being built and about an open editor. A
        // path in progress gives the crosshair even over an annotation.
        k.pointer.buildingPath = [path] { return path; };
        k.pointer.editingChromeRect = [editor]() -> std::optional<QRectF> {
            if (!editor)
                return std::nullopt;
            return QRectF(200, 200, 80, 30);
        };
        EXPECT_EQ(k.pointer.hoverCursor(c.p), c.expected) << c.name;
    }
    PointerCanvas k;
    k.pointer.spaceHeld = true;
    k.pointer.mouseDown(PointerCanvas::at({10, 10}));
    // The hand closes once the press has started the pan; with space merely held it is open.
    EXPECT_EQ(k.pointer.hoverCursor({10, 10}), HoverCursor::closedHand) << "while panning";
}
