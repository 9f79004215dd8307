// The selection model: double-click runs and bracket matching, extension, select all and the
// selection following its text while the scrollback trims lines.
#include "terminal/selection/SelectionService.h"

#include "SelectionTestSupport.h"
#include "terminal/buffer/Buffer.h"

#include <gtest/gtest.h>

#include <string>

using namespace pictavo::term;
using pictavo::term::test::TerminalRig;

namespace {

std::string rows(int n, std::string_view text) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += std::string(text) + "\r\n";
    return out;
}

} // namespace

TEST(SelectionService, DoubleClickSelectsTheRunUnderTheClick) {
    struct Case {
        const char *name;
        std::string row;
        std::int64_t col;
        Position start, end;
        bool hasRange;
    };
    const Case cases[] = {
        {"token with joiners", "x a.b_c-d y", 4, {2, 0}, {9, 0}, true},
        {"dot does not start a word", "a.b", 1, {1, 0}, {1, 0}, false},
        {"digits start a word", "v 12.5 w", 3, {2, 0}, {6, 0}, true},
        {"non-latin letters", "x \xC3\xA9t\xC3\xA9 y", 3, {2, 0}, {5, 0}, true},
        {"run of blanks", "ab   cd", 3, {2, 0}, {5, 0}, true},
        {"never-written cells to the edge", "ab", 10, {2, 0}, {20, 0}, true},
        {"click past the edge clamps", "ab", 99, {2, 0}, {20, 0}, true},
        {"punctuation selects nothing", "a + b", 2, {2, 0}, {2, 0}, false},
        {"brackets nest", "f(a[1], b)", 1, {1, 0}, {10, 0}, true},
        {"stray closer is ignored", "(a]b)", 0, {0, 0}, {5, 0}, true},
        {"closer searches backwards", "x{a(b)c}", 7, {1, 0}, {8, 0}, true},
        {"unmatched opener", "(ab", 0, {0, 0}, {0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalRig rig(20, 5);
        rig.feed(c.row);
        SelectionService selection(rig.terminal);
        const int before = rig.delegate->changes;
        selection.selectWordOrExpression({c.col, 0}, rig.buffer());
        EXPECT_EQ(selection.start, c.start);
        EXPECT_EQ(selection.end, c.end);
        EXPECT_EQ(selection.hasSelectionRange, c.hasRange);
        EXPECT_TRUE(selection.active());
        EXPECT_EQ(selection.selectionMode, SelectionService::SelectionMode::word);
        EXPECT_EQ(rig.delegate->changes, before + 1);
    }
}

TEST(SelectionService, ClosingBracketFindsItsOpenerFarUpTheScrollback) {
    TerminalRig rig(20, 10, 1000);
    rig.feed("(\r\n" + rows(300, "  text") + "x)");
    const std::int64_t closerRow = rig.buffer().yBase() + rig.buffer().y();
    ASSERT_GT(closerRow, 300);
    SelectionService selection(rig.terminal);
    selection.selectWordOrExpression({1, closerRow}, rig.buffer());
    EXPECT_EQ(selection.start, (Position{0, 0}));
    EXPECT_EQ(selection.end, (Position{2, closerRow}));
    EXPECT_EQ(selection.getSelectedText().substr(0, 3), "(\n ");
}

TEST(SelectionService, OpeningBracketLooksOnlyAsFarAsTheLastVisibleRow) {
    TerminalRig rig(20, 10, 1000);
    rig.feed("(\r\n" + rows(15, "text") + ")");
    SelectionService selection(rig.terminal);
    // At the bottom, the closer is on screen and found.
    selection.selectWordOrExpression({0, 0}, rig.buffer());
    EXPECT_EQ(selection.end, (Position{1, 16}));
    // Scrolled to the top, it lies below the last visible row.
    rig.buffer().setYDisp(0);
    selection.selectWordOrExpression({0, 0}, rig.buffer());
    EXPECT_EQ(selection.start, (Position{0, 0}));
    EXPECT_EQ(selection.end, (Position{0, 0}));
    EXPECT_FALSE(selection.hasSelectionRange);
}

TEST(SelectionService, TrimmingMovesTheSelectionWithItsText) {
    TerminalRig rig(20, 5);
    SelectionService selection(rig.terminal);

    selection.start = {4, 2};
    selection.end = {6, 10};
    selection.wordSelectionAnchor = SelectionService::Range{{1, 5}, {3, 5}};
    selection.setActive(true);
    int before = rig.delegate->changes;
    selection.scrollbackTrimmed(3);
    EXPECT_EQ(selection.start, (Position{0, 0}));
    EXPECT_EQ(selection.end, (Position{6, 7}));
    EXPECT_TRUE(selection.active());
    EXPECT_TRUE(selection.hasSelectionRange);
    ASSERT_TRUE(selection.wordSelectionAnchor);
    EXPECT_EQ(selection.wordSelectionAnchor->first, (Position{1, 2}));
    EXPECT_EQ(rig.delegate->changes, before);

    selection.setSelection({0, 1}, {5, 2});
    before = rig.delegate->changes;
    selection.scrollbackTrimmed(3);
    EXPECT_FALSE(selection.active());
    EXPECT_EQ(rig.delegate->changes, before + 1);

    // Nothing happens while inactive or for no lines.
    selection.scrollbackTrimmed(3);
    EXPECT_EQ(rig.delegate->changes, before + 1);
}

TEST(SelectionService, SelectAllReachesTheRingCapacity) {
    TerminalRig rig(10, 5, 100);
    rig.feed("one\r\ntwo");
    SelectionService selection(rig.terminal);
    selection.selectAll();
    EXPECT_EQ(selection.start, (Position{0, 0}));
    EXPECT_EQ(selection.end, (Position{9, 104}));
    EXPECT_TRUE(selection.hasSelectionRange);
    EXPECT_EQ(selection.getSelectedText().substr(0, 7), "one\ntwo");
}

TEST(SelectionService, WordModeDragKeepsTheDoubleClickedWord) {
    TerminalRig rig(20, 5);
    rig.feed("foo bar baz");
    SelectionService selection(rig.terminal);
    selection.selectWordOrExpression({9, 0}, rig.buffer());
    ASSERT_EQ(selection.start, (Position{8, 0}));

    selection.dragExtend({1, 0}); // left onto "foo": snaps to its start, keeps "baz"
    EXPECT_EQ(selection.start, (Position{0, 0}));
    EXPECT_EQ(selection.end, (Position{11, 0}));
    EXPECT_EQ(selection.getSelectedText(), "foo bar baz");

    selection.dragExtend({9, 0}); // back inside the word
    EXPECT_EQ(selection.start, (Position{8, 0}));
    EXPECT_EQ(selection.end, (Position{11, 0}));

    selection.dragExtend({15, 0}); // into the blank cells to the right
    EXPECT_EQ(selection.start, (Position{8, 0}));
    EXPECT_EQ(selection.end, (Position{20, 0}));
}

TEST(SelectionService, ShiftClickFlipsAcrossTheAnchor) {
    TerminalRig rig(20, 5);
    rig.feed("abcdefghijkl");
    SelectionService selection(rig.terminal);
    selection.setSoftStart({5, 0});
    selection.dragExtend({10, 0});
    selection.shiftExtend({2, 0});
    EXPECT_EQ(selection.start, (Position{10, 0}));
    EXPECT_EQ(selection.end, (Position{2, 0}));
    EXPECT_EQ(selection.getSelectedText(), "cdefghij");
    selection.shiftExtend({12, 0});
    EXPECT_EQ(selection.start, (Position{2, 0}));
    EXPECT_EQ(selection.end, (Position{12, 0}));
}

TEST(SelectionService, SetSelectionClampsFromAboveOnly) {
    TerminalRig rig(20, 5, 0);
    SelectionService selection(rig.terminal);
    selection.setSelection({-3, 1}, {50, 99});
    EXPECT_EQ(selection.start, (Position{-3, 1}));
    EXPECT_EQ(selection.end, (Position{19, 4}));
    selection.setSelection({2, 2}, {2, 2});
    EXPECT_FALSE(selection.hasSelectionRange);
    EXPECT_EQ(selection.getSelectedText(), "");
}

TEST(SelectionService, RowAndNoneKeepTheirBookkeeping) {
    TerminalRig rig(20, 5);
    SelectionService selection(rig.terminal);
    selection.select(3);
    EXPECT_EQ(selection.end, (Position{19, 3}));
    EXPECT_TRUE(selection.selectingRows);
    EXPECT_EQ(selection.selectionMode, SelectionService::SelectionMode::row);
    const int before = rig.delegate->changes;
    selection.selectNone();
    selection.selectNone(); // already inactive: no second notification
    EXPECT_EQ(rig.delegate->changes, before + 1);
    EXPECT_FALSE(selection.pivot);
    EXPECT_EQ(selection.selectionMode, SelectionService::SelectionMode::character);
    EXPECT_EQ(selection.debugDescription(),
              "[Selection (active=false, start=col=0 row=3 end=col=19 row=3 hasSR=true pivot=nil]");
}
