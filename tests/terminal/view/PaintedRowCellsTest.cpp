#include "terminal/view/widget/PaintedRowCells.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

std::vector<RenderCell> cellsOf(const std::u32string &text) {
    std::vector<RenderCell> cells;
    for (char32_t c : text) {
        RenderCell cell;
        cell.code = std::int32_t(c);
        cell.character = std::u32string(1, c);
        cells.push_back(cell);
    }
    return cells;
}

using PaintedSpan = std::pair<std::int64_t, std::int64_t>;

PaintedSpan columnsOf(PaintedRowCells::Columns c) {
    return c.empty() ? PaintedSpan(0, -1) : PaintedSpan(c.first, c.last);
}

} // namespace

// 10-point cells 20 high; row 2 spans y 40…60.
TEST(PaintedRowCells, ChangedColumnsFollowWhatWasPainted) {
    const QSizeF cell(10, 20);
    const QRect wholeRow(0, 40, 100, 20);
    struct Case {
        const char *name;
        std::u32string before;
        QRegion painted; // painted while the row held `before`
        std::u32string after;
        PaintedSpan changed;
        std::u32string markOnThird = {}; // combining marks added to the third cell after
    };
    const Case cases[] = {
        {"one cell typed after a whole paint", U"abc       ", wholeRow, U"abcd      ", {3, 3}},
        {"nothing changed", U"abc       ", wholeRow, U"abc       ", {0, -1}},
        {"an edit in the middle and one further right", U"abcdefghij", wholeRow, U"abXdefgYij",
         {2, 7}},
        {"columns never painted count as changed", U"abc       ", QRect(0, 40, 50, 20),
         U"abc       ", {5, 9}},
        {"a paint of part of a column's height does not make it known", U"abc       ",
         QRect(0, 40, 100, 10), U"abc       ", {0, 9}},
        {"a paint of part of a column's width does not make it known", U"abc       ",
         QRect(0, 40, 35, 20), U"abc       ", {3, 9}},
        {"a paint of another row tells nothing of this one", U"abc       ", QRect(0, 0, 100, 40),
         U"abc       ", {0, 9}},
        {"a combining mark moves the rest of the row", U"abcdefghij", wholeRow, U"abcdefghij",
         {2, 9}, U"\u0301"},
    };
    for (const Case &c : cases) {
        PaintedRowCells memory;
        // The first sight of the row: all of it is to be painted.
        EXPECT_EQ(columnsOf(memory.changed(2, cellsOf(c.before))), PaintedSpan(0, 9)) << c.name;
        memory.painted(c.painted, cell, cellsOf(c.before));
        auto after = cellsOf(c.after);
        after[2].character += c.markOnThird;
        EXPECT_EQ(columnsOf(memory.changed(2, after)), c.changed) << c.name;
    }
}

TEST(PaintedRowCells, APartPaintWithOtherCellsLeavesTheColumnUnknown) {
    const QSizeF cell(10, 20);
    PaintedRowCells memory;
    memory.changed(0, cellsOf(U"abcd"));
    memory.painted(QRect(0, 0, 40, 20), cell, cellsOf(U"abcd"));
    // A caret's old cell, painted over half of column 1 while that cell held another character:
    // the column shows a mix until painted whole, even once the cell is back to what it was.
    memory.painted(QRect(15, 0, 5, 20), cell, cellsOf(U"aXcd"));
    EXPECT_EQ(columnsOf(memory.changed(0, cellsOf(U"abcd"))), PaintedSpan(1, 1));
    // The same part paint with the cell unchanged leaves it known.
    memory.painted(QRect(0, 0, 40, 20), cell, cellsOf(U"abcd"));
    memory.painted(QRect(15, 0, 5, 20), cell, cellsOf(U"abcd"));
    EXPECT_TRUE(memory.changed(0, cellsOf(U"abcd")).empty());
}

TEST(PaintedRowCells, AnotherRowOrWidthOrForgettingStartsOver) {
    const QSizeF cell(10, 20);
    PaintedRowCells memory;
    memory.changed(1, cellsOf(U"abcd"));
    memory.painted(QRect(0, 20, 40, 20), cell, cellsOf(U"abcd"));
    EXPECT_EQ(columnsOf(memory.changed(3, cellsOf(U"abcd"))), PaintedSpan(0, 3)) << "another row";
    memory.painted(QRect(0, 60, 40, 20), cell, cellsOf(U"abcd"));
    EXPECT_EQ(columnsOf(memory.changed(3, cellsOf(U"abcdef"))), PaintedSpan(0, 5)) << "resized";
    memory.painted(QRect(0, 60, 60, 20), cell, cellsOf(U"abcdef"));
    memory.forget();
    EXPECT_FALSE(memory.row().has_value());
    EXPECT_EQ(columnsOf(memory.changed(3, cellsOf(U"abcdef"))), PaintedSpan(0, 5)) << "forgotten";
}
