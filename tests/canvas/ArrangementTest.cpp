/*
 * Checks stacking and alignment on small documents whose annotations can be told apart by
 * position. A test sets the selection and perhaps the card's layer, runs one operation, then reads
 * back the order or the coordinates, often with the selection and the undo stack. The annotation
 * list runs from back to front, and cardLayerIndex is the number of annotations beneath the card,
 * so the card can change its place without the list changing.
 */
#include "canvas/interaction/Arrangement.h"
#include "canvas/interaction/Alignment.h"

#include "InteractionTestSupport.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Arrangement::ReorderOp;
using test::bareDocument;
using test::shape;

// Annotations named by their x position: A at 0, B at 10, ...
CanvasDocument lettered(int count) {
    CanvasDocument doc = bareDocument();
    std::vector<Annotation> list;
    // The boxes are 5 wide and 10 apart, so no two touch and each x gives one letter.
    for (int i = 0; i < count; ++i)
        list.push_back(shape(Tool::rect, {10.0 * i, 0}, {10.0 * i + 5, 5}));
    doc.setAnnotations(list);
    return doc;
}

// Spells the list from back to front: a start at 20 gives 20 / 10 = 2, so C. This works only while
// nothing has moved sideways.
std::string order(const CanvasDocument &doc) {
    std::string s;
    for (const Annotation &a : doc.annotations())
        s += char('A' + int(a.start.x() / 10));
    return s;
}

TEST(Arrangement, BlocksCloseUpAroundTheirNeighbour) {
    struct Case {
        std::set<std::int64_t> selected;
        ReorderOp op;
        std::string order;
        std::set<std::int64_t> selection;
        std::int64_t cardLayer;
    };
    // Forward from ABCD with A and C selected: D is the first annotation above the topmost member,
    // so the block lands over it and closes up, giving BDAC with the selection at 2 and 3.
    // Backward with B and D is the mirror image, landing under A.
    const Case cases[] = {
        {{0, 2}, ReorderOp::forward, "BDAC", {2, 3}, 0},
        {{1, 3}, ReorderOp::backward, "BDAC", {0, 1}, 0},
        {{1, 3}, ReorderOp::toBack, "BDAC", {0, 1}, 0},
        {{0, 2}, ReorderOp::toFront, "BDAC", {2, 3}, 0},
    };
    for (const Case &c : cases) {
        CanvasDocument doc = lettered(4);
        doc.setSelection(c.selected);
        EXPECT_TRUE(Arrangement::reorderSelectionBlock(doc, c.op));
        EXPECT_EQ(order(doc), c.order);
        EXPECT_EQ(doc.selection(), c.selection);
        // However many annotations move, the user undoes them in one step.
        EXPECT_EQ(doc.undoStack.size(), 1u);
    }
    // To the back puts the block behind the card, below everything.
    CanvasDocument doc = lettered(4);
    doc.setSelection({1, 3});
    Arrangement::reorderSelectionBlock(doc, ReorderOp::toBack);
    // B and D now lie beneath the card, A and C above it.
    EXPECT_EQ(doc.framing.cardLayerIndex, 2);
}

TEST(Arrangement, TheCardIsOneLayer) {
    CanvasDocument doc = lettered(3);
    // The layers from the back are A, card, B, C. Moving A forward swaps it with the card alone,
    // so the list keeps its order, the index drops to 0, and the annotation named by the call
    // becomes the selection.
    doc.framing.cardLayerIndex = 1;
    ASSERT_TRUE(Arrangement::reorderLayer(doc, 0, ReorderOp::forward));
    EXPECT_EQ(order(doc), "ABC");
    EXPECT_EQ(doc.framing.cardLayerIndex, 0);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0}));

    doc = lettered(3);
    doc.framing.cardLayerIndex = 1;
    doc.setSelection({2});
    // Without an index the card itself moves: it passes B, and the selected C stays selected.
    ASSERT_TRUE(Arrangement::reorderLayer(doc, std::nullopt, ReorderOp::forward));
    EXPECT_EQ(doc.framing.cardLayerIndex, 2);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{2}));
}

TEST(Arrangement, NoChangeRecordsNoUndo) {
    struct Case {
        std::int64_t cardLayer;
        std::optional<std::int64_t> index;
        std::set<std::int64_t> selected;
        ReorderOp op;
    };
    // The last two cases name an annotation that is already at the front and an index past the end
    // of the list.
    const Case cases[] = {
        {3, std::nullopt, {}, ReorderOp::forward}, // the card already on top
        {0, std::nullopt, {}, ReorderOp::backward},
        {0, 2, {}, ReorderOp::toFront},
        {0, 7, {}, ReorderOp::backward},
    };
    for (const Case &c : cases) {
        CanvasDocument doc = lettered(3);
        doc.framing.cardLayerIndex = c.cardLayer;
        EXPECT_FALSE(Arrangement::reorderLayer(doc, c.index, c.op));
        EXPECT_TRUE(doc.undoStack.empty());
    }
    // In the first set C has nothing above it to pass, and the gap at B alone is no reason to
    // close up. The second holds an index that no annotation has.
    const std::set<std::int64_t> blocks[] = {{0, 2}, {0, 9}};
    for (const auto &sel : blocks) {
        CanvasDocument doc = lettered(3);
        doc.setSelection(sel);
        EXPECT_FALSE(Arrangement::reorderSelectionBlock(doc, ReorderOp::forward));
        EXPECT_EQ(order(doc), "ABC");
        EXPECT_TRUE(doc.undoStack.empty());
    }
}

TEST(Alignment, LockedMembersStayGroupsMoveAsOne) {
    CanvasDocument doc = lettered(4);
    std::vector<Annotation> list = doc.annotations();
    list[1].locked = true;
    list[2].groupID = 7;
    list[3].groupID = 7;
    doc.setAnnotations(list);
    doc.setSelection({0, 1, 2, 3});
    // Units: A and the group C+D; B is locked.
    EXPECT_EQ(Alignment::align(doc, Alignment::Mode::right), 1);
    // The group spans 20 to 35 and is already at the right edge, so A is the one unit that moves.
    EXPECT_EQ(doc.annotations()[0].end.x(), 35);
    EXPECT_EQ(doc.annotations()[1].start.x(), 10);
    // Aligned by itself, C would start at 30; at 20 it has kept its distance from D.
    EXPECT_EQ(doc.annotations()[2].start.x(), 20);
    // Locked annotations still reorder.
    EXPECT_TRUE(Arrangement::reorderSelectionBlock(doc, ReorderOp::toBack));
}

TEST(Alignment, UnboxedTextAlignsByItsInk) {
    CanvasDocument doc = bareDocument();
    Annotation text = shape(Tool::text, {100, 50}, {300, 90});
    text.text = "Wy";
    text.fontSize = 40;
    Annotation boxed = text;
    // The fill gives this copy a visible box, so its bounds are what must line up, not its glyphs.
    boxed.filled = true;
    doc.setAnnotations({shape(Tool::rect, {20, 200}, {60, 240}), text, boxed});
    const QRectF ink =
        TextGlyphOutlines::textGlyphPath(text, text.start, TextLayout::computeTextMetrics(text))
            .boundingRect();
    // If the ink were empty or began exactly at the start point, aligning by either would look the
    // same and the test would prove nothing.
    ASSERT_GT(ink.width(), 0);
    ASSERT_NE(ink.left(), text.start.x());
    doc.setSelection({0, 1, 2});
    Alignment::align(doc, Alignment::Mode::left);
    // The ink's offset from the start point does not change with a move, so adding it to the new
    // start gives the ink's new left edge.
    EXPECT_NEAR(doc.annotations()[1].start.x() + (ink.left() - text.start.x()), 20, 1e-6);
    EXPECT_NEAR(AnnotationGeometry::annotationBounds(doc.annotations()[2]).left(), 20, 1e-6);
}

TEST(Alignment, ControlServerAlignment) {
    CanvasDocument doc = lettered(3);
    // Centred vertically on the 400 x 300 image; the indices become the selection.
    EXPECT_EQ(Alignment::debugAlign(doc, "middle", {0, 2}, "canvas"), 2);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0, 2}));
    // A box 5 high centred on 150 starts at 150 - 2.5 = 147.5.
    EXPECT_NEAR(doc.annotations()[0].start.y(), 147.5, 1e-9);
    EXPECT_NEAR(doc.annotations()[2].start.y(), 147.5, 1e-9);
    EXPECT_EQ(doc.annotations()[1].start.y(), 0);
    const std::size_t steps = doc.undoStack.size();
    // A refused call returns -1, which is distinct from 0 units moved, and leaves no undo step.
    EXPECT_EQ(Alignment::debugAlign(doc, "Middle", {}, "canvas"), -1);
    EXPECT_EQ(doc.undoStack.size(), steps);
    for (const char *name : {"hcenter", "vdistribute", "distributeH", "centerY", "top"})
        EXPECT_TRUE(Alignment::modeFromString(name)) << name;
}

TEST(Alignment, DistributionKeepsTheEndsAndEvensTheGaps) {
    CanvasDocument doc = bareDocument();
    doc.setAnnotations({shape(Tool::rect, {0, 0}, {10, 10}), shape(Tool::rect, {15, 0}, {35, 10}),
                        shape(Tool::rect, {90, 0}, {100, 10})});
    doc.setSelection({0, 1, 2});
    // The span is 100 and the boxes take 10 + 20 + 10 = 40, leaving 60 for two gaps. The middle
    // box therefore starts at 10 + 30, and it alone counts as moved.
    EXPECT_EQ(Alignment::align(doc, Alignment::Mode::distributeH), 1);
    EXPECT_EQ(doc.annotations()[0].start.x(), 0);
    EXPECT_EQ(doc.annotations()[2].start.x(), 90);
    EXPECT_NEAR(doc.annotations()[1].start.x(), 40, 1e-9); // gaps of 30 either side
}

} // namespace
} // namespace pictavo
