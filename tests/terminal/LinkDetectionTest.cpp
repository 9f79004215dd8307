// Links under a cell: OSC 8 hyperlinks found from any of their cells, and URLs and paths found
// in the text, joined across wrapped rows and rows broken by hand.
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// Discards whatever the terminal answers, since these tests look only at what it stored from its
// input.
struct LinkSink : TerminalDelegate {
    void send(Terminal &, std::span<const std::uint8_t>) override {}
};

// A terminal of a given size with its delegate. `host` is declared before `t`, so the terminal is
// destroyed first and the rig's reference keeps the delegate alive until then.
struct LinkRig {
    std::shared_ptr<LinkSink> host = std::make_shared<LinkSink>();
    std::unique_ptr<Terminal> t;
    LinkRig(std::int64_t cols, std::int64_t rows) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        t = std::make_unique<Terminal>(host, o);
    }
    // Looks up a cell by screen row, which counts from the top of the viewport. Tests that need a
    // row scrolled out of view call `linkMatch` with `inBuffer` instead.
    std::optional<LinkMatch> at(std::int64_t col, std::int64_t row,
                                LinkLookupMode mode = LinkLookupMode::explicitAndImplicit) {
        return t->linkMatch(LinkLookupLocation::onScreen(Position{col, row}), mode);
    }
};

const std::string kOsc = "\x1b]";
const std::string kSt = "\x1b\\";

TEST(LinkDetection, ExplicitLinksCoverTheirRun) {
    struct Case {
        const char *name;
        std::string input;
        std::int64_t col;
        // Nullopt means that no link may be found, and `range` is then not compared.
        std::optional<std::string> text;
        ColumnRange range;
    };
    const Case cases[] = {
        {"inside a link",
         "ab" + kOsc + "8;id=1;http://x" + kSt + "link" + kOsc + "8;;" + kSt,
         3,
         "http://x",
         {2, 7}},
        {"outside any link",
         "ab" + kOsc + "8;;http://x" + kSt + "link" + kOsc + "8;;" + kSt,
         0,
         std::nullopt,
         {}},
        {"neighbouring links split at the payload change",
         kOsc + "8;;http://a" + kSt + "aa" + kOsc + "8;;http://b" + kSt + "bb" + kOsc + "8;;" + kSt,
         3,
         "http://b",
         {2, 5}},
        {"a payload without ; is no link", kOsc + "8;nolink" + kSt, 0, std::nullopt, {}},
        {"the right half of a wide character",
         kOsc + "8;;http://w" + kSt + "\xe4\xb8\x80" + kOsc + "8;;" + kSt + " x",
         1,
         "http://w",
         {0, 2}},
        {"a column past the screen is clamped",
         "\x1b[1;8H" + kOsc + "8;;http://e" + kSt + "abc" + kOsc + "8;;" + kSt,
         50,
         "http://e",
         {7, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Ten columns matter to the last case: its text starts at column 7 and fills the row to
        // column 9, so the asked column 50 must become 9 to hit it.
        LinkRig rig(10, 3);
        rig.t->feed(c.input);
        const auto match = rig.at(c.col, 0);
        // Fatal, because the checks below dereference both optionals once the empty case is
        // skipped.
        ASSERT_EQ(match.has_value(), c.text.has_value());
        if (!match)
            continue;
        EXPECT_EQ(match->text, *c.text);
        EXPECT_EQ(match->range, c.range);
        EXPECT_TRUE(match->isExplicit);
        // An explicit link is reported on the asked row alone, so its row list has one entry that
        // repeats `range`.
        EXPECT_EQ(match->rowRanges, (std::vector<LinkMatch::RowRange>{{match->row, c.range}}));
        // `link` gives just the target text, and must agree with `linkMatch` even when the text is
        // not searched.
        EXPECT_EQ(rig.t->link(LinkLookupLocation::onScreen(Position{c.col, 0}),
                              LinkLookupMode::explicitOnly),
                  c.text);
    }
}

TEST(LinkDetection, ScreenRowsCountFromTheViewport) {
    LinkRig rig(10, 2);
    // On a two-row screen the first line feed moves to the lower row and the other two scroll one
    // row each. The link ends up two rows above the viewport, with an empty row at the top of the
    // screen.
    rig.t->feed(kOsc + "8;;http://old" + kSt + "old" + kOsc + "8;;" + kSt + "\r\n\r\n\r\nnew");
    const std::int64_t yDisp = rig.t->activeBuffer().yDisp();
    ASSERT_GE(yDisp, 2);
    EXPECT_EQ(rig.at(0, 0), std::nullopt);
    // The same link is still reachable by its buffer row, which does not depend on the viewport.
    const auto viaBuffer = rig.t->linkMatch(LinkLookupLocation::inBuffer(Position{1, yDisp - 2}),
                                            LinkLookupMode::explicitOnly);
    ASSERT_TRUE(viaBuffer);
    EXPECT_EQ(viaBuffer->text, "http://old");
    EXPECT_EQ(viaBuffer->row, yDisp - 2);
    // Row -5 becomes row 0, where the link was written, so the whole match is equal, its reported
    // row included.
    EXPECT_EQ(rig.t->linkMatch(LinkLookupLocation::inBuffer(Position{1, -5}),
                               LinkLookupMode::explicitOnly),
              viaBuffer)
        << "rows are clamped into the buffer";
}

TEST(LinkDetection, ImplicitLinksInTheText) {
    using Rows = std::vector<LinkMatch::RowRange>;
    struct Case {
        const char *name;
        std::int64_t cols;
        std::string input;
        // The cell asked about, as column and screen row.
        Position at;
        std::optional<std::string> text;
        // The link's columns on the asked row only, end excluded; `rowRanges` lists them for every
        // row the link covers. The 30-character URL wrapped at 20 columns has {3, 20} above and
        // {0, 13} below, so `range` changes with the row asked while `text` stays whole.
        ColumnRange range;
        Rows rowRanges;
    };
    const Case cases[] = {
        {"a full stop after a URL is left out",
         40,
         "go https://a.io/x. ok",
         {5, 0},
         "https://a.io/x",
         {3, 17},
         {{0, {3, 17}}}},
        {"so is a comma",
         40,
         "https://a.io/x, ok",
         {0, 0},
         "https://a.io/x",
         {0, 14},
         {{0, {0, 14}}}},
        {"a closing bracketed group stays",
         40,
         "see https://w.org/F_(b) x",
         {20, 0},
         "https://w.org/F_(b)",
         {4, 23},
         {{0, {4, 23}}}},
        {"a soft-wrapped URL from its upper row",
         20,
         "xx https://example.com/abcdefghij",
         {5, 0},
         "https://example.com/abcdefghij",
         {3, 20},
         {{0, {3, 20}}, {1, {0, 13}}}},
        {"a soft-wrapped URL from its lower row",
         20,
         "xx https://example.com/abcdefghij",
         {2, 1},
         "https://example.com/abcdefghij",
         {0, 13},
         {{0, {3, 20}}, {1, {0, 13}}}},
        {"a hard break is joined, the lower row's leading spaces left out",
         20,
         "xx https://example.c\r\n   om/path",
         {4, 1},
         "https://example.com/path",
         {3, 10},
         {{0, {3, 20}}, {1, {3, 10}}}},
        {"a hard break short of the edge slack is not joined",
         20,
         "https://ex.co/a\r\n/cd.txt",
         {2, 0},
         "https://ex.co/a",
         {0, 15},
         {{0, {0, 15}}}},
        {"with 80 columns the slack is 16: a row ending in column 64 joins",
         80,
         std::string(56, 'x') + " http://a" + "\r\n/cd",
         {60, 0},
         "http://a/cd",
         {57, 65},
         {{0, {57, 65}}, {1, {0, 3}}}},
        {"with 80 columns a row ending in column 63 does not",
         80,
         std::string(55, 'x') + " http://a" + "\r\n/cd",
         {60, 0},
         "http://a",
         {56, 64},
         {{0, {56, 64}}}},
        {"with 10 columns the slack is 2",
         10,
         "http://ab\r\n/cd",
         {0, 1},
         "http://ab/cd",
         {0, 3},
         {{0, {0, 9}}, {1, {0, 3}}}},
        {"with 9 columns it is also 2",
         9,
         "http://a\r\n/cd",
         {0, 0},
         "http://a/cd",
         {0, 8},
         {{0, {0, 8}}, {1, {0, 3}}}},
        {"characters on the break that cannot continue a link",
         20,
         "xx https://example.c\r\n\"om/path\"",
         {4, 0},
         "https://example.c",
         {3, 20},
         {{0, {3, 20}}}},
        {"a path right after a prompt's dollar sign is skipped",
         40,
         "host$/tmp/a.txt",
         {8, 0},
         std::nullopt,
         {},
         {}},
        {"a cell after the end of the text", 40, "https://a.io", {15, 0}, std::nullopt, {}, {}},
        {"wide characters take both their cells, asked from a right half",
         40,
         "cat /tmp/\xe4\xb8\xad\xe6\x96\x87.txt now",
         {10, 0},
         "/tmp/\xe4\xb8\xad\xe6\x96\x87.txt",
         {4, 17},
         {{0, {4, 17}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Five rows hold every case without scrolling, so the screen row asked about is also the
        // buffer row that `match->row` reports.
        LinkRig rig(c.cols, 5);
        rig.t->feed(c.input);
        const auto match = rig.at(c.at.col, c.at.row);
        // On a mismatch the message shows the text of a link that was not expected.
        ASSERT_EQ(match.has_value(), c.text.has_value()) << (match ? match->text : "");
        if (!match)
            continue;
        EXPECT_EQ(match->text, *c.text);
        EXPECT_EQ(match->row, c.at.row);
        EXPECT_EQ(match->range, c.range);
        EXPECT_FALSE(match->isExplicit);
        EXPECT_EQ(match->rowRanges, c.rowRanges);
        // No case holds an OSC 8 sequence, so the same cell has nothing to offer once the text is
        // left out of the search.
        EXPECT_EQ(rig.at(c.at.col, c.at.row, LinkLookupMode::explicitOnly), std::nullopt);
    }
}

// The visible text is itself a URL, so both kinds of link lie under the cell and the result shows
// which one is preferred.
TEST(LinkDetection, ExplicitLinksWinOverTheText) {
    LinkRig rig(40, 2);
    rig.t->feed(kOsc + "8;;http://target" + kSt + "https://shown.io" + kOsc + "8;;" + kSt);
    const auto match = rig.at(3, 0);
    ASSERT_TRUE(match);
    EXPECT_TRUE(match->isExplicit);
    EXPECT_EQ(match->text, "http://target");
}

TEST(LinkDetection, TheJoinedTextIsCappedAroundTheAskedCell) {
    LinkRig rig(80, 5);
    // These 6014 characters take 76 rows of 80 on a five-row screen, so the start has scrolled
    // away and is asked for by buffer row.
    rig.t->feed("https://x.org/" + std::string(6000, 'a'));
    const auto match = rig.t->linkMatch(LinkLookupLocation::inBuffer(Position{10, 0}),
                                        LinkLookupMode::explicitAndImplicit);
    ASSERT_TRUE(match);
    // The asked cell is near the start, so the cap cuts only the far end: characters 0 to 2047
    // remain, and the last of them is in row 2047 / 80 = 25.
    EXPECT_EQ(match->text.size(), 2048u);
    // `rfind` with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(match->text.rfind("https://x.org/aaa", 0), 0u);
    ASSERT_FALSE(match->rowRanges.empty());
    EXPECT_EQ(match->rowRanges.front().row, 0);
    EXPECT_EQ(match->rowRanges.back().row, 2047 / 80);
}

} // namespace
