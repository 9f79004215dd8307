/*
 * Checks how aligning and distributing treat a selection: which objects form a unit, when a unit
 * moves, and how far. Each case puts annotations and a selection into a bare document, calls
 * Alignment::align() and compares the returned count, which counts annotations and not units. The
 * count also decides the side effects, since a call that moves nothing must leave the undo stack
 * and the selection callback untouched.
 */
#include "canvas/interaction/Alignment.h"
#include "InteractionTestSupport.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::shape;

TEST(AlignmentUnits, CountsLimitsAndNegligibleMoves) {
    struct Case {
        const char *name;
        std::vector<Annotation> list;
        std::set<std::int64_t> selection;
        Alignment::Mode mode;
        std::optional<QRectF> reference;
        int moved;
    };
    // A 10 by 10 rectangle with its top left corner at (x, y). Group 0 means ungrouped, so two
    // boxes with group 0 are two units.
    const auto box = [](double x, double y, std::int64_t group = 0, bool locked = false) {
        Annotation a = shape(Tool::rect, {x, y}, {x + 10, y + 10});
        a.groupID = group;
        a.locked = locked;
        return a;
    };
    // Aligning needs two units and distributing more than two. In "two align" the box at y = 0
    // already sits at the common top, so only the one at y = 20 moves and the count is 1.
    const std::vector<Case> cases = {
        {"group of three and a single to a far reference",
         {box(0, 0, 4), box(20, 0, 4), box(40, 0, 4), box(0, 50)},
         {0, 1, 2, 3},
         Alignment::Mode::left,
         QRectF(500, 500, 50, 50),
         4},
        {"one object never moves, even to a reference",
         {box(0, 0), box(30, 0)},
         {0},
         Alignment::Mode::left,
         QRectF(500, 500, 50, 50),
         0},
        {"one group is one unit",
         {box(0, 0, 2), box(30, 5, 2)},
         {0, 1},
         Alignment::Mode::top,
         {},
         0},
        {"a locked member forms no unit",
         {box(0, 0), box(30, 20, 0, true)},
         {0, 1},
         Alignment::Mode::top,
         {},
         0},
        {"two align", {box(0, 0), box(30, 20)}, {0, 1}, Alignment::Mode::top, {}, 1},
        {"two do not distribute",
         {box(0, 0), box(30, 20)},
         {0, 1},
         Alignment::Mode::distributeH,
         {},
         0},
        {"already in place within 0.0001",
         {box(0, 0), box(30, 0.00005)},
         {0, 1},
         Alignment::Mode::top,
         {},
         0},
        {"invalid indices skipped",
         {box(0, 0), box(30, 20)},
         {0, 1, 9},
         Alignment::Mode::bottom,
         {},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = test::bareDocument();
        doc.setAnnotations(c.list);
        doc.setSelection(c.selection);
        int notified = 0;
        doc.onSelectionChanged = [&] { ++notified; };
        EXPECT_EQ(Alignment::align(doc, c.mode, c.reference), c.moved);
        EXPECT_EQ(doc.undoStack.size(), c.moved > 0 ? 1u : 0u);
        EXPECT_EQ(notified, c.moved > 0 ? 1 : 0);
        EXPECT_EQ(doc.selection(), c.selection);
    }
}

TEST(AlignmentUnits, GroupKeepsItsInnerLayoutAgainstAReference) {
    CanvasDocument doc = test::bareDocument();
    Annotation a = shape(Tool::rect, {0, 0}, {10, 10});
    Annotation b = shape(Tool::rect, {20, 5}, {30, 15});
    a.groupID = b.groupID = 3;
    doc.setAnnotations({a, b, shape(Tool::rect, {0, 40}, {10, 50})});
    doc.setSelection({0, 1, 2});
    // The group spans x from 0 to 30 and moves as one by 170 to end at 200, so its first member
    // starts at 170, not at 190 as it would if aligned alone.
    EXPECT_EQ(Alignment::align(doc, Alignment::Mode::right, QRectF(100, 0, 100, 100)), 3);
    EXPECT_EQ(doc.annotations()[0].start.x(), 170);
    EXPECT_EQ(doc.annotations()[1].end.x(), 200);
    EXPECT_EQ(doc.annotations()[2].end.x(), 200);
}

} // namespace
} // namespace pictavo
