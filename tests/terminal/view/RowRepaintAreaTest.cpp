/*
 * Checks how changed rows, or a span of columns in one row, become a whole-pixel repaint rectangle
 * within the view. Both tests run a table of cases and print the case's name on a mismatch.
 * Fractional cell edges must round outwards, or a partly covered pixel would keep its old content.
 */
#include "terminal/view/widget/RowRepaintArea.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(RowRepaintArea, CoversTheChangedRowsAcrossTheWidth) {
    using Rows = std::optional<std::pair<std::int64_t, std::int64_t>>;
    // 10 rows of 17.5-point cells in a view 400 wide and 180 high (5 points below the grid).
    const QSizeF cell(8, 17.5);
    const QSize view(400, 180);
    struct Case {
        const char *name;
        Rows rows;
        QRect area;
    };
    // Row numbers are inclusive at both ends: rows 2 to 4 span 35 to 87.5 points, which rounds out
    // to 35 to 88, hence a height of 53.
    const Case cases[] = {
        {"one row at the top", Rows({0, 0}), QRect(0, 0, 400, 18)},
        {"one row in the middle: its fractional edges rounded outwards", Rows({3, 3}),
         QRect(0, 52, 400, 18)},
        {"a band of rows", Rows({2, 4}), QRect(0, 35, 400, 53)},
        {"the last row takes the strip below the grid", Rows({9, 9}), QRect(0, 157, 400, 23)},
        {"a full invalidation's end past the grid", Rows({0, 10}), QRect(0, 0, 400, 180)},
        {"unknown rows", std::nullopt, QRect(0, 0, 400, 180)},
        {"rows wholly below the grid", Rows({12, 14}), QRect(0, 0, 400, 180)},
        {"a start above the grid", Rows({-3, 0}), QRect(0, 0, 400, 18)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RowRepaintArea::of(c.rows, 10, cell, view), c.area) << c.name;
}

TEST(RowRepaintArea, ColumnsOfOneRowWidenedByTheMargin) {
    // 10 rows × 40 columns of 8 × 17.5-point cells in a view 400 wide (80 right of the grid) and
    // 180 high; a margin of 2 cells.
    const QSizeF cell(8, 17.5);
    const QSize view(400, 180);
    struct Case {
        const char *name;
        std::int64_t row, first, last;
        QRect area;
    };
    // Column 10 with its margin covers columns 8 to 12, so x runs from 64 to 104. Column 37 widens
    // to 35 to 39, the last column, so the area runs on from 280 to the view's edge at 400.
    const Case cases[] = {
        {"one cell in the middle, two neighbours each side", 3, 10, 10, QRect(64, 52, 40, 18)},
        {"a span at the left edge stops there", 0, 0, 1, QRect(0, 0, 32, 18)},
        {"a span near the last column takes the strip right of the grid", 3, 37, 37,
         QRect(280, 52, 120, 18)},
        {"the last row takes the strip below the grid", 9, 5, 5, QRect(24, 157, 40, 23)},
        {"nothing changed", 3, 5, 4, QRect()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RowRepaintArea::ofColumns(c.row, c.first, c.last, 2, 10, 40, cell, view), c.area)
            << c.name;
}
