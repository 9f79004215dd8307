/*
 * Checks that a size shrinks to fit 240 by 240 in proportion, is not enlarged, and keeps at least
 * 1 each way: 1000 by 1 gives 240 by 1, not 0.24.
 */
#include "kit/controls/DragImageSize.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(DragImageSizeTest, ScalesDownNeverUp) {
    struct Case {
        QSizeF in, out;
    } cases[] = {
        {{4000, 1000}, {240, 60}}, {{1000, 1}, {240, 1}},     {{100, 50}, {100, 50}},
        {{240, 240}, {240, 240}},  {{1000, 4000}, {60, 240}}, {{0, 0}, {1, 1}},
        {{-5, 20}, {1, 20}},
    };
    for (const Case &c : cases) {
        const QSizeF s = dragImageSize(c.in);
        EXPECT_DOUBLE_EQ(s.width(), c.out.width()) << c.in.width() << "x" << c.in.height();
        EXPECT_DOUBLE_EQ(s.height(), c.out.height()) << c.in.width() << "x" << c.in.height();
    }
}
