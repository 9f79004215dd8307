/*
 * Checks the arithmetic of segmented controls without any widget: which segment a point falls in,
 * which separators are drawn and how an index is clamped.
 */
#include "kit/choosers/SegmentMath.h"

#include <gtest/gtest.h>

using namespace pictavo;

// Each of three segments is 30 wide and owns its left edge. Points beyond either end go to the
// nearest segment, so 120 gives 2 and -4 gives 0.
TEST(SegmentMathTest, SegmentUnderThePointer) {
    struct Case {
        double x, width;
        int count;
        std::optional<int> expected;
    } cases[] = {
        {0, 90, 3, 0},
        {29.99, 90, 3, 0},
        {60, 90, 3, 2} /* the 1|2 boundary */,
        {89.9, 90, 3, 2},
        {120, 90, 3, 2},
        {-4, 90, 3, 0},
        {10, 0, 3, std::nullopt} /* width 0 ignores the click */,
        {10, -5, 3, std::nullopt},
        {10, 90, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SegmentMath::segmentAt(c.x, c.width, c.count), c.expected)
            << c.x << " on " << c.width;
}

// Boundary i lies between segments i − 1 and i and is left out when either is selected. With 0
// selected of three, boundary 1 goes and 2 remains.
TEST(SegmentMathTest, SeparatorsSkipTheSelectedEdges) {
    EXPECT_EQ(SegmentMath::separators(3, 0), std::vector<int>{2});
    EXPECT_EQ(SegmentMath::separators(3, 1), std::vector<int>{});
    EXPECT_EQ(SegmentMath::separators(3, 2), std::vector<int>{1});
    EXPECT_EQ(SegmentMath::separators(1, 0), std::vector<int>{});
    EXPECT_EQ(SegmentMath::clampIndex(7, 3), 2);
    EXPECT_EQ(SegmentMath::clampIndex(-1, 3), 0);
    // With no segments at all the index is still 0, not -1.
    EXPECT_EQ(SegmentMath::clampIndex(4, 0), 0);
}
