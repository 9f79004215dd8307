// The search engine over logical lines: wraps, wide characters, composed characters, whole
// words, regular expressions, wrap-around, and the line cache staying on the current text.
#include "terminal/selection/SearchEngine.h"

#include "SelectionTestSupport.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/selection/SearchLineCache.h"
#include "terminal/selection/SearchService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace pictavo::term;
using pictavo::term::test::TerminalRig;

namespace {

// The size counts cells, not characters: a wide character takes two, and a cell left empty when a
// wide character moves to the next row counts as well.
struct Found {
    std::int64_t col, row, size;
};

} // namespace

TEST(SearchEngine, FindsTermsInLogicalLines) {
    struct Case {
        const char *name;
        std::int64_t cols;
        std::string text, term;
        std::optional<SearchOptions> options;
        std::optional<Found> expected;
    };
    // The flags stand for case sensitivity, regular expression and whole word, in that order.
    const SearchOptions whole{false, false, true}, regex{false, true, false},
        exact{true, false, false};
    // At 10 columns the "i" sits in column 8, column 9 stays empty, and the wide character and "x"
    // take three cells of the next row: 1 + 1 + 2 + 1 = 5. In the empty-cell case the cursor jumps
    // to column 4 after "ab", so columns 2 and 3 were never written and still match two blanks.
    const Case cases[] = {
        {"straddles a soft wrap", 10, "0123456789abcdef", "89ab", {}, Found{8, 0, 4}},
        {"wide character shifts the column", 10, "\xE4\xB8\x80 foo", "foo", {}, Found{3, 0, 3}},
        {"wide character moved to the next row leaves no blank",
         10,
         "abcdefghi\xE4\xB8\x80x",
         "i\xE4\xB8\x80x",
         {},
         Found{8, 0, 5}},
        {"wide character that fitted at the edge stays",
         4,
         "ab\xE4\xB8\x80\xE4\xB8\x80x",
         "\xE4\xB8\x80\xE4\xB8\x80x",
         {},
         Found{2, 0, 5}},
        {"match ending at a wrap ends at column 0 below",
         10,
         "0123456789abc",
         "789",
         {},
         Found{7, 0, 3}},
        {"case-insensitive by default", 20, "say Hello", "hELLO", {}, Found{4, 0, 5}},
        {"case-sensitive when asked", 20, "say Hello", "hello", exact, {}},
        {"whole word after a hyphen", 20, "foo-bar", "foo", whole, Found{0, 0, 3}},
        {"underscore joins a word", 20, "foo_bar", "foo", whole, {}},
        {"a later occurrence is tried", 20, "foobar foo", "foo", whole, Found{7, 0, 3}},
        {"regular expression", 20, "x bar baz", "ba[rz]", regex, Found{2, 0, 3}},
        {"empty-matching expression", 20, "abc", "x*", regex, {}},
        {"expression that does not compile", 20, "a(b", "(", regex, {}},
        {"letter inside a composed character", 20, "e\xCC\x81x ex", "ex", {}, Found{3, 0, 2}},
        {"composed character as a whole",
         20,
         "ab e\xCC\x81x",
         "\xC3\x89"
         "x",
         exact,
         {}},
        {"empty cells read as blanks", 20, "ab\x1b[5Gcd", "b  c", {}, Found{1, 0, 4}},
        {"empty term", 20, "abc", "", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalRig rig(c.cols, 5);
        rig.feed(c.text);
        SearchLineCache cache(rig.terminal);
        SearchEngine engine(rig.terminal, cache);
        const auto result = engine.find(c.term, 0, 0, c.options);
        // Both must agree on whether there is a match before either is read.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (!result)
            continue;
        EXPECT_EQ(result->col, c.expected->col);
        EXPECT_EQ(result->row, c.expected->row);
        EXPECT_EQ(result->size, c.expected->size);
    }
}

TEST(SearchEngine, RegularExpressionResultCarriesTheMatchedText) {
    TerminalRig rig(20, 5);
    rig.feed("id=4711;");
    SearchLineCache cache(rig.terminal);
    SearchEngine engine(rig.terminal, cache);
    const auto result = engine.find("[0-9]+", 0, 0, SearchOptions{false, true, false});
    ASSERT_TRUE(result);
    // The result's term is the text that matched, not the pattern that was searched for.
    EXPECT_EQ(result->term, "4711");
    EXPECT_EQ(result->col, 3);
    EXPECT_EQ(result->size, 4);
}

TEST(SearchEngine, NextAndPreviousWrapAround) {
    TerminalRig rig(20, 4, 0);
    rig.feed("foo\r\n\r\nx foo\r\nfoo");
    // The service remembers its place between calls, so each search goes on from the match before
    // it. That is why one service serves both loops.
    SearchService service(rig.terminal);
    const SearchOptions plain;
    std::vector<Position> next, previous;
    for (int i = 0; i < 4; ++i) {
        const auto r = service.findNext("foo", plain);
        ASSERT_TRUE(r);
        next.push_back({r->col, r->row});
    }
    // The fourth call runs past the last match and comes back to the first.
    EXPECT_EQ(next, (std::vector<Position>{{0, 0}, {2, 2}, {0, 3}, {0, 0}}));
    for (int i = 0; i < 4; ++i) {
        const auto r = service.findPrevious("foo", plain);
        ASSERT_TRUE(r);
        previous.push_back({r->col, r->row});
    }
    // From the first match, previous wraps to the last.
    EXPECT_EQ(previous, (std::vector<Position>{{0, 3}, {2, 2}, {0, 0}, {0, 3}}));
}

TEST(SearchEngine, SingleMatchOnTheLastRowIsFoundBothWays) {
    TerminalRig rig(20, 4, 0);
    rig.feed("\r\n\r\n\r\nonly here");
    SearchService service(rig.terminal);
    // With a single match, every step in either direction has to wrap round to the match it
    // started from; repeating shows that this does not wear off.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto next = service.findNext("here", {});
        ASSERT_TRUE(next);
        EXPECT_EQ(next->row, 3);
        const auto previous = service.findPrevious("here", {});
        ASSERT_TRUE(previous);
        EXPECT_EQ(previous->row, 3);
        EXPECT_EQ(previous->col, 5);
    }
}

TEST(SearchEngine, BackwardFromAContinuationRowSeesTheRowsAbove) {
    TerminalRig rig(10, 5, 0);
    // The first ten characters fill row 0 and the x's wrap onto row 1, so both rows are one
    // logical line. The selection below lies on row 1, and a search confined to that row would
    // miss the match at column 3 of row 0.
    rig.feed("ab needle xxxxxxxxxx");
    SearchLineCache cache(rig.terminal);
    SearchEngine engine(rig.terminal, cache);
    const auto result = engine.findPreviousWithSelection("needle", {}, std::string("needle"),
                                                         SearchSelection{{5, 1}, {6, 1}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->col, 3);
    EXPECT_EQ(result->row, 0);
}

TEST(SearchLineCache, FollowsNewOutputInAFullRing) {
    double now = 1000;
    // 990 rows of scrollback and 10 of screen make a ring of 1000. The 1100 lines and the cursor's
    // row need 1101, so 101 have already been trimmed and "needle" sits on row 600 - 101 = 499.
    TerminalRig rig(20, 10, 990);
    std::string text;
    for (int i = 0; i < 1100; ++i)
        text += (i == 600   ? "needle"
                 : i == 150 ? "gone away"
                            : "line " + std::to_string(i)) +
                std::string("\r\n");
    rig.feed(text);
    ASSERT_EQ(rig.buffer().lines().count(), 1000);
    SearchService service(rig.terminal, [&] { return now; });
    const auto first = service.findAll("needle", {}, 10);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(service.findAll("gone", {}, 10).size(), 1u);

    std::string more;
    for (int i = 0; i < 200; ++i)
        more += "more " + std::to_string(i) + "\r\n";
    rig.feed(more);
    // Five seconds is too short for entries to expire by age, so the cache has to notice the new
    // output itself.
    now += 5;
    const auto moved = service.findAll("needle", {}, 10);
    ASSERT_EQ(moved.size(), 1u);
    // Each new line pushed one out at the top, so the match moved up by 200, from row 499 to 299.
    // "gone away" was on row 49 and has left the buffer.
    EXPECT_EQ(moved[0].row, first[0].row - 200);
    // Reading the cells at the reported row shows that the row belongs to the current buffer and
    // not to an older numbering.
    EXPECT_EQ(rig.terminal.getText({0, moved[0].row}, {6, moved[0].row}), "needle");
    EXPECT_TRUE(service.findAll("gone", {}, 10).empty());

    // A rewrite in place keeps the line count and the trimmed count.
    rig.feed("\x1b[2;1Hreplaced text");
    const auto rewritten = service.findAll("replaced", {}, 10);
    ASSERT_EQ(rewritten.size(), 1u);
    // The cursor was sent to the second row of the screen, which is one below yBase.
    EXPECT_EQ(rewritten[0].row, rig.buffer().yBase() + 1);
}

TEST(SearchLineCache, DropsEntriesAfterFifteenSeconds) {
    double now = 50;
    TerminalRig rig(20, 5);
    rig.feed("one\r\ntwo");
    // The clock reads a variable of the test, so time passes without waiting.
    SearchLineCache cache(rig.terminal, [&] { return now; });
    cache.initLinesCache();
    cache.line(1);
    EXPECT_TRUE(cache.hasEntry(1));
    now += 14;
    cache.initLinesCache();
    EXPECT_TRUE(cache.hasEntry(1));
    // initLinesCache moved the timestamp from 50 to 64, so the lifetime restarts with each use.
    // The next call comes at 79, and a gap of exactly 15 already drops the entries.
    EXPECT_EQ(cache.lastAccessTimestamp(), 64);
    now += 15;
    cache.initLinesCache();
    EXPECT_FALSE(cache.hasEntry(1));
}

TEST(SearchLineCache, LineStringsJoinWrapsAndMarkRowStarts) {
    TerminalRig rig(4, 5);
    rig.feed("abcde\xE4\xB8\x80xy\r\nz");
    SearchLineCache cache(rig.terminal);
    cache.initLinesCache();
    const auto &entry = cache.line(0);
    // At 4 columns the rows hold "abcd", then "e", the wide character and "x", then "y". Offsets
    // count UTF-16 units, not cells: the wide character is one unit, so the third row starts at 7
    // and not at 8.
    EXPECT_EQ(entry.lineAsString, u"abcde\u4E00xy");
    EXPECT_EQ(std::vector<std::int64_t>(entry.lineOffsets.begin(), entry.lineOffsets.end()),
              (std::vector<std::int64_t>{0, 4, 7}));
    EXPECT_EQ(cache.line(3).lineAsString, u"z");
}

TEST(SearchLineCache, StartsOverOnceAsManyEntriesWereReplacedAsItHasSlots) {
    TerminalRig rig(20, 5, 0);
    rig.feed("a\r\nb\r\nc");
    // The clock stands still, so entries cannot be dropped for their age here.
    SearchLineCache cache(rig.terminal, [] { return 1.0; });
    cache.initLinesCache();
    for (std::int64_t row = 0; row < 5; ++row)
        cache.line(row);
    for (int i = 0; i < 5; ++i) {
        rig.feed("\x1b[1;1H" + std::to_string(i));
        // The rewritten row must read back as its new text at once, before initLinesCache runs
        // again.
        EXPECT_EQ(std::u16string_view(cache.line(0).lineAsString),
                  std::u16string(1, char16_t(u'0' + i)));
        cache.initLinesCache();
        EXPECT_TRUE(cache.hasEntry(2)) << i; // untouched lines stay while few were replaced
    }
    rig.feed("\x1b[1;1Hz");
    cache.line(0);
    cache.initLinesCache();
    // Five replacements in a cache of five rows left the untouched entries in place; the sixth
    // makes initLinesCache empty it.
    EXPECT_FALSE(cache.hasEntry(2));
}

TEST(SearchEngine, BacktrackingExpressionGivesUpInsteadOfHoldingTheTerminal) {
    TerminalRig rig(80, 10, 3000);
    std::string text;
    // Forty letters do not fill 80 columns, so each row is a logical line of its own, and the
    // scrollback of 3000 keeps them all.
    for (int i = 0; i < 2000; ++i)
        text += std::string(40, 'a') + "\r\n";
    rig.feed(text + "ab");
    SearchLineCache cache(rig.terminal);
    SearchEngine engine(rig.terminal, cache);
    const SearchOptions regex{false, true, false};
    // Each line alone may use the whole time limit; 2,000 of them in turn take minutes. The
    // first line runs out of time, and no other is tried.
    const std::uint64_t before = SearchEngine::regexLinesOnThisThread();
    // No line contains a "c", so the nested repeats try the very many ways of splitting forty
    // letters before they could fail.
    EXPECT_FALSE(engine.find("(a+)+c", 0, 0, regex));
    // The counter runs on across searches on this thread, so the difference from the earlier
    // reading is what counts.
    EXPECT_EQ(SearchEngine::regexLinesOnThisThread() - before, 1u);
    // Another pattern is tried afresh: every line up to the match.
    const std::uint64_t afresh = SearchEngine::regexLinesOnThisThread();
    // The match is on the very last line, so the 2,000 lines before it must be tried. Giving up on
    // one pattern must not carry over to another.
    EXPECT_TRUE(engine.find("a+b", 0, 0, regex));
    EXPECT_GE(SearchEngine::regexLinesOnThisThread() - afresh, 2000u);
}
