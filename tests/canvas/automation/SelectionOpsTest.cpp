/*
 * Checks selecting, grouping, deleting and locking annotations by index, and the ids that follow
 * them when indices shift. Each test works on a canvas of five rectangles and reads the result
 * back from its document: the selection, the remaining start positions, the card layer and the
 * undo stack. Invalid indices are mixed in throughout, since these calls have to drop or refuse
 * them without touching anything else.
 */
#include "canvas/automation/SelectionOps.h"
#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Indices = std::vector<std::int64_t>;

// A canvas of `count` rectangles told apart by their start x (0, 10, 20, ...), counting the
// selection notifications it sends.
class SelectionOpsTest : public ::testing::Test {
protected:
    // Also called in the middle of a test to start over. It leaves `notified` as it is, so a test
    // that counts must set it to 0 first.
    void SetUp() override {
        std::vector<Annotation> list;
        for (int i = 0; i < 5; ++i)
            list.emplace_back(Tool::rect, QPointF(i * 10, 0), QPointF(i * 10 + 5, 5),
                              Color::rgba(1, 0, 0));
        view.document().setAnnotations(std::move(list));
        // Set after the list, so the first filling of the canvas is not counted.
        view.document().onSelectionChanged = [this] { ++notified; };
    }

    // Shows which rectangles are left and in what order: after deleting index 1, 0, 20, 30, 40
    // remain.
    std::vector<double> xs() const {
        std::vector<double> out;
        for (const Annotation &a : view.document().annotations())
            out.push_back(a.start.x());
        return out;
    }

    CanvasView view{CapturedImage::solidColor(Qt::white, QSizeF(100, 80))};
    int notified = 0;
};

TEST_F(SelectionOpsTest, GroupingSelectsValidEntriesAndNeedsTwo) {
    struct Case {
        Indices given;
        Indices selected;
        bool grouped;
    };
    // Invalid entries are dropped, duplicates merged and the rest sorted before counting: {2, 99}
    // leaves one annotation, which is selected but not grouped, while {3, 1, 3} leaves two and
    // makes a group.
    const Case cases[] = {{{2, 99}, {2}, false},
                          {{-1}, {}, false},
                          {{3, 1, 3}, {1, 3}, true},
                          {{0, 4, 2}, {0, 2, 4}, true}};
    for (const Case &c : cases) {
        // Brings back five ungrouped annotations, so a group from the previous case cannot widen
        // this one's click. The undo depth has to be read after it.
        SetUp();
        const auto undoDepth = view.document().undoStack.size();
        const std::int64_t id = SelectionOps::debugGroup(view, c.given);
        EXPECT_EQ(SelectionOps::debugSelectionIndices(view), c.selected);
        if (!c.grouped) {
            // Without a group the selection still changes, but no undo step may appear.
            EXPECT_EQ(id, -1);
            EXPECT_EQ(view.document().undoStack.size(), undoDepth);
            continue;
        }
        EXPECT_GT(id, 0);
        EXPECT_EQ(view.document().undoStack.size(), undoDepth + 1);
        for (std::int64_t i : c.selected)
            EXPECT_EQ(view.document().annotations()[std::size_t(i)].groupID, id);
        // A click on one member now selects the whole group.
        SelectionOps::debugSelectNone(view);
        EXPECT_EQ(SelectionOps::debugClickSelect(view, c.selected.back()), c.selected);
    }
}

TEST_F(SelectionOpsTest, DeletingManyIsOneStepAndLowersTheCardLayer) {
    view.document().framing.cardLayerIndex = 3;
    SelectionOps::debugSelectMulti(view, {0, 1});
    const auto undoDepth = view.document().undoStack.size();
    // The repeated 1 counts once, so two are deleted. Only index 1 lies below the card layer at 3
    // and lowers it to 2; index 4 lies above and has no effect.
    EXPECT_EQ(SelectionOps::debugDeleteAnnos(view, {4, 1, 1}), 2);
    EXPECT_EQ(xs(), (std::vector<double>{0, 20, 30}));
    EXPECT_EQ(view.document().framing.cardLayerIndex, 2);
    // Deleting several clears the whole selection, even index 0, which was selected and survives.
    // Deleting a single one keeps the rest.
    EXPECT_TRUE(view.document().selection().empty());
    EXPECT_EQ(view.document().undoStack.size(), undoDepth + 1);
    // A single undo must restore both the annotations and the card layer.
    view.undo();
    EXPECT_EQ(xs(), (std::vector<double>{0, 10, 20, 30, 40}));
    EXPECT_EQ(view.document().framing.cardLayerIndex, 3);

    const auto before = view.document().editRevision();
    // With no valid index the call must not count as an edit.
    EXPECT_EQ(SelectionOps::debugDeleteAnnos(view, {7, -1}), 0);
    EXPECT_EQ(view.document().editRevision(), before);
}

TEST_F(SelectionOpsTest, DeletingOneKeepsAndShiftsTheRestOfTheSelection) {
    SelectionOps::debugSelectMulti(view, {0, 1, 3});
    view.document().framing.cardLayerIndex = 1;
    // Index 1 leaves the selection, 0 stays and 3 moves down to 2. The card layer at 1 stays,
    // because the deleted annotation was not below it; deleting index 0 afterwards lowers it.
    EXPECT_TRUE(SelectionOps::debugDeleteAnno(view, 1));
    EXPECT_EQ(SelectionOps::debugSelectionIndices(view), (Indices{0, 2}));
    EXPECT_EQ(xs(), (std::vector<double>{0, 20, 30, 40}));
    EXPECT_EQ(view.document().framing.cardLayerIndex, 1);
    EXPECT_TRUE(SelectionOps::debugDeleteAnno(view, 0));
    EXPECT_EQ(view.document().framing.cardLayerIndex, 0);
    // Three annotations remain after two deletions, so 2 is the last valid index.
    EXPECT_FALSE(SelectionOps::debugDeleteAnno(view, 3));
    EXPECT_EQ(xs().size(), 3u);
}

TEST_F(SelectionOpsTest, SelectingByIndexDropsInvalidEntriesAndAlwaysNotifies) {
    // With five annotations, 5 is the first index past the end.
    SelectionOps::debugSelectMulti(view, {4, 5, -2, 0});
    EXPECT_EQ(SelectionOps::debugSelectionIndices(view), (Indices{0, 4}));
    notified = 0;
    // The selection is already {0, 4}, yet listeners are told once more.
    SelectionOps::debugSelectMulti(view, {0, 4});
    EXPECT_EQ(notified, 1);
    SelectionOps::debugSelectMulti(view, {});
    EXPECT_TRUE(view.document().selection().empty());

    SelectionOps::selectForTimeline(view, 2);
    // A single invalid index leaves the selection alone, unlike an empty list, which clears it.
    SelectionOps::selectForTimeline(view, 5);
    EXPECT_EQ(SelectionOps::debugSelectionIndices(view), (Indices{2}));
    EXPECT_TRUE(SelectionOps::debugClickSelect(view, 9).empty());
    EXPECT_EQ(SelectionOps::debugSelectionIndices(view), (Indices{2}));

    // Locking also selects the annotation.
    EXPECT_TRUE(SelectionOps::debugSetLocked(view, 3, true));
    EXPECT_TRUE(view.document().annotations()[3].locked);
    EXPECT_EQ(SelectionOps::debugSelectionIndices(view), (Indices{3}));
    EXPECT_FALSE(SelectionOps::debugSetLocked(view, 5, true));
}

TEST_F(SelectionOpsTest, ObjectIdsAreStableAndCopiesGetTheirOwn) {
    ObjectIds ids(view.document());
    // Ids are positive, which leaves 0 free as the answer for an index out of range.
    const std::int64_t first = ids.debugUID(3);
    EXPECT_GT(first, 0);
    EXPECT_EQ(ids.debugUID(3), first);
    EXPECT_EQ(ids.debugUID(5), 0);
    EXPECT_EQ(ids.debugUID(-1), 0);
    EXPECT_EQ(ids.debugIndex(first), 3);
    EXPECT_FALSE(ids.debugIndex(0));
    EXPECT_FALSE(ids.debugIndex(-first));

    // A pasted copy shares its original's identity box until it is asked for its id.
    std::vector<Annotation> list = view.document().annotations();
    list.push_back(list[3]);
    view.document().setAnnotations(list);
    // Asking for the copy's id must give the new one to the copy and leave the original's
    // unchanged.
    const std::int64_t copy = ids.debugUID(5);
    EXPECT_NE(copy, first);
    EXPECT_EQ(ids.debugUID(3), first);
    EXPECT_EQ(ids.debugIndex(copy), 5);

    // Ids follow their annotations through deletions and are gone with them.
    ASSERT_TRUE(SelectionOps::debugDeleteAnno(view, 1));
    // The original moved from index 3 to 2 when index 1 went, so the next deletion removes the
    // original itself. Its id must then find nothing, although the copy is still there.
    EXPECT_EQ(ids.debugIndex(first), 2);
    ASSERT_TRUE(SelectionOps::debugDeleteAnno(view, 2));
    EXPECT_FALSE(ids.debugIndex(first));
}

} // namespace
} // namespace pictavo
