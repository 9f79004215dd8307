/*
 * Runs the selection commands on small in-memory documents and checks their return value, the
 * document they leave behind and the undo steps they record. A selection is a set of indices into
 * the annotation list. The lock and group test keeps one document throughout, so each of its steps
 * starts from the state the previous one left.
 */
#include "canvas/interaction/SelectionCommands.h"

#include "InteractionTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

namespace {

CanvasDocument threeShapes() {
    CanvasDocument doc = bareDocument();
    doc.setAnnotations({shape(Tool::rect, {0, 0}, {10, 10}), shape(Tool::rect, {20, 0}, {30, 10}),
                        shape(Tool::rect, {40, 0}, {50, 10})});
    return doc;
}

// One group id per annotation, in list order; 0 marks an annotation that is in no group.
std::vector<std::int64_t> groups(const CanvasDocument &doc) {
    std::vector<std::int64_t> out;
    for (const Annotation &a : doc.annotations())
        out.push_back(a.groupID);
    return out;
}

} // namespace

// With three shapes, {0, 1} forward gives 2, {2} forward wraps to 0 and {0} backward wraps to 2.
// An empty selection enters at the first shape going forward and at the last going backward.
TEST(SelectionCommands, TabCyclesFromTheHighestSelectedIndexAndWrapsWithTheSelectTool) {
    struct Case {
        std::set<std::int64_t> from;
        bool forward;
        Tool tool;
        std::int64_t expected;
    } cases[] = {{{}, true, Tool::select, 0},   {{0, 1}, true, Tool::select, 2},
                 {{2}, true, Tool::select, 0},  {{}, false, Tool::select, 2},
                 {{0}, false, Tool::select, 2}, {{}, true, Tool::rect, 0},
                 {{1}, false, Tool::text, 0},   {{}, false, Tool::pencil, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "tool " << ToolInfo::rawValue(c.tool) << " forward " << c.forward);
        CanvasDocument doc = threeShapes();
        doc.setSelection(c.from);
        Tool tool = c.tool;
        EXPECT_TRUE(SelectionCommands::cycleSelection(doc, tool, c.forward));
        EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{c.expected}));
        EXPECT_EQ(tool, Tool::select) << "the picked annotation is ready to move";
    }
    CanvasDocument empty = bareDocument();
    Tool tool = Tool::rect;
    EXPECT_FALSE(SelectionCommands::cycleSelection(empty, tool, true));
    EXPECT_EQ(tool, Tool::rect) << "nothing to cycle: the tool stays";
}

TEST(SelectionCommands, LockGroupAndUngroup) {
    CanvasDocument doc = threeShapes();
    EXPECT_FALSE(SelectionCommands::toggleLockSelection(doc)) << "no selection";
    doc.setSelection({0});
    EXPECT_FALSE(SelectionCommands::groupSelection(doc)) << "one is no group";
    EXPECT_TRUE(doc.undoStack.empty());

    doc.setSelection({0, 1});
    // The edit is made on a copy and set back; the selection {0, 1} survives that, since the
    // toggle below acts on both.
    std::vector<Annotation> list = doc.annotations();
    list[0].locked = true;
    doc.setAnnotations(list);
    ASSERT_TRUE(SelectionCommands::toggleLockSelection(doc));
    EXPECT_TRUE(doc.annotations()[0].locked && doc.annotations()[1].locked) << "one unlocked: lock";
    ASSERT_TRUE(SelectionCommands::toggleLockSelection(doc));
    EXPECT_FALSE(doc.annotations()[0].locked || doc.annotations()[1].locked)
        << "all locked: unlock";

    ASSERT_TRUE(SelectionCommands::groupSelection(doc));
    EXPECT_EQ(groups(doc), (std::vector<std::int64_t>{1, 1, 0}));
    // Index 1 moves from group 1 to the new group 2, which leaves index 0 alone in group 1.
    doc.setSelection({1, 2});
    ASSERT_TRUE(SelectionCommands::groupSelection(doc));
    EXPECT_EQ(groups(doc), (std::vector<std::int64_t>{1, 2, 2})) << "the older group keeps its id";
    doc.setSelection({2});
    ASSERT_TRUE(SelectionCommands::ungroupSelection(doc));
    EXPECT_EQ(groups(doc), (std::vector<std::int64_t>{1, 0, 0})) << "unselected members leave too";
    // Two lock toggles, two groupings and one ungrouping; setting annotations or the selection
    // records no step.
    EXPECT_EQ(doc.undoStack.size(), 5u);
    doc.setSelection({1});
    EXPECT_FALSE(SelectionCommands::ungroupSelection(doc));
}
