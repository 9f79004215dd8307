/*
 * Checks how a terminal buffer rearranges its lines, cursor and counters when its size changes.
 * Most tests write text into a small screen, call resize, and compare the ring, one list holding
 * scrollback and screen, with what is expected. The table pins exact layouts, while the random
 * tests check rules that hold at any size: the logical text is kept and the screen lies wholly
 * inside the ring. A buffer whose scrollback is std::nullopt is not re-wrapped, whereas a
 * scrollback of 0 still is.
 */
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"
#include "terminal/support/CellText.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

std::vector<bool> wrappedFlags(Buffer &b) {
    std::vector<bool> out;
    for (std::int64_t i = 0; i < b.lines().count(); ++i)
        out.push_back(b.lines()[i].isWrapped());
    return out;
}

// One resize and the full state expected after it. In the written text "\n" starts the next row at
// column 0 and W becomes a wide character; in the ring text "_" is its second half and "." an
// empty cell.
struct ReflowCase {
    const char *name;
    std::int64_t cols, rows;
    // std::nullopt means a buffer without scrollback, whose lines are not reflowed.
    std::optional<std::int64_t> scrollback;
    const char *written;
    std::int64_t newCols, newRows;
    // Expected ring, wrapped flags, cursor, screen top, viewport top, lines counted as dropped.
    std::vector<std::string> ring;
    // True marks a row that continues the row above it.
    std::vector<bool> wrapped;
    // y counts from the screen top, so the cursor's ring row is yBase + y. In the first case that
    // is 2 + 2 = 4, the blank last line.
    std::int64_t x, y, yBase, yDisp, linesTop;
};

// No text overflows its ring before the resize, so linesTop shows what the resize alone removed.
// Example of a full ring: 2 rows plus 2 lines of scrollback hold 4 lines; at 4 columns the a and b
// lines split in two, making 6, so the two oldest go and linesTop is 2.
const ReflowCase reflowCases[] = {
    {"widening joins a wrapped line; scrollback above moves the viewport up",
     8,
     3,
     10,
     "1\n2\n3\nabcdefghijkl\n",
     16,
     3,
     {"1...............", "2...............", "3...............", "abcdefghijkl....",
      "................"},
     {false, false, false, false, false},
     0,
     2,
     2,
     2,
     1},
    {"widening without scrollback moves the cursor up and appends a blank line",
     8,
     3,
     10,
     "abcdefghijkl\n",
     16,
     3,
     {"abcdefghijkl....", "................", "................"},
     {false, false, false},
     0,
     1,
     0,
     0,
     1},
    {"a wide character cut by the new edge moves to the next line",
     6,
     3,
     10,
     "abcdefWgh\n",
     7,
     3,
     {"abcdef.", "W_gh...", "......."},
     {false, true, false},
     0,
     2,
     0,
     0,
     0},
    {"a wide character that wrapped early joins without its gap",
     6,
     3,
     10,
     "abcdeWfgh\n",
     8,
     3,
     {"abcdeW_f", "gh......", "........"},
     {false, true, false},
     0,
     2,
     0,
     0,
     0},
    {"narrowing splits a full line into a wrapped pair",
     8,
     3,
     10,
     "abcdefgh\n",
     4,
     3,
     {"abcd", "efgh", "...."},
     {false, true, false},
     0,
     2,
     0,
     0,
     0},
    {"a wide character that would start in the last column goes to the next line",
     8,
     3,
     10,
     "abcdWgh\n",
     5,
     3,
     {"abcd.", "W_gh.", "....."},
     {false, true, false},
     0,
     2,
     0,
     0,
     0},
    {"a short unwrapped line is only cut",
     8,
     3,
     10,
     "abc\nxy",
     4,
     3,
     {"abc.", "xy..", "...."},
     {false, false, false},
     2,
     1,
     0,
     0,
     0},
    {"the cursor's group keeps its layout when narrowing",
     4,
     3,
     10,
     "abcdefg",
     2,
     3,
     {"ab", "ef", ".."},
     {false, true, false},
     1,
     1,
     0,
     0,
     0},
    {"the cursor's group keeps its layout when widening",
     4,
     3,
     10,
     "abcdefg",
     8,
     3,
     {"abcd....", "efg.....", "........"},
     {false, true, false},
     3,
     1,
     0,
     0,
     0},
    {"narrowing a full ring drops the oldest lines and counts them",
     8,
     2,
     2,
     "aaaaaaaa\nbbbbbbbb\ncc\n",
     4,
     2,
     {"bbbb", "bbbb", "cc..", "...."},
     {false, true, false, false},
     0,
     1,
     2,
     2,
     2},
    {"more rows pull scrollback lines down and move the cursor with them",
     4,
     3,
     10,
     "1\n2\n3\n4\n5",
     4,
     5,
     {"1...", "2...", "3...", "4...", "5..."},
     {false, false, false, false, false},
     1,
     4,
     0,
     0,
     0},
    {"more rows without scrollback append blank lines",
     4,
     3,
     10,
     "1\n2",
     4,
     5,
     {"1...", "2...", "....", "....", "...."},
     {false, false, false, false, false},
     1,
     1,
     0,
     0,
     0},
    {"fewer rows with the cursor on the bottom push top lines into the scrollback",
     4,
     4,
     10,
     "1\n2\n3\n4",
     4,
     2,
     {"1...", "2...", "3...", "4..."},
     {false, false, false, false},
     1,
     1,
     2,
     2,
     0},
    {"fewer rows with the cursor near the top remove blank lines below it first",
     4,
     4,
     10,
     "1",
     4,
     2,
     {"1...", "...."},
     {false, false},
     1,
     0,
     0,
     0,
     0},
    {"fewer rows shrink the ring of a buffer without scrollback and count what falls off",
     4,
     4,
     std::nullopt,
     "1\n2\n3\n4",
     4,
     2,
     {"3...", "4..."},
     {false, false},
     1,
     1,
     0,
     0,
     2},
    {"the alternate screen is cut without reflow",
     6,
     2,
     std::nullopt,
     "abcdefgh",
     3,
     2,
     {"abcdef", "gh...."},
     {false, true},
     2,
     1,
     0,
     0,
     0},
};

// The logical lines of a buffer: each wrapped group joined, as UTF-8. Empty cells (never
// written, the gap of an early wrap, the second half of a wide character) are left out, so the
// text does not depend on where the lines were cut.
std::vector<std::string> logicalLines(Terminal &t, Buffer &b) {
    std::vector<std::string> out;
    for (std::int64_t i = 0; i < b.lines().count(); ++i) {
        const BufferLine &line = b.lines()[i];
        // The first ring line opens a group even when flagged as wrapped, because the line it
        // continues may have left the ring.
        if (!line.isWrapped() || out.empty())
            out.emplace_back();
        // A cell's code can stand for a whole cluster, so the terminal turns it back into one or
        // more code points.
        for (std::int64_t col = 0; col < line.count(); ++col)
            if (line[col].code() != 0)
                for (char32_t c : t.character(line[col].code()))
                    appendUtf8(out.back(), c);
    }
    // The number of blank rows under the text depends on the screen size, so they are not
    // compared. Empty lines between texts stay in the result.
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// Program output of random lines: ASCII words, spaces, wide CJK characters, emoji above the
// Basic Multilingual Plane, combining clusters, a ZWJ family, flags and VS16 emoji.
std::string randomCorpus(std::mt19937 &rng, int lines) {
    static const char *const pieces[] = {
        "word",
        "x",
        "  ",
        "0123456789",
        "\xe6\x97\xa5\xe6\x9c\xac",
        "\xe4\xb8\xad",
        "\xf0\x9f\x98\x80",
        "e\xcc\x81",
        "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
        "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5",
        "\xe2\x9d\xa4\xef\xb8\x8f",
        "-",
        "|"};
    // Both ends of this distribution are inclusive, hence the - 1.
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
    // Counts pieces, not columns: 0 gives an empty line, and 24 pieces of ten digits give 240
    // columns, twelve full rows at width 20.
    std::uniform_int_distribution<int> length(0, 24);
    std::string out;
    for (int i = 0; i < lines; ++i) {
        for (int n = length(rng); n > 0; --n)
            out += pieces[piece(rng)];
        // The carriage return is needed because a line feed alone may keep the column.
        out += "\r\n";
    }
    return out;
}

} // namespace

// Text joined across wraps must be the same after narrowing and after returning to the first
// width. The scrollback of 2000 leaves room for the rows that narrowing adds; a line pushed out at
// the top would count as lost text.
TEST(BufferReflow, NarrowingAndWideningBackKeepsEveryLogicalLine) {
    // One generator runs through all rounds, so a round's text depends on the rounds before it. A
    // failing round can't be replayed alone by starting at its number.
    std::mt19937 rng(20261212);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        auto host = makeTerminal(20, 6, 2000);
        Terminal &t = host->terminal();
        // The output ends with a line feed: the cursor's own line, which reflow leaves alone,
        // is empty.
        host->feed(randomCorpus(rng, 30));
        Buffer &b = t.normalBuffer();
        const auto before = logicalLines(t, b);
        // At least 2 columns, since a wide character needs two, and at most 19, so the first
        // resize really narrows.
        const std::int64_t narrow = std::uniform_int_distribution<std::int64_t>(2, 19)(rng);
        b.resize(narrow, 6);
        EXPECT_EQ(logicalLines(t, b), before) << "at " << narrow << " columns";
        b.resize(20, 6);
        EXPECT_EQ(logicalLines(t, b), before) << "back from " << narrow << " columns";
        // A reflowing buffer must leave no line at an older width, neither re-wrapped nor
        // untouched ones.
        for (std::int64_t i = 0; i < b.lines().count(); ++i)
            ASSERT_EQ(b.lines()[i].count(), 20);
        EXPECT_LE(b.yBase() + 6, b.lines().count());
        // The viewport was at the bottom before, and has to follow the screen top through both
        // resizes.
        EXPECT_EQ(b.yDisp(), b.yBase());
    }
}

// Besides the values in the table, each case checks what holds after any of these resizes: the
// scroll region is the whole screen again, there is one tab stop entry per column, and the ring
// keeps to its maximum length.
TEST(BufferReflow, ResizeCases) {
    for (const auto &c : reflowCases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f(c.cols, c.rows, c.scrollback);
        f.write(c.written);
        f.buffer.resize(c.newCols, c.newRows);
        EXPECT_EQ(f.ringText(), c.ring);
        EXPECT_EQ(wrappedFlags(f.buffer), c.wrapped);
        EXPECT_EQ(f.buffer.x(), c.x);
        EXPECT_EQ(f.buffer.y(), c.y);
        EXPECT_EQ(f.buffer.yBase(), c.yBase);
        EXPECT_EQ(f.buffer.yDisp(), c.yDisp);
        EXPECT_EQ(f.buffer.linesTop, c.linesTop);
        EXPECT_EQ(f.buffer.cols(), c.newCols);
        EXPECT_EQ(f.buffer.rows(), c.newRows);
        EXPECT_EQ(f.buffer.scrollTop(), 0);
        EXPECT_EQ(f.buffer.scrollBottom(), c.newRows - 1);
        EXPECT_EQ(static_cast<std::int64_t>(f.buffer.tabStops.size()), c.newCols);
        EXPECT_LE(f.buffer.lines().count(), f.buffer.lines().maxLength());
        // The last screen row is ring index yBase + rows - 1, which must exist.
        EXPECT_LE(f.buffer.yBase() + c.newRows, f.buffer.lines().count());
    }
}

TEST(BufferReflow, NewCellsAreThePlainDefaultBlank) {
    // Widening, the gap of a wide character, inserted wrapped lines and pulled-in rows: none
    // may carry the inverted default background of CharData::Null.
    ScreenFixture f(6, 3, 100);
    // At 6 columns both texts wrap: "abcdef" and "W_gh", then "abcde" with a one-cell gap and
    // "W_x".
    f.write("abcdefWgh\nabcdeWx\n");
    // Column 6 is free after "abcdef", but W needs two cells, so the new cell stays blank.
    f.buffer.resize(7, 3);
    // Five columns force new cuts, and the fourth row has to come from somewhere.
    f.buffer.resize(5, 4);
    // Both texts fit on one line again. With the cursor's line that makes 3 lines for 6 rows, so
    // blank rows are needed.
    f.buffer.resize(12, 6);
    for (std::int64_t i = 0; i < f.buffer.lines().count(); ++i) {
        const BufferLine &line = f.buffer.lines()[i];
        for (std::int64_t col = 0; col < line.count(); ++col) {
            // Code 0 also covers the second half of a wide character, so those cells are held to
            // the same attribute.
            if (line[col].code() == 0) {
                EXPECT_EQ(line[col].attribute(), Attribute::plainDefault)
                    << "line " << i << " column " << col << " of " << textOf(line);
            }
        }
    }
}

TEST(BufferReflow, AlternateScreenKeepsCellsBeyondANarrowerWidth) {
    ScreenFixture f(6, 2, std::nullopt);
    f.write("abcdef");
    f.buffer.resize(3, 2);
    EXPECT_EQ(f.buffer.lines()[0].count(), 6) << "without reflow lines keep their width";
    f.buffer.resize(6, 2);
    EXPECT_EQ(f.ringText(), (std::vector<std::string>{"abcdef", "......"}));
    // "ef" lies outside 4 columns but stays in the line; growing to 8 then adds just two blank
    // cells to the six.
    f.buffer.resize(4, 2);
    f.buffer.resize(8, 2);
    EXPECT_EQ(f.ringText(), (std::vector<std::string>{"abcdef..", "........"}));
}

// Positions beyond the new width move to its last column: with 5 columns, right margin 9, left
// margin 7 and saved column 9 all become 4. The scroll region set from row 1 is dropped.
TEST(BufferReflow, MarginsTabStopsAndSavedCursorFollowTheSize) {
    ScreenFixture f(10, 3, 10);
    f.buffer.setMarginLeft(7);
    f.buffer.setMarginRight(9);
    f.buffer.savedX = 9;
    f.buffer.savedY = 2;
    f.buffer.setScrollTop(1);
    f.buffer.resize(5, 3);
    EXPECT_EQ(f.buffer.marginRight(), 4);
    EXPECT_EQ(f.buffer.marginLeft(), 4);
    EXPECT_EQ(f.buffer.savedX, 4);
    EXPECT_EQ(f.buffer.scrollTop(), 0);
    // Of the default stops at columns 0 and 8, only the first lies inside 5 columns.
    EXPECT_EQ(f.buffer.tabStops, (std::vector<bool>{true, false, false, false, false}));
    f.buffer.resize(12, 3);
    EXPECT_EQ(f.buffer.tabStops.size(), 12u);
    EXPECT_FALSE(f.buffer.tabStops[8]) << "new columns get no stops until the emulator sets them";
    // Starting from column 5 with stops 8 apart, this restores the one at column 8.
    f.buffer.setupTabStops(5, 8);
    EXPECT_TRUE(f.buffer.tabStops[8]);
}

// The oldest line can continue a line that left the ring; empty, it reflows to no line at all.
// The saved cursor must stay on the screen all the same, or a checkpoint of the buffer could no
// longer be restored.
TEST(BufferReflow, EmptyContinuationAtTheTopKeepsTheSavedCursorOnTheScreen) {
    ScreenFixture f(6, 4, 10);
    f.write("\nabc\n\n");
    // Set by hand to imitate a line whose beginning has left the ring. Four rows are in use on a
    // four-row screen, so row 0 is also the oldest line.
    f.row(0).setWrapped(true);
    f.buffer.savedY = 0;
    f.buffer.resize(5, 4);
    // The row that vanishes is the saved one itself; moving up with the lines below would give -1.
    EXPECT_EQ(f.buffer.savedY, 0);
    auto host = HeadlessTerminal::create(TerminalOptions{});
    Terminal &t = host->terminal();
    std::vector<CheckpointAttribute> attributes;
    Buffer::AttributeIDs ids;
    // The attribute list filled here goes on to restoreCheckpoint together with the record.
    const CheckpointBuffer record = f.buffer.checkpoint(t, attributes, ids);
    EXPECT_TRUE(f.buffer.restoreCheckpoint(record, t, attributes));
}

TEST(BufferReflow, NoScrollbackKeepsTheScreenInsideTheRing) {
    // Full-width lines split when the screen narrows; with no scrollback the ring cannot grow,
    // and the last row must still be a line that is shown.
    TerminalOptions options;
    options.cols = 53;
    options.rows = 12;
    options.scrollback = 0;
    Terminal t(nullptr, options);
    // DECALN fills the screen, so every one of the 12 lines is 53 cells long and has one cell too
    // many for 52 columns.
    t.feed("\x1b#8");
    t.resize(52, 12, false);
    const Buffer &b = t.activeBuffer();
    EXPECT_LE(b.yBase() + t.rows(), b.lines().count());
    // CSI rows count from 1, so row 12 is index 11, the last one. Reading it back below proves
    // that the row written is the row shown.
    t.feed("\x1b[12Hlast row");
    EXPECT_EQ(t.translateBufferLineToString(t.activeBuffer(), t.getTopVisibleRow() + 11, 0, 8),
              "last row");
}

// Margins, autowrap and screen content carry over from step to step, so a resize meets states that
// no single sequence would produce.
TEST(BufferReflow, RandomOutputAndResizesWithoutScrollbackKeepTheScreenInsideTheRing) {
    // Output that fills, splits and joins lines, then resizes of either direction.
    const std::vector<std::string> pieces = {
        "\x1b#8",  "\r\n",     "\x1b[2;3;4;40;60$x", "\x1b[3'~",     "\x1b[2'}",
        "\x1b[H",  "\x1b[99B", "\x1b[?7l",           "\x1b[?7h",     "\x1b[5L",
        "\x1b[2M", "\x1bM",    std::string(70, 'w'), "\xe4\xb8\x80", "\x1b[3;9r",
        "\x1b[r"};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // The numbers are taken directly from the generator, without a distribution, so a seed
        // gives the same run with any standard library.
        std::mt19937 random(seed);
        TerminalOptions options;
        // Gives 2 to 81 columns, and 1 to 30 rows below.
        options.cols = 2 + std::int64_t(random() % 80);
        options.rows = 1 + std::int64_t(random() % 30);
        options.scrollback = 0;
        Terminal t(nullptr, options);
        for (int step = 0; step < 40; ++step) {
            for (unsigned k = random() % 6; k > 0; --k)
                t.feed(pieces[random() % pieces.size()]);
            // Drawn without regard to the current size, so one step may widen and shorten at once.
            const std::int64_t cols = 2 + std::int64_t(random() % 80);
            const std::int64_t rows = 1 + std::int64_t(random() % 30);
            t.resize(cols, rows, false);
            for (const Buffer *b : {&t.normalBuffer(), &t.altBuffer()}) {
                // With no lines, yBase + rows could not fit and the check below would fail without
                // reason.
                if (b->lines().count() == 0)
                    continue; // a screen not used yet holds no lines
                ASSERT_LE(b->yBase() + t.rows(), b->lines().count())
                    << "seed " << seed << " step " << step << " to " << cols << "x" << rows;
                ASSERT_LT(b->y(), t.rows());
            }
        }
    }
}

// A buffer that holds no lines yet must still record its size, because the lines created later
// take their width from it.
TEST(BufferReflow, EmptyRingIsOnlyGivenTheNewSize) {
    Buffer alt(8, 3, 8, std::nullopt);
    alt.scroll = [](bool) {};
    alt.setX(7);
    alt.savedX = 7;
    alt.resize(4, 2);
    EXPECT_EQ(alt.lines().count(), 0);
    EXPECT_EQ(alt.x(), 7) << "the cursor is not clamped while the ring holds no lines";
    EXPECT_EQ(alt.savedX, 7);
    EXPECT_EQ(alt.cols(), 4);
    // The last of the 2 new rows, counted from 0.
    EXPECT_EQ(alt.scrollBottom(), 1);
    alt.fillViewportRows();
    EXPECT_EQ(alt.lines()[0].count(), 4);
}

TEST(BufferReflow, NewLineLengthsAndTrimmedLengths) {
    ScreenFixture f(6, 4, 10);
    f.write("abcdeWfgh\n");
    // The wrapped pair as stored at 6 columns: "abcde" plus a gap, then "W_fgh" plus an empty
    // cell.
    Buffer::LineGroup group{f.buffer.lines().line(0), f.buffer.lines().line(1)};
    EXPECT_EQ(Buffer::getWrappedLineTrimmedLength(group, 0, 6), 5) << "the early-wrap gap";
    EXPECT_EQ(Buffer::getWrappedLineTrimmedLength(group, 1, 6), 5);
    // The lengths cover 5 + 5 = 10 cells without the gap. At width 4 the cuts give "abcd", "eW_f"
    // and "gh"; at 5 they give "abcde" and "W_fgh"; at 20 everything fits on one line.
    EXPECT_EQ(Buffer::getNewLineLengths(group, 6, 4), (std::vector<std::int64_t>{4, 4, 2}));
    EXPECT_EQ(Buffer::getNewLineLengths(group, 6, 5), (std::vector<std::int64_t>{5, 5}));
    EXPECT_EQ(Buffer::getNewLineLengths(group, 6, 20), (std::vector<std::int64_t>{10}));
}

TEST(BufferReflow, TerminalSetupResizesBothBuffersToItsOptions) {
    auto host = makeTerminal(10, 4);
    Terminal &t = host->terminal();
    host->feed("0123456789abc\r\n");
    // Only the options change here; setup has to carry them to the terminal and to both buffers,
    // including the one not on display.
    t.options().cols = 5;
    t.options().rows = 3;
    t.setup(false);
    EXPECT_EQ(t.notBuiltCount(), 0);
    EXPECT_EQ(std::make_pair(t.cols(), t.rows()), std::make_pair(std::int64_t(5), std::int64_t(3)));
    for (Buffer *b : {&t.normalBuffer(), &t.altBuffer()})
        EXPECT_EQ(std::make_pair(b->cols(), b->rows()),
                  std::make_pair(std::int64_t(5), std::int64_t(3)));
    // At 5 columns the text takes three rows, "01234", "56789" and "abc", which must still form
    // one logical line.
    EXPECT_EQ(logicalLines(t, t.normalBuffer()), (std::vector<std::string>{"0123456789abc"}))
        << "the normal buffer reflows";
}
