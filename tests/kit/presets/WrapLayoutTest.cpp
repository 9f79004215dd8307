/*
 * Checks the layout that places views left to right and starts a new row when the next one does
 * not fit.
 */
#include "kit/presets/WrapLayout.h"

#include <gtest/gtest.h>

using namespace pictavo;

// The gap is 5 both ways. Three 40-wide views in 100: the second starts at 45 and the third would
// end at 130, so it wraps to y = 20 + 5 = 25, giving height 45. A row of 50 + 5 + 45 = 100 fits
// exactly and stays whole.
TEST(WrapLayoutTest, RowsRunTopToBottom) {
    struct Case {
        const char *name;
        std::vector<QSizeF> sizes;
        double width;
        std::vector<QPointF> origins;
        double height;
    } cases[] = {
        {"three 40-wide in 100",
         {{40, 20}, {40, 20}, {40, 20}},
         100,
         {{0, 0}, {45, 0}, {0, 25}},
         45},
        {"row height is the tallest",
         {{40, 10}, {40, 30}, {40, 20}},
         90,
         {{0, 0}, {45, 0}, {0, 35}},
         55},
        {"exactly fitting stays on the row", {{50, 10}, {45, 10}}, 100, {{0, 0}, {55, 0}}, 10},
        {"a wide view sits alone", {{150, 10}, {20, 10}}, 100, {{0, 0}, {0, 15}}, 25},
        {"first view is never wrapped", {{150, 10}}, 100, {{0, 0}}, 10},
        {"no views", {}, 100, {}, 0},
    };
    for (const Case &c : cases) {
        const WrapLayout l = WrapLayout::compute(c.sizes, c.width);
        ASSERT_EQ(l.frames.size(), c.origins.size()) << c.name;
        for (std::size_t i = 0; i < c.origins.size(); ++i) {
            EXPECT_EQ(l.frames[i].topLeft(), c.origins[i]) << c.name << " view " << i;
            EXPECT_EQ(l.frames[i].size(), c.sizes[i]) << c.name;
        }
        EXPECT_DOUBLE_EQ(l.height, c.height) << c.name;
    }
}
