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
