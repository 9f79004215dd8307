// A repeat (REP) and a rectangle copy (DECCRA) write no more cells than the screen holds, at the
// cost of those cells: a few bytes of them never cost more than the text of a few screens.
#include "TerminalTestSupport.h"

#include "terminal/core/Terminal.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <utility>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// The fastest of a few runs of `plain` and of `work`, each on a fresh terminal made by `make`,
// in nanoseconds. The two take turns, so that a busy machine slows both alike rather than
// whichever happened to run while it was busy.
template <typename Make, typename Plain, typename Work>
std::pair<double, double> fastestInTurn(Make &&make, Plain &&plain, Work &&work) {
    const auto time = [&](auto &&what) {
        auto terminal = make();
        const auto start = std::chrono::steady_clock::now();
        what(*terminal);
        const auto end = std::chrono::steady_clock::now();
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
    };
    double bestPlain = 1e300, bestWork = 1e300;
    for (int run = 0; run < 11; ++run) {
        bestPlain = std::min(bestPlain, time(plain));
        bestWork = std::min(bestWork, time(work));
    }
    return {bestPlain, bestWork};
}

} // namespace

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
// each cost less than printing eight screens of text: their cost is bounded by the screen's
// cells, at the price of cells written in runs (on a quiet machine it is under two screens; a
// cost that followed the count would be hundreds of thousands of screens).
TEST(RepeatCharacter, RepeatsAndRectangleCopiesCostNoMoreThanAFewScreensOfText) {
    constexpr std::int64_t cols = 200, rows = 60;
    const auto make = [] { return makeTerminal(cols, rows, 1000); };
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
        {"DECCRA of the screen onto itself", "\x1b[1;1;60;200;1;1;1;1$v"},
        {"DECCRA of the screen one cell down", "\x1b[1;1;60;200;1;2;2;1$v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Over a screen full of text, so that every copied cell holds something.
        const auto [text, cost] = fastestInTurn(
            make, [&](HeadlessTerminal &t) { t.feed(screens); },
            [&](HeadlessTerminal &t) {
                t.feed(screens);
                t.feed(c.bytes);
            });
        EXPECT_LT(cost - text, 2 * text)
            << "the sequence costs " << (cost - text) / text << " times four screens of text";
    }
}
