// The text before the cursor located on the grid in UTF-16 units: wraps, wide characters,
// trailing blanks, hard breaks, and the view rectangles made from it.
#include "terminal/selection/TypedTextLocator.h"

#include "SelectionTestSupport.h"
#include "terminal/buffer/Buffer.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::TerminalRig;
using Segment = CorvaneGridSlice::Segment;

// Each row feeds its text to a fresh terminal and asks for `count` units that end `skip` units
// before the cursor. For "$ hello  " with 5 and 2, the cursor stands at column 9, the two blanks
// take columns 7 and 8, and the word is found in columns 2 to 7, the end being exclusive. Segments
// read as row, first column, end column.
TEST(TypedTextLocator, LocatesTheUnitsBeforeTheCursor) {
    struct Case {
        const char *name;
        std::int64_t cols;
        std::string text;
        // Counted in UTF-16 units, not columns: U+4E00 is one unit over two columns, so "a" and
        // that character are 2 units over columns 2 to 5.
        std::int64_t count, skip;
        bool allowBreaks;
        std::optional<std::string> expectedText;
        std::vector<Segment> segments;
        // False where cells and text do not match one to one: a wide character that did not fit in
        // the last column leaves it blank, and a hard break reads as a space that has no cell.
        bool exact = true;
    };
    const Case cases[] = {
        {"a word on a prompt", 20, "$ hello", 5, 0, false, "hello", {{0, 2, 7}}},
        {"trailing blanks skipped", 20, "$ hello  ", 5, 2, false, "hello", {{0, 2, 7}}},
        {"a letter among the blanks", 20, "$ hellox ", 5, 2, false, {}, {}},
        {"a word across a soft wrap",
         10,
         "$ abcdefghijk",
         11,
         0,
         false,
         "abcdefghijk",
         {{0, 2, 10}, {1, 0, 3}}},
        {"a wide character is one unit",
         20,
         "$ a\xE4\xB8\x80",
         2,
         0,
         false,
         "a\xE4\xB8\x80",
         {{0, 2, 5}}},
        {"outside the basic plane: two units",
         20,
         "$ \xF0\x9F\x98\x80",
         2,
         0,
         false,
         "\xF0\x9F\x98\x80",
         {{0, 2, 4}}},
        {"half of a character outside the basic plane",
         20,
         "$ \xF0\x9F\x98\x80",
         1,
         0,
         false,
         {},
         {}},
        {"a composed character counts all its units",
         20,
         "$ e\xCC\x81",
         2,
         0,
         false,
         "e\xCC\x81",
         {{0, 2, 3}}},
        {"wide character moved to the next row",
         5,
         "$ ab\xE4\xB8\x80",
         3,
         0,
         false,
         "ab\xE4\xB8\x80",
         {{0, 2, 4}, {1, 0, 2}},
         false},
        {"hard break not allowed", 20, "ab\r\ncd", 5, 0, false, {}, {}},
        {"hard break allowed reads as a space",
         20,
         "ab\r\ncd",
         5,
         0,
         true,
         "ab cd",
         {{0, 0, 2}, {1, 0, 2}},
         false},
        {"more than the text holds", 20, "ab", 3, 0, false, {}, {}},
        {"nothing asked", 20, "ab", 0, 0, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalRig rig(c.cols, 5);
        rig.feed(c.text);
        const auto slice = corvaneGridSlice(rig.terminal, c.count, c.skip, c.allowBreaks);
        ASSERT_EQ(slice.has_value(), c.expectedText.has_value());
        // Rows that expect no slice end here, so both optionals below hold a value.
        if (!slice)
            continue;
        EXPECT_EQ(slice->text, *c.expectedText);
        EXPECT_EQ(slice->segments, c.segments);
        EXPECT_EQ(slice->exact, c.exact);
    }
}

TEST(TypedTextLocator, NothingWhileScrolledBackOrWithMargins) {
    TerminalRig rig(20, 3, 100);
    // Five lines in three rows push two into the scrollback, so display row 0 is no longer the
    // bottom of the buffer.
    rig.feed("one\r\ntwo\r\nthree\r\nfour\r\n$ word");
    ASSERT_TRUE(corvaneGridSlice(rig.terminal, 4, 0, false));
    rig.buffer().setYDisp(0);
    EXPECT_FALSE(corvaneGridSlice(rig.terminal, 4, 0, false));
    // Back at the bottom first, so that only the margin mode can be what refuses the last request.
    rig.buffer().setYDisp(rig.buffer().yBase());
    rig.feed("\x1b[?69h");
    EXPECT_FALSE(corvaneGridSlice(rig.terminal, 4, 0, false));
}

TEST(TypedTextLocator, TargetRectanglesSkipRowsOffScreen) {
    CorvaneGridSlice slice{"abcdefghijk", {{4, 2, 10}, {5, 0, 3}}, false, true};
    CorvaneViewGeometry view{8, 16, 160, 5, 10};
    const auto target = corvaneTarget(slice, view);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->text, slice.text);
    // Row 4 lies above the screen that starts at row 5; row 5 is the top visible row.
    ASSERT_EQ(target->rects.size(), 1u);
    // y is measured from the bottom of the 160-high view: the top row starts at 160 - 16 = 144,
    // and three columns of 8 make the width 24.
    EXPECT_EQ(target->rects[0], (CorvaneTarget::Rect{0, 160 - 16, 24, 16}));

    view.displayOffset = 4;
    EXPECT_EQ(corvaneTarget(slice, view)->rects[0], (CorvaneTarget::Rect{16, 144, 64, 16}));
    // A live resize still yields a target, but without rectangles. It is switched off again below
    // so that the wide-run check stands alone.
    view.inLiveResize = true;
    EXPECT_TRUE(corvaneTarget(slice, view)->rects.empty());
    view.inLiveResize = false;
    slice.sawWide = true;
    view.wideRunNaturalFlow = true;
    EXPECT_TRUE(corvaneTarget(slice, view)->rects.empty());
    // No slice, or a geometry left at its defaults, gives no target at all, unlike the empty
    // rectangle lists above.
    EXPECT_FALSE(corvaneTarget(std::nullopt, view));
    EXPECT_FALSE(corvaneTarget(slice, CorvaneViewGeometry{}));
}
