#include "core/PVKeyframes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;

TEST(PVKeyframesTest, NearestIndexWithinTolerance) {
    struct Case {
        std::vector<double> times;
        double t;
        double tol;
        std::optional<std::size_t> index;
    } cases[] = {
        {{0, 1, 2}, 1.25, 0.5, 1},
        {{0, 1, 2}, 1.5, 0.5, std::nullopt}, // both neighbours exactly tol away
        {{0, 1, 2}, 1.74, 0.5, 2},
        {{1, 1}, 1, 0.1, 0},          // equal distance: the first wins
        {{3, 1, 1.05}, 1.04, 0.1, 2}, // nearest, not first in range
        {{}, 0, 1, std::nullopt},
        {{0}, 0, 0, std::nullopt}, // nothing is nearer than a zero tolerance
        {{NAN, 2}, 2, 0.5, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PVKeyframes::nearestIndex(c.times, c.t, c.tol), c.index)
            << c.t << " tol " << c.tol;
}
