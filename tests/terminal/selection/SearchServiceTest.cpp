// The search front and the view's find operations: stepping through matches, typing ahead,
// match ranges becoming selections, the match summary, and scrolling a match into view.
#include "terminal/selection/SearchService.h"

#include "SelectionTestSupport.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/selection/TerminalViewSearch.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::TerminalRig;

namespace {

// A terminal with both services and the view's find operations wired to them.
struct SearchRig {
    TerminalRig rig;
    SearchService search{rig.terminal};
    SelectionService selection{rig.terminal};
    std::vector<std::int64_t> scrolledTo;
    int lockedRuns = 0;
    TerminalViewSearch view{
        rig.terminal, &search, &selection,
        TerminalViewSearch::Hooks{[this](const std::function<void()> &work) {
                                      ++lockedRuns;
                                      work();
                                  },
                                  [this](std::int64_t top) { scrolledTo.push_back(top); }}};

    SearchRig(std::int64_t cols, std::int64_t rows, std::int64_t scrollback, std::string_view text)
        : rig(cols, rows, scrollback) {
        rig.feed(text);
    }
    std::int64_t nextCol(const std::string &term) {
        const auto r = search.findNext(term, {});
        return r ? r->col : -1;
    }
};

} // namespace

TEST(SearchService, TypingAheadKeepsTheMatchInPlace) {
    SearchRig s(20, 3, 0, "foobar foo");
    EXPECT_EQ(s.nextCol("foo"), 0);
    EXPECT_EQ(s.nextCol("foob"), 0); // a longer term first tries the current match
    EXPECT_EQ(s.nextCol("foo"), 0);  // so does a shorter one
    EXPECT_EQ(s.nextCol("foo"), 7);  // the same term again moves on
    EXPECT_EQ(s.nextCol("foo"), 0);  // and wraps
    EXPECT_EQ(s.nextCol(""), -1);
    EXPECT_FALSE(s.search.state.cachedSearchTerm);
    EXPECT_FALSE(s.search.lastSelection);
}

TEST(SearchService, FindAllListsMatchesWithoutOverlap) {
    SearchRig s(20, 3, 0, "aaaa\r\naaa");
    const auto all = s.search.findAll("aa", {}, 10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].col, 0);
    EXPECT_EQ(all[1].col, 2);
    EXPECT_EQ(all[2].row, 1);
    EXPECT_EQ(s.search.findAll("aa", {}, 0).size(), 0u);
    EXPECT_FALSE(s.search.lastResult); // listing leaves the find state alone
}

TEST(SearchService, MatchRangeEndsAfterTheLastCell) {
    struct Case {
        const char *name;
        std::string text, term;
        Position start, end;
    };
    const Case cases[] = {
        {"inside a row", "abcdef", "cd", {2, 0}, {4, 0}},
        {"at the right edge: column 0 below", "abcdefghij", "ij", {8, 0}, {0, 1}},
        {"across a wrap", "abcdefghijklm", "ijk", {8, 0}, {1, 1}},
        {"on the last row: clamped to its column 0", "\r\n\r\nabcdefghij", "ij", {8, 2}, {0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SearchRig s(10, 3, 0, c.text);
        ASSERT_TRUE(s.view.findNext(c.term, {}, false));
        EXPECT_EQ(s.selection.start, c.start);
        EXPECT_EQ(s.selection.end, c.end);
        EXPECT_TRUE(s.selection.active());
        EXPECT_EQ(s.lockedRuns, 1);
    }
}

TEST(SearchService, ViewFindContinuesFromTheSelectionAndClearsOnFailure) {
    SearchRig s(20, 3, 0, "one two one two");
    s.selection.setSelection({5, 0}, {6, 0}); // a selection made by hand
    ASSERT_TRUE(s.view.findNext("one", {}, false));
    EXPECT_EQ(s.selection.start, (Position{8, 0}));
    ASSERT_TRUE(s.view.findPrevious("one", {}, false));
    EXPECT_EQ(s.selection.start, (Position{0, 0}));

    EXPECT_FALSE(s.view.findNext("three", {}, false));
    EXPECT_FALSE(s.selection.active());
    EXPECT_FALSE(s.search.lastResult);
    EXPECT_FALSE(s.search.lastSelection);

    ASSERT_TRUE(s.view.findNext("two", {}, false));
    s.view.clearSearch();
    EXPECT_FALSE(s.selection.active());
    EXPECT_FALSE(s.search.state.cachedSearchTerm);
}

TEST(SearchService, SummaryCountsAndPlacesTheCurrentMatch) {
    SearchRig s(20, 3, 0, "foo foo foo");
    s.view.findNext("foo", {}, false);
    s.view.findNext("foo", {}, false);
    EXPECT_EQ(s.view.searchMatchSummary("foo", {}, 100),
              (std::pair<std::int64_t, std::int64_t>{2, 3}));
    s.view.findNext("foo", {}, false);
    EXPECT_EQ(s.view.searchMatchSummary("foo", {}, 2),
              (std::pair<std::int64_t, std::int64_t>{0, 2}));
    TerminalViewSearch unwired(s.rig.terminal, nullptr, nullptr, {});
    EXPECT_EQ(unwired.searchMatchSummary("foo", {}, 5),
              (std::pair<std::int64_t, std::int64_t>{0, 0}));
    EXPECT_FALSE(unwired.findNext("foo", {}, true));
}

TEST(SearchService, RevealScrollsTheMatchToTheMiddle) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += (i == 20 ? "target" : i == 97 ? "late" : "filler") + std::string("\r\n");
    SearchRig s(20, 10, 1000, text);
    const std::int64_t count = s.rig.buffer().lines().count();
    ASSERT_TRUE(s.view.findNext("target", {}, true));
    ASSERT_TRUE(s.view.findNext("late", {}, true)); // on screen already: no scrolling
    ASSERT_EQ(s.scrolledTo.size(), 1u);
    EXPECT_EQ(s.scrolledTo[0], 20 - 5);
    s.rig.buffer().setYDisp(0);
    s.view.scrollToReveal(count - 2); // near the end: the top stops at the last screenful
    ASSERT_EQ(s.scrolledTo.size(), 2u);
    EXPECT_EQ(s.scrolledTo[1], count - 10);

    s.rig.feed("\x1b[?1049h"); // the alternate screen does not scroll
    s.view.scrollToReveal(0);
    EXPECT_EQ(s.scrolledTo.size(), 2u);
}
