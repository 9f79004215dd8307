/*
 * Exercises the terminal's screen buffer and checks the resulting cells, cursor, scroll position
 * and line flags. ScreenFixture takes columns, rows and history lines and supplies a buffer whose
 * visible rows already exist, so its ring has room for rows plus history. Row contents are
 * compared as short strings, where a dot is a blank cell and W_ is a wide character with its
 * second half. A cursor x equal to the column count means parked past the last column, and
 * autowrap decides whether the next character wraps or overwrites.
 */
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/TerminalImage.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// The least an image needs in order to be attached. These tests only count the lines that hold
// images and never read a size or column, so setCol ignores its argument.
struct Image : TerminalImage {
    std::int64_t pixelWidth() const override { return 1; }
    std::int64_t pixelHeight() const override { return 1; }
    std::int64_t col() const override { return 0; }
    void setCol(std::int64_t) override {}
};

} // namespace

TEST(Buffer, CreationAndTabStops) {
    ScreenFixture f(40, 5, 100);
    Buffer &b = f.buffer;
    EXPECT_EQ(b.lines().count(), 5);
    EXPECT_EQ(b.lines().maxLength(), 105);
    EXPECT_TRUE(b.hasScrollback());
    EXPECT_EQ(b.scrollBottom(), 4);
    EXPECT_EQ(b.marginRight(), 39);
    EXPECT_EQ(b.savedAttr, Attribute::plainDefault);
    ASSERT_EQ(b.tabStops.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_EQ(b.tabStops[i], i % 8 == 0) << i;
    // The search goes strictly to the left, so a stop does not find itself: 8 gives 0, while 9
    // gives 8. At column 0 or below the argument comes back unchanged, even -5. Without an
    // argument the cursor column is the start.
    EXPECT_EQ(b.previousTabStop(8), 0);
    EXPECT_EQ(b.previousTabStop(9), 8);
    EXPECT_EQ(b.previousTabStop(0), 0);
    EXPECT_EQ(b.previousTabStop(-5), -5);
    b.setX(20);
    EXPECT_EQ(b.previousTabStop(), 16);

    // Continuing the grid from a column restores the stops from the previous stop on.
    b.tabStops[16] = false;
    b.tabStops[24] = false;
    b.tabStops[3] = true;
    // With 16 cleared, the nearest stop before 20 is 8, so the refill covers 8, 16 and 24 and
    // brings both cleared stops back. Column 3 lies before that range.
    b.setupTabStops(20, 8);
    EXPECT_TRUE(b.tabStops[16]);
    EXPECT_TRUE(b.tabStops[24]);
    EXPECT_TRUE(b.tabStops[3]); // stops before the start stay

    DiagnosticCapture capture;
    b.setupTabStops(-1, 0);
    EXPECT_EQ(capture.messages.size(), 1u);
    EXPECT_TRUE(b.tabStops[8]);

    // A bare buffer starts with no lines at all, unlike the fixture's, which already has its five.
    // Without history the capacity is just the visible rows.
    Buffer alternate(40, 5, 8, std::nullopt);
    EXPECT_FALSE(alternate.hasScrollback());
    EXPECT_EQ(alternate.lines().maxLength(), 5);
    EXPECT_EQ(alternate.lines().count(), 0);
}

// Each case writes its cells one at a time on a new 10-column screen, so no mode or text carries
// over. In the ten-character case 0, 1 and 2 fill columns 7 to 9 and park the cursor at 10;
// without autowrap each later digit replaces the last column, which leaves 019.
TEST(Buffer, InsertCharacterAtTheEdges) {
    struct Case {
        const char *name;
        const char *row0;
        std::int64_t x;
        bool wraparound, insertMode;
        std::vector<CharData> cells;
        const char *expect0;
        const char *expect1;
        std::int64_t x1, y1;
        // True when autowrap carried the text over from row 0, which marks row 1 as its
        // continuation.
        bool row1Wrapped;
    } cases[] = {
        {"wide at the last column wraps first",
         "abcdefghi.",
         9,
         true,
         false,
         {cell(wide, 2)},
         "abcdefghi.",
         "W_........",
         2,
         1,
         true},
        {"wide at the last column without autowrap is dropped",
         "abcdefghi.",
         9,
         false,
         false,
         {cell(wide, 2)},
         "abcdefghi.",
         "..........",
         9,
         0,
         false},
        {"wide fitting the last two columns parks the cursor",
         "..........",
         8,
         true,
         false,
         {cell(wide, 2)},
         "........W_",
         "..........",
         10,
         0,
         false},
        {"narrow at the parked column wraps",
         "abcdefghij",
         10,
         true,
         false,
         {cell('x')},
         "abcdefghij",
         "x.........",
         1,
         1,
         true},
        {"narrow at the parked column without autowrap overwrites",
         "abcdefghij",
         10,
         false,
         false,
         {cell('x')},
         "abcdefghix",
         "..........",
         10,
         0,
         false},
        {"ten characters three from the end without autowrap",
         "..........",
         7,
         false,
         false,
         {cell('0'), cell('1'), cell('2'), cell('3'), cell('4'), cell('5'), cell('6'), cell('7'),
          cell('8'), cell('9')},
         ".......019",
         "..........",
         10,
         0,
         false},
        {"insert mode shifts the rest right",
         "ABCDEFGHIJ",
         2,
         true,
         true,
         {cell('x')},
         "ABxCDEFGHI",
         "..........",
         3,
         0,
         false},
        {"insert mode with a wide character",
         "ABCDEFGHIJ",
         2,
         true,
         true,
         {cell(wide, 2)},
         "ABW_CDEFGH",
         "..........",
         4,
         0,
         false},
        {"insert mode blanks a wide character cut at the edge",
         "ABCDEFGHW_",
         0,
         true,
         true,
         {cell('x')},
         "xABCDEFGH.",
         "..........",
         1,
         0,
         false},
        {"insert mode at the last column",
         "ABCDEFGHIJ",
         9,
         true,
         true,
         {cell('x')},
         "ABCDEFGHIx",
         "..........",
         10,
         0,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f(10, 3, 10);
        f.setRow(0, c.row0);
        f.buffer.setX(c.x);
        f.buffer.wraparound = c.wraparound;
        f.buffer.insertMode = c.insertMode;
        for (const auto &ch : c.cells)
            f.buffer.insertCharacter(ch);
        EXPECT_EQ(textOf(f.row(0)), c.expect0);
        EXPECT_EQ(textOf(f.row(1)), c.expect1);
        EXPECT_EQ(f.buffer.x(), c.x1);
        EXPECT_EQ(f.buffer.y(), c.y1);
        EXPECT_EQ(f.row(1).isWrapped(), c.row1Wrapped);
        // Wrapping goes from row 0 to row 1 of three, so the cursor never passes the bottom and
        // nothing may scroll.
        EXPECT_EQ(f.scrolls, 0);
    }
}

TEST(Buffer, WideCharacterCellsCarryItsAttribute) {
    ScreenFixture f(10, 2, 0);
    const Attribute red(Attribute::Color::ansi256(1), Attribute::Color::ansi256(4));
    f.buffer.insertCharacter(cell(wide, 2, red));
    // The second half is a cell of its own with width 0 and code 0. It takes the same attribute as
    // the first, and it counts towards the trimmed length even though its code is 0.
    EXPECT_EQ(f.row(0)[1].width(), 0);
    EXPECT_EQ(f.row(0)[1].code(), 0);
    EXPECT_EQ(f.row(0)[1].attribute(), red);
    EXPECT_EQ(f.row(0).getTrimmedLength(), 2);
}

TEST(Buffer, InsertModeBlanksCarryTheCurrentAttribute) {
    ScreenFixture f(10, 2, 0);
    // The wide character takes columns 8 and 9, so a shift by one leaves room for its first half
    // only.
    f.buffer.setX(8);
    f.buffer.insertCharacter(cell(wide, 2));
    // Inserting at column 0 pushes the wide character's first half into the last column, where
    // it would be cut: it becomes a blank in the attribute being written.
    const Attribute red(Attribute::Color::ansi256(1), Attribute::Color::ansi256(4));
    f.buffer.setX(0);
    f.buffer.insertMode = true;
    f.buffer.insertCharacter(cell('x', 1, red));
    EXPECT_EQ(f.row(0)[9].code(), 0);
    EXPECT_EQ(f.row(0)[9].width(), 1);
    EXPECT_EQ(f.row(0)[9].attribute(), red);
}

TEST(Buffer, WritingAtTheBottomScrolls) {
    ScreenFixture f(4, 2, 1);
    f.buffer.setY(1);
    // From the bottom row, abcd fills the line and e has no row to wrap to, so the screen scrolls
    // once. The line with abcd becomes row 0, efgh lands on the new bottom row, and the ring now
    // holds its full 2 + 1 lines.
    EXPECT_EQ(f.buffer.insertAsciiRun("abcdefgh", Attribute::plainDefault), 8);
    EXPECT_EQ(f.scrolls, 1);
    EXPECT_EQ(textOf(f.row(0)), "abcd");
    EXPECT_EQ(textOf(f.row(1)), "efgh");
    EXPECT_TRUE(f.row(1).isWrapped());
    EXPECT_EQ(f.buffer.yBase(), 1);
    for (int i = 0; i < 4; ++i)
        f.buffer.insertCharacter(cell('x'));
    EXPECT_EQ(f.scrolls, 2); // the ring was full: recycled
    // A scroll on a full ring discards the oldest line instead of adding one, and linesTop goes up
    // with it.
    EXPECT_EQ(f.buffer.linesTop, 1);
    EXPECT_EQ(textOf(f.row(1)), "xxxx");
}

// insertAsciiRun returns how many bytes it wrote, and that can be fewer than it was given. Without
// autowrap it stops at the edge, so hello from column 7 gives 3; in insert mode it writes nothing
// and gives 0.
TEST(Buffer, InsertAsciiRun) {
    struct Case {
        const char *name;
        std::int64_t x;
        bool wraparound, insertMode, marginMode;
        const char *bytes;
        std::int64_t written;
        const char *expect0;
        const char *expect1;
        std::int64_t x1, y1;
    } cases[] = {
        {"fits", 0, true, false, false, "hello", 5, "hello.....", "..........", 5, 0},
        {"fills to the edge", 5, true, false, false, "hello", 5, ".....hello", "..........", 10, 0},
        {"wraps", 7, true, false, false, "hello", 5, ".......hel", "lo........", 2, 1},
        {"stops at the edge without autowrap", 7, false, false, false, "hello", 3, ".......hel",
         "..........", 10, 0},
        {"parked without autowrap", 10, false, false, false, "hello", 0, "..........", "..........",
         10, 0},
        {"parked with autowrap", 10, true, false, false, "hi", 2, "..........", "hi........", 2, 1},
        {"insert mode writes nothing", 0, true, true, false, "hello", 0, "..........", "..........",
         0, 0},
        {"empty run", 3, true, false, false, "", 0, "..........", "..........", 3, 0},
        {"margins", 3, true, false, true, "abcdef", 6, "...abc....", "..def.....", 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f(10, 3, 10);
        f.buffer.setX(c.x);
        f.buffer.wraparound = c.wraparound;
        f.buffer.insertMode = c.insertMode;
        f.buffer.marginMode = c.marginMode;
        // The margins are columns 2 to 5, both included. From column 3, abc fills 3 to 5; the wrap
        // then returns to the left margin, not to column 0, so def takes 2 to 4 and the cursor
        // ends at 5.
        if (c.marginMode) {
            f.buffer.setMarginLeft(2);
            f.buffer.setMarginRight(5);
        }
        EXPECT_EQ(f.buffer.insertAsciiRun(c.bytes, Attribute::plainDefault), c.written);
        EXPECT_EQ(textOf(f.row(0)), c.expect0);
        EXPECT_EQ(textOf(f.row(1)), c.expect1);
        EXPECT_EQ(f.buffer.x(), c.x1);
        EXPECT_EQ(f.buffer.y(), c.y1);
        EXPECT_EQ(f.row(1).isWrapped(), c.y1 == 1);
    }
}

// Row 1 starts out marked as a continuation while row 0 is written afresh. Filling the last column
// of row 0 has to drop that mark, or row 1 would still count as part of the new text.
TEST(Buffer, ParkingAtTheEdgeClearsAStaleContinuation) {
    ScreenFixture f(5, 3, 0);
    f.row(1).setWrapped(true);
    f.buffer.insertAsciiRun("abcd", Attribute::plainDefault);
    EXPECT_TRUE(f.row(1).isWrapped()); // not at the edge yet
    const auto generation = f.row(1).generation();
    f.buffer.insertCharacter(cell('e'));
    EXPECT_EQ(f.buffer.x(), 5);
    EXPECT_FALSE(f.row(1).isWrapped());
    EXPECT_EQ(f.row(1).generation(), generation + 1);

    // A line that was not wrapped keeps its generation.
    f.buffer.setY(1);
    f.buffer.setX(0);
    const auto g2 = f.row(2).generation();
    f.buffer.insertAsciiRun("vwxyz", Attribute::plainDefault);
    EXPECT_EQ(f.row(2).generation(), g2);
}

TEST(Buffer, ShrinkingTheHistoryDropsTheOldestLines) {
    ScreenFixture f(3, 2, 6);
    // Each pass writes one letter on the bottom row and scrolls, which adds a line: 2 + 6 gives 8,
    // with yBase at 6. Ring row 0 stays blank, a is in row 1, b in row 2 and c in row 3.
    for (char c : std::string("abcdef")) {
        f.buffer.setY(1);
        f.buffer.setX(0);
        f.buffer.insertCharacter(cell(static_cast<unsigned char>(c)));
        f.buffer.scroll(false);
    }
    ASSERT_EQ(f.buffer.lines().count(), 8);
    ASSERT_EQ(f.buffer.yBase(), 6);
    f.buffer.savedY = 2;
    f.buffer.setYDisp(4);
    const auto trimmedBefore = f.buffer.totalLinesTrimmed();
    const std::string oldestKept = textOf(f.buffer.lines()[3]);

    // Going from 6 to 3 history lines cuts the capacity from 8 to 5 and drops the three oldest
    // lines. Positions in the ring move down by 3: yBase from 6 to 3, yDisp from 4 to 1, and
    // savedY from 2 to 0, since it may not go negative. The line with c becomes row 0.
    f.buffer.changeHistorySize(3);
    EXPECT_EQ(f.buffer.lines().maxLength(), 5);
    EXPECT_EQ(f.buffer.lines().count(), 5);
    EXPECT_EQ(f.buffer.yBase(), 3);
    EXPECT_EQ(f.buffer.yDisp(), 1);
    EXPECT_EQ(f.buffer.savedY, 0);
    EXPECT_EQ(f.buffer.totalLinesTrimmed(), trimmedBefore + 3);
    EXPECT_EQ(textOf(f.buffer.lines()[0]), oldestKept);

    f.buffer.changeHistorySize(10); // growing keeps everything
    EXPECT_EQ(f.buffer.lines().maxLength(), 12);
    EXPECT_EQ(textOf(f.buffer.lines()[0]), oldestKept);
    EXPECT_EQ(f.buffer.totalLinesTrimmed(), trimmedBefore + 3);

    // No history leaves only the two visible rows, so three more lines go and the trimmed total
    // ends 6 above its start.
    f.buffer.changeHistorySize(std::nullopt);
    EXPECT_FALSE(f.buffer.hasScrollback());
    EXPECT_FALSE(f.buffer.isReflowEnabled());
    EXPECT_EQ(f.buffer.lines().maxLength(), 2);
    EXPECT_EQ(f.buffer.yBase(), 0);
    EXPECT_EQ(f.buffer.totalLinesTrimmed(), trimmedBefore + 6);
}

// A negative value leaves the old one standing and is not clamped to 0, which is why x and
// scrollTop are first set to 3 and 1. scrollBottom keeps its initial 4, the last of five rows.
TEST(Buffer, NegativeAssignmentsAreIgnored) {
    ScreenFixture f(10, 5, 0);
    f.buffer.setX(3);
    f.buffer.setYDisp(0);
    f.buffer.setScrollTop(1);
    f.buffer.setX(-1);
    f.buffer.setYDisp(-1);
    f.buffer.setScrollTop(-1);
    f.buffer.setScrollBottom(-1);
    f.buffer.setY(-1);
    EXPECT_EQ(f.buffer.x(), 3);
    EXPECT_EQ(f.buffer.yDisp(), 0);
    EXPECT_EQ(f.buffer.scrollTop(), 1);
    EXPECT_EQ(f.buffer.scrollBottom(), 4);
    EXPECT_EQ(f.buffer.y(), 0);
}

TEST(Buffer, ClearLeavesAnEmptyRing) {
    ScreenFixture f(6, 3, 4);
    f.buffer.insertAsciiRun("abc", Attribute::plainDefault);
    f.buffer.setScrollTop(1);
    f.buffer.setMarginRight(2);
    f.buffer.linesTop = 9;
    f.buffer.attachImage(std::make_shared<Image>(), 0);
    f.buffer.clear();
    EXPECT_EQ(f.buffer.lines().count(), 0);
    EXPECT_EQ(f.buffer.lines().maxLength(), 7);
    EXPECT_EQ(f.buffer.x(), 0);
    EXPECT_EQ(f.buffer.linesTop, 0);
    EXPECT_EQ(f.buffer.scrollTop(), 0);
    EXPECT_EQ(f.buffer.scrollBottom(), 2);
    EXPECT_EQ(f.buffer.marginRight(), 5);
    EXPECT_FALSE(f.buffer.hasAnyImages());
    // Indexing the emptied ring still yields a blank line of full width, although the count is 0.
    const BufferLine &blank = f.buffer.lines()[0];
    EXPECT_EQ(blank.count(), 6);
    EXPECT_FALSE(blank.hasAnyContent());
    // Rows are added only while the ring is empty: the first call makes the three visible ones,
    // the second adds none.
    f.buffer.fillViewportRows(Attribute::empty);
    EXPECT_EQ(f.buffer.lines().count(), 3);
    EXPECT_EQ(f.buffer.lines()[2][0].attribute(), Attribute::empty);
    f.buffer.fillViewportRows(); // not empty: nothing
    EXPECT_EQ(f.buffer.lines().count(), 3);
}

TEST(Buffer, EraseCellAndBlankLines) {
    const Attribute styled(Attribute::Color::ansi256(2), Attribute::Color::trueColor(9, 9, 9),
                           CharacterStyle::bold, UnderlineStyle::curly,
                           Attribute::Color::ansi256(3));
    const CharData erase = Buffer::getNullCell(styled);
    EXPECT_EQ(erase.code(), 0);
    EXPECT_EQ(erase.width(), 1);
    EXPECT_EQ(erase.protection(), 0);
    EXPECT_FALSE(erase.hasPayload());
    // Only the colours survive: foreground, background and underline colour, no style.
    EXPECT_EQ(erase.attribute(),
              Attribute(Attribute::Color::ansi256(2), Attribute::Color::trueColor(9, 9, 9),
                        CharacterStyle::none, UnderlineStyle::none, Attribute::Color::ansi256(3)));
    EXPECT_TRUE(BufferLine::isBlank(Buffer::getNullCell()));
    EXPECT_FALSE(BufferLine::isBlank(erase));

    ScreenFixture f(4, 2, 0);
    // Unlike getNullCell, a blank line keeps the whole attribute, bold and curly underline
    // included.
    auto line = f.buffer.getBlankLine(styled, true);
    EXPECT_EQ(line->count(), 4);
    EXPECT_TRUE(line->isWrapped());
    EXPECT_EQ((*line)[3].attribute(), styled);
    EXPECT_EQ((*line)[3].code(), 0);
}

TEST(Buffer, ReadsCellsInViewportAndRingCoordinates) {
    ScreenFixture f(4, 2, 5);
    f.setRow(0, "ab");
    f.buffer.scroll(false);
    f.setRow(1, "cd");
    EXPECT_EQ(f.buffer.yBase(), 1);
    EXPECT_EQ(f.buffer.getChar({0, 0}).code(), 0); // viewport row 0 is ring row 1, blank
    EXPECT_EQ(f.buffer.getCharBufferRelative({1, 0}).code(), 'b');
    EXPECT_EQ(f.buffer.getChar({1, 1}).code(), 'd');
    // getChar counts rows from yDisp, the line shown at the top, while getCharBufferRelative
    // counts from the start of the ring. Moving the view back to 0 makes the same position read a
    // different line.
    f.buffer.setYDisp(0);
    EXPECT_EQ(f.buffer.getChar({0, 0}).code(), 'a');
    EXPECT_EQ(f.buffer.getChar({-1, 0}), CharData::Null);
    EXPECT_EQ(f.buffer.getChar({4, 0}), CharData::Null);
    EXPECT_EQ(f.buffer.getCharBufferRelative({0, 99}), CharData::Null);
}

TEST(Buffer, SoftResetRestoresSavedState) {
    ScreenFixture f(10, 3, 0);
    f.buffer.savedX = 4;
    f.buffer.savedY = 2;
    f.buffer.savedAttr = Attribute::empty;
    f.buffer.savedCharset = *CharSets::find('0');
    f.buffer.savedWraparound = true;
    f.buffer.setMarginLeft(2);
    f.buffer.setMarginRight(5);
    f.buffer.setScrollTop(1);
    f.buffer.setX(7);
    // Resets the saved cursor state and widens the margins to columns 0 to 9, but leaves the live
    // cursor column and the top of the scroll region alone.
    f.buffer.softReset();
    EXPECT_EQ(f.buffer.savedX, 0);
    EXPECT_EQ(f.buffer.savedY, 0);
    EXPECT_EQ(f.buffer.savedAttr, Attribute::plainDefault);
    EXPECT_FALSE(f.buffer.savedCharset.has_value());
    EXPECT_FALSE(f.buffer.savedWraparound);
    EXPECT_EQ(f.buffer.marginLeft(), 0);
    EXPECT_EQ(f.buffer.marginRight(), 9);
    EXPECT_EQ(f.buffer.scrollTop(), 1);
    EXPECT_EQ(f.buffer.x(), 7);
}

TEST(Buffer, CountsLinesWithImages) {
    ScreenFixture f(4, 2, 1);
    f.buffer.attachImage(std::make_shared<Image>(), 0);
    f.buffer.attachImage(std::make_shared<Image>(), 0);
    f.buffer.attachImage(std::make_shared<Image>(), 1);
    // Lines are counted, not images: two on row 0 and one on row 1 make 2.
    EXPECT_EQ(f.buffer.linesWithImagesCount(), 2);
    const auto g = f.row(1).generation();
    f.buffer.clearImagesFromLine(1);
    f.buffer.clearImagesFromLine(1); // no images: unchanged
    EXPECT_EQ(f.buffer.linesWithImagesCount(), 1);
    EXPECT_EQ(f.row(1).generation(), g + 1);

    // Scrolling the image line off a full ring recycles it and drops the count.
    f.buffer.scroll(false); // ring now full (3 lines)
    f.buffer.scroll(false); // recycles the image line
    EXPECT_FALSE(f.buffer.hasAnyImages());
    // The image sits in the last of the ring's three lines. Dropping the history removes the
    // oldest line, so the image stays and is still counted.
    f.buffer.attachImage(std::make_shared<Image>(), 2);
    f.buffer.changeHistorySize(std::nullopt);
    EXPECT_EQ(f.buffer.linesWithImagesCount(), 1);
}

// Payload codes referenced anywhere in stored lines, stale slots included, survive a collection;
// all others are freed and come back to later links.
TEST(Buffer, PayloadCollectionKeepsReferencedCodes) {
    ScreenFixture normal(4, 2, 2);
    ScreenFixture alternate(4, 2, std::nullopt);
    PayloadStore store;
    const TinyAtom onScreen = *store.lookup("a");
    const TinyAtom erased = *store.lookup("b");
    const TinyAtom inAlternate = *store.lookup("c");
    const TinyAtom staleSlot = *store.lookup("d");

    CharData linked = cell('x');
    linked.setPayload(onScreen);
    normal.row(0).setCell(0, linked);
    // Written and then overwritten by replaceCells, so no cell holds this code when the codes are
    // gathered.
    linked.setPayload(erased);
    normal.row(1).setCell(1, linked);
    normal.row(1).replaceCells(0, 4, Buffer::getNullCell());
    linked.setPayload(inAlternate);
    alternate.row(1).setCell(3, linked);
    // A line left in a slot beyond the ring's count still holds its cells.
    linked.setPayload(staleSlot);
    normal.buffer.lines()[3].setCell(0, linked);

    // One set gathers the codes of both screens before collect runs. collect frees the codes
    // missing from the set, so leaving out the alternate screen would free inAlternate while a
    // cell still refers to it.
    PayloadLiveSet live;
    normal.buffer.collectPayloadCodes(live);
    alternate.buffer.collectPayloadCodes(live);
    EXPECT_EQ(store.collect(live), 1u);
    EXPECT_TRUE(store.target(onScreen).has_value());
    EXPECT_FALSE(store.target(erased).has_value());
    EXPECT_TRUE(store.target(inAlternate).has_value());
    EXPECT_TRUE(store.target(staleSlot).has_value());
}

// The buffer's mode copies start as the emulator's initial modes: a new buffer wraps.
TEST(Buffer, NewBufferWrapsLikeTheEmulator) {
    // No mode is set here, so d reaching row 1 depends on the initial value of wraparound alone.
    ScreenFixture f(3, 2, 0);
    f.buffer.insertAsciiRun("abcd", Attribute::plainDefault);
    EXPECT_EQ(textOf(f.row(1)), "d..");
    EXPECT_TRUE(f.row(1).isWrapped());
}
