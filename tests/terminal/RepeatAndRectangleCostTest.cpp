// A repeat (REP) and a rectangle copy (DECCRA) write no more cells than the screen holds: a few
// bytes of them never store more cells than a few screens of text do.
#include "TerminalTestSupport.h"

#include "terminal/core/Terminal.h"

#include "terminal/buffer/BufferLine.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

// A repeat writes what as many single writes of the cell write, in every mode that changes
// where a write lands: autowrap on and off, insert mode, margins, a start in the middle of a
// line or on the edge, counts that stop short of, reach and pass the edge and the screen.
TEST(RepeatCharacter, WritesWhatAsManySingleWritesWrite) {
    struct Case {
        const char *name;
        std::int64_t startX, startY;
        std::int64_t count;
        bool wraparound = true, insertMode = false;
        std::int64_t marginLeft = -1, marginRight = -1; // margin mode when set
        int width = 1;
    };
    const Case cases[] = {
        {"short of the edge", 2, 1, 3},
        {"to the edge exactly", 2, 1, 8},
        {"past the edge", 2, 1, 9},
        {"over several lines and a scroll", 3, 3, 37},
        {"a whole ring's worth", 0, 0, 200},
        {"autowrap off: the edge is written once", 4, 2, 50, false},
        {"insert mode pushes the line's cells", 1, 1, 4, true, true},
        {"insert mode over the edge", 5, 1, 23, true, true},
        {"insert mode, autowrap off", 5, 1, 23, false, true},
        {"within margins", 3, 1, 15, true, false, 2, 6},
        {"within margins, autowrap off", 3, 1, 15, false, false, 2, 6},
        {"parked past the right margin", 7, 1, 5, true, false, 2, 6},
        {"insert mode within margins", 3, 1, 9, true, true, 2, 6},
        {"a wide character's second half", 2, 1, 13, true, false, -1, -1, 0},
        {"a wide character", 2, 1, 7, true, false, -1, -1, 2},
        {"count of one", 9, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture bulk(10, 5, 20), single(10, 5, 20);
        for (ScreenFixture *f : {&bulk, &single}) {
            f->write("abcdefghij\nklmnoWpqr\nstuvwxyz\n0123456789\nABCDEFGHIJ");
            f->buffer.setX(c.startX);
            f->buffer.setY(c.startY);
            f->buffer.wraparound = c.wraparound;
            f->buffer.insertMode = c.insertMode;
            if (c.marginLeft >= 0) {
                f->buffer.marginMode = true;
                f->buffer.setMarginLeft(c.marginLeft);
                f->buffer.setMarginRight(c.marginRight);
            }
        }
        const CharData written = cell(c.width == 2 ? wide : U'Z', c.width);
        bulk.buffer.repeatCharacter(written, c.count);
        for (std::int64_t i = 0; i < c.count; ++i)
            single.buffer.insertCharacter(written);
        EXPECT_EQ(bulk.ringText(), single.ringText());
        EXPECT_EQ(bulk.buffer.x(), single.buffer.x());
        EXPECT_EQ(bulk.buffer.y(), single.buffer.y());
        EXPECT_EQ(bulk.scrolls, single.scrolls);
        for (std::int64_t i = 0; i < bulk.buffer.lines().count(); ++i)
            EXPECT_EQ(bulk.buffer.lines()[i].isWrapped(), single.buffer.lines()[i].isWrapped())
                << "line " << i;
    }
}

// The largest repeat and a copy of the whole screen onto itself, fourteen and a few more bytes,
// each store no more cells than a few screens hold, counted cell by cell (set, filled, shifted or
// copied) as the sequence runs: their work is bounded by the screen, not by the count. (The repeat
// stores two screens; in insert mode each run also shifts its row, six; the copy one.) A repeat
// that followed its count would store 2^31 cells, a hundred and eighty thousand screens.
TEST(RepeatCharacter, RepeatsAndRectangleCopiesStoreNoMoreThanAFewScreensOfCells) {
    constexpr std::int64_t cols = 200, rows = 60;
    constexpr std::uint64_t screen = cols * rows;
    std::string screens;
    for (std::int64_t row = 0; row < 4 * rows; ++row)
        screens += std::string(std::size_t(cols - 1), char('a' + row % 26)) + "\r\n";
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"REP 2^31-1", "x\x1b[2147483647b"},
        {"REP after a wide character", "\xe4\xb8\x80\x1b[2147483647b"},
        {"REP in insert mode", "\x1b[4hx\x1b[2147483647b"},
        {"REP with autowrap off", "\x1b[?7lx\x1b[2147483647b"},
        {"REP with autowrap off after a wide character", "\x1b[?7l\xe4\xb8\x80\x1b[2147483647b"},
        {"DECCRA of the screen onto itself", "\x1b[1;1;60;200;1;1;1;1$v"},
        {"DECCRA of the screen one cell down", "\x1b[1;1;60;200;1;2;2;1$v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto terminal = makeTerminal(cols, rows, 1000);
        // Over a screen full of text, so that every copied cell holds something.
        const std::uint64_t beforeText = BufferLine::cellsStoredOnThisThread();
        terminal->feed(screens);
        const std::uint64_t text = BufferLine::cellsStoredOnThisThread() - beforeText;
        ASSERT_GE(text, std::uint64_t(4 * rows * (cols - 1)))
            << "the count misses cells: four screens of text store every character they print";
        const std::uint64_t before = BufferLine::cellsStoredOnThisThread();
        terminal->feed(c.bytes);
        const std::uint64_t stored = BufferLine::cellsStoredOnThisThread() - before;
        EXPECT_GT(stored, 0u) << "the sequence wrote nothing";
        EXPECT_LE(stored, 8 * screen) << "the sequence stored " << double(stored) / double(screen)
                                      << " screens of cells";
    }
}
