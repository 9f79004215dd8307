/*
 * Checks that a line's length sums its fragments' lengths, a line break counting as one and a
 * fragment without text as zero, and how the line prints for debugging.
 */
#include "terminal/buffer/Line.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(Line, SumsFragmentLengths) {
    Line line;
    EXPECT_EQ(line.length(), 0);
    EXPECT_EQ(line.debugDescription(), "[]");
    line.add({std::string(80, 'a'), 3, 0, 80});
    line.add({std::string("bcdef"), 4, 0, 5});
    EXPECT_EQ(line.length(), 85);
    line.add(LineFragment::lineBreak(4));
    // 80 + 5, and 1 for the break.
    EXPECT_EQ(line.length(), 86);
    EXPECT_EQ(line.fragments().back().location, -1);

    Line small;
    small.add({std::string("ab"), 0, 0, 2});
    small.add(LineFragment::lineBreak(0));
    small.add({std::nullopt, 1, 0, 0});
    EXPECT_EQ(small.debugDescription(), "3/3: [ab][\\n][]");
}
