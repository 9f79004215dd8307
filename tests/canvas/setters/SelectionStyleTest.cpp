/*
 * Covers the path a style change takes to its targets: the selected annotations, an open text
 * editor, or just the default for the next annotation. The tests first drive apply() directly for
 * visiting order, undo and notifications, then go through the opacity, effect, fill and shape
 * setters that build on it. The CounterGroups fixture adds the rule that counters of one group
 * share a look, so an edit to a selected counter also reaches unselected ones. Counts of edits,
 * refreshes, redraws and undo steps are compared as closely as the stored values.
 */
#include "StyleTestSupport.h"
#include "canvas/setters/EffectSetters.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/ShapeSetters.h"
#include "canvas/setters/StrokeSetters.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Each rect starts at x = 10 * i, so a start point tells which index was visited.
std::vector<Annotation> rects(int n) {
    std::vector<Annotation> list;
    for (int i = 0; i < n; ++i)
        list.push_back(anno(Tool::rect, {10.0 * i, 10}, {10.0 * i + 8, 18}));
    return list;
}

TEST(SelectionStyle, VisitsValidIndicesInAscendingOrderUnderOneUndoStep) {
    StyleCanvas canvas;
    // The selection is given out of order and 9 lies past the six rects, so just 2 and 5 may be
    // visited.
    canvas.set(rects(6), {5, 2, 9});
    std::vector<QPointF> visited;
    // Stays -1 if no edit is ever reported, which keeps a missing callback from passing as the
    // expected 0.
    int refreshesSeenByEdit = -1;
    canvas.doc.onEdited = [&] { refreshesSeenByEdit = canvas.inspectorRefreshes; };

    canvas.styles.apply(true, [&](Annotation &a) {
        visited.push_back(a.start);
        a.opacity = 0.5;
    });

    EXPECT_EQ(visited, (std::vector<QPointF>{{20, 10}, {50, 10}}));
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(canvas.at(i).opacity, i == 2 || i == 5 ? 0.5 : 1) << i;
    // The inspector hears of the change once, after the document is complete.
    EXPECT_EQ(refreshesSeenByEdit, 0);
    EXPECT_EQ(canvas.inspectorRefreshes, 1);
    EXPECT_EQ(canvas.redraws, 1);
    ASSERT_TRUE(canvas.doc.undo());
    EXPECT_EQ(canvas.doc.annotations(), rects(6));
}

TEST(SelectionStyle, EachVisitedIndexStoresOnceAndKeepsStaticKeyframesInStep) {
    StyleCanvas canvas;
    Annotation animated = anno(Tool::rect);
    // Both keyframes hold the same line width, so the width does not animate. A plain edit must
    // rewrite it in both, or the keyframes would still carry 3 after the annotation became 7.
    animated.animKeys.resize(2);
    animated.animKeys[0].params["lineWidth"] = 3;
    animated.animKeys[1].params["lineWidth"] = 3;
    canvas.set({animated, anno(Tool::ellipse)}, {0, 1});
    const std::int64_t rev = canvas.doc.objectShadowRev();

    canvas.styles.apply(true, [](Annotation &a) { a.lineWidth = 7; });

    EXPECT_EQ(canvas.edits, 2);
    // Two visited annotations move the revision by exactly two; a second store of either one would
    // show up here.
    EXPECT_EQ(canvas.doc.objectShadowRev(), rev + 2);
    for (const AnimKeyframe &k : canvas.at(0).animKeys)
        EXPECT_EQ(k.params.at("lineWidth"), 7);
}

TEST(SelectionStyle, ASliderDragCoalescesIntoTheStepItRecordedFirst) {
    StyleCanvas canvas;
    canvas.set(rects(3), {0, 1});
    const auto before = canvas.doc.annotations();
    canvas.doc.recordUndo(); // the drag's own step, as the inspector records it
    canvas.doc.coalescingEdit = true;
    // Thirty calls end at 30 / 30 = 1.0, and undo must pass over all the values between in one go.
    for (int i = 1; i <= 30; ++i)
        StrokeSetters::setOpacity(canvas.styles, i / 30.0);
    canvas.doc.coalescingEdit = false;

    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
    EXPECT_EQ(canvas.at(1).opacity, 1.0);
    ASSERT_TRUE(canvas.doc.undo());
    EXPECT_EQ(canvas.doc.annotations(), before);
}

TEST(SelectionStyle, NothingSelectedWithoutEditorChangesOnlyTheDefault) {
    StyleCanvas canvas;
    canvas.set(rects(2));
    // The inspector refreshes because it shows the default, but no redraw is due while the
    // annotations are unchanged.
    ShapeSetters::setStarPoints(canvas.styles, 9);
    EXPECT_EQ(canvas.style().styleStarPoints, 9);
    EXPECT_EQ(canvas.doc.annotations(), rects(2));
    EXPECT_EQ(canvas.inspectorRefreshes, 1);
    EXPECT_EQ(canvas.edits, 0);
    EXPECT_EQ(canvas.redraws, 0);
    EXPECT_TRUE(canvas.doc.undoStack.empty());
}

TEST(SelectionStyle, AnOpenTextEditorTakesWhatItsToolAccepts) {
    StyleCanvas canvas;
    canvas.set(rects(1));
    canvas.session.beginNewTextAt({20, 20}, textAnnotation(""), 24);
    ASSERT_TRUE(canvas.session.mainOpen());
    // Cleared after the editor opens, so the count covers the three setters below and nothing from
    // the opening.
    canvas.restyled = 0;

    EffectSetters::setKnockout(canvas.styles, true);
    FillSetters::setFillColorStyle(canvas.styles, Color::rgba(0, 1, 0));
    // Copied before the star setter runs, so that any change it made to the text would show in the
    // comparison.
    const Annotation afterText = canvas.session.editingSpec;
    ShapeSetters::setStarPoints(canvas.styles, 9);

    EXPECT_TRUE(afterText.knockout);
    EXPECT_EQ(afterText.fillColor, Color::rgba(0, 1, 0));
    EXPECT_TRUE(afterText.filled);
    EXPECT_EQ(canvas.session.editingSpec, afterText) << "a star setter leaves a text alone";
    EXPECT_EQ(canvas.style().styleStarPoints, 9);
    // The star setter counts here too: the editor is restyled and the inspector refreshed even
    // though the text spec did not change.
    EXPECT_EQ(canvas.restyled, 3);
    EXPECT_EQ(canvas.inspectorRefreshes, 3);
    EXPECT_TRUE(canvas.doc.undoStack.empty());
    EXPECT_EQ(canvas.doc.annotations(), rects(1));
}

// Counters of group 1 at 1 (unselected), 3 and 7 (selected), others around them.
struct CounterGroups : ::testing::Test {
    StyleCanvas canvas;
    void SetUp() override {
        std::vector<Annotation> list = rects(9);
        const std::array<std::pair<std::size_t, std::int64_t>, 5> counters{
            {{1, 1}, {3, 1}, {7, 1}, {4, 0}, {8, 2}}};
        for (const auto &[i, group] : counters) {
            // Number, scale and colour are all derived from the index, so a copied value shows its
            // source. Counter 3 has number 3, scale 1.3 and blue 0.3.
            list[i] = counterAt({40.0 * double(i), 50}, group);
            list[i].number = std::int64_t(i);
            list[i].counterScale = 1 + double(i) / 10;
            list[i].color = Color::rgba(0, 0, double(i) / 10);
        }
        canvas.set(list);
    }
};

TEST_F(CounterGroups, TheLowestSelectedCounterGivesItsGroupItsLook) {
    canvas.doc.setSelection({3, 7});
    const auto before = canvas.doc.annotations();

    // Counter 1 is not selected but shares the group, so it must change too. All three end with
    // the blue 0.3 of counter 3, while position, number and scale belong to the single counter and
    // are not copied.
    ShapeSetters::setCounterNumberStyle(canvas.styles, 2);

    for (std::size_t i : {1u, 3u, 7u}) {
        const Annotation &c = canvas.at(i);
        EXPECT_EQ(c.counterNumberStyle, 2) << i;
        EXPECT_EQ(c.color, before[3].color) << i << " carries 3's look";
        EXPECT_EQ(c.start, before[i].start) << i;
        EXPECT_EQ(c.end, before[i].end) << i;
        EXPECT_EQ(c.number, before[i].number) << i;
        EXPECT_EQ(c.counterScale, before[i].counterScale) << i;
    }
    EXPECT_EQ(canvas.at(4), before[4]) << "another group";
    EXPECT_EQ(canvas.at(8), before[8]) << "another group";
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
}

TEST_F(CounterGroups, GroupsSyncInAscendingOrderEvenWhenNothingChanges) {
    canvas.doc.setSelection({8, 4});
    // A second counter of each group, of another look.
    auto list = canvas.doc.annotations();
    list.push_back(counterAt({500, 50}, 2));
    list.push_back(counterAt({540, 50}, 0));
    canvas.set(list, {8, 4});
    std::vector<std::int64_t> groupsStored;
    // Notes a group when its added counter first loses its red. Index 9 (group 2) is looked at
    // before index 10 (group 0), so if both had changed before the first callback, the order would
    // read 2, 0. Getting 0, 2 shows that group 0 was stored first.
    canvas.doc.onEdited = [&] {
        for (std::size_t i : {9u, 10u})
            if (canvas.at(i).color != Color::rgba(1, 0, 0) &&
                std::find(groupsStored.begin(), groupsStored.end(), canvas.at(i).counterGroup) ==
                    groupsStored.end())
                groupsStored.push_back(canvas.at(i).counterGroup);
    };

    ShapeSetters::setStarPoints(canvas.styles, 9); // changes no counter

    EXPECT_EQ(groupsStored, (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(canvas.at(9).color, canvas.at(8).color);
    EXPECT_EQ(canvas.at(10).color, canvas.at(4).color);
}

TEST_F(CounterGroups, ACounterScaleStaysPerCounter) {
    canvas.doc.setSelection({3});
    // 0.05 is raised to the lower limit 0.2, and the rest of the group keeps its own scales.
    ShapeSetters::setCounterScale(canvas.styles, 0.05);
    EXPECT_EQ(canvas.at(3).counterScale, 0.2);
    EXPECT_EQ(canvas.at(1).counterScale, 1.1);
    EXPECT_EQ(canvas.at(7).counterScale, 1.7);
}

TEST_F(CounterGroups, JoiningAnOccupiedGroupTakesItsLook) {
    canvas.doc.setSelection({3});
    const Annotation groupTwo = canvas.at(8);
    ShapeSetters::setCounterGroup(canvas.styles, 9); // 9 is group 2
    EXPECT_EQ(canvas.at(3).counterGroup, 2);
    EXPECT_EQ(canvas.at(3).color, groupTwo.color);
    EXPECT_EQ(canvas.at(8).color, groupTwo.color);
    // Renumbered in document order from group 2's start number.
    EXPECT_EQ(canvas.at(3).number, 1);
    EXPECT_EQ(canvas.at(8).number, 2);
    // Group change, new look and renumbering must come back with a single undo.
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
}

TEST_F(CounterGroups, FoundingAGroupKeepsTheCounterLookAndRenumbers) {
    auto list = canvas.doc.annotations();
    list[1].counterGroup = 0; // group 1 keeps only 3 and 7
    list[3].counterGroup = 0;
    list[7].counterGroup = 0;
    canvas.set(list, {7});
    const Annotation mover = canvas.at(7);
    // Counters 1, 3 and 7 were moved to group 0 beside 4, so group 1 is empty and offers no look
    // to copy. Counter 7 keeps its own and becomes number 1, while 1, 3 and 4 are left to count 1,
    // 2, 3.
    ShapeSetters::setCounterGroup(canvas.styles, 1);
    EXPECT_EQ(canvas.at(7).counterGroup, 1);
    EXPECT_EQ(canvas.at(7).color, mover.color);
    EXPECT_EQ(canvas.at(7).number, 1);
    EXPECT_EQ(canvas.at(1).number, 1);
    EXPECT_EQ(canvas.at(3).number, 2);
    EXPECT_EQ(canvas.at(4).number, 3);
}

TEST_F(CounterGroups, AGroupChangeWithoutSelectedCountersOnlyWritesTheDefault) {
    canvas.doc.setSelection({});
    const auto before = canvas.doc.annotations();
    // A negative group is stored as 0. This path redraws without an inspector refresh, the reverse
    // of what the star setter does with nothing selected.
    ShapeSetters::setCounterGroup(canvas.styles, -4);
    EXPECT_EQ(canvas.style().styleCounterGroup, 0);
    EXPECT_EQ(canvas.doc.annotations(), before);
    EXPECT_EQ(canvas.inspectorRefreshes, 0);
    EXPECT_EQ(canvas.redraws, 1);

    // A selection without counters has nothing to move, so no undo step may appear.
    canvas.doc.setSelection({0, 2}); // rects only
    ShapeSetters::setCounterGroup(canvas.styles, 1);
    EXPECT_TRUE(canvas.doc.undoStack.empty());
    EXPECT_EQ(canvas.inspectorRefreshes, 0);
}

} // namespace
