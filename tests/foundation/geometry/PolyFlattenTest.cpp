/*
 * Checks how many points a circle of a given radius gets, then that a circle built from that count
 * starts and turns as asked, its sense read from the sign of its area.
 */
#include "foundation/geometry/PolyFlatten.h"

#include "foundation/geometry/Geo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pictavo;

TEST(PolyFlattenTest, CircleSegmentsBoundaries) {
    // Finite rows fit 8 plus the rounded 1.6 * radius, held to 16..96: 54.6 gives 87 + 8 = 95.
    struct Case {
        double radius;
        int segments;
    } cases[] = {
        {0, 16},
        {5.3, 16},
        {5.3125, 17}, // 1.6 * 5.3125 = 8.5 rounds away to 9
        {5.9, 17},
        {5.9375, 18},
        {10, 24}, // one point per 0.625 of radius
        {54.6, 95},
        {54.6875, 96},
        {1000, 96},
        {-3, 16},
        {std::numeric_limits<double>::quiet_NaN(), 16},
        {std::numeric_limits<double>::infinity(), 96},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PolyFlatten::circleSegments(c.radius), c.segments) << c.radius;
}

TEST(PolyFlattenTest, CircleStartsOnXAxisInEitherSense) {
    const Polygon ccw = PolyFlatten::circle({10, 20}, 10, true);
    const Polygon cw = PolyFlatten::circle({10, 20}, 10, false);
    // Fatal on a wrong size, since points 0 and 6 are indexed below.
    ASSERT_EQ(ccw.size(), 24u);
    ASSERT_EQ(cw.size(), 24u);
    EXPECT_EQ(ccw[0], (Vec2{20, 20}));
    EXPECT_EQ(cw[0], (Vec2{20, 20}));
    EXPECT_GT(Geo::signedArea(ccw), 0);
    EXPECT_LT(Geo::signedArea(cw), 0);
    EXPECT_NEAR(ccw[6].x, 10, 1e-12); // a quarter turn: 6 of 24
    EXPECT_NEAR(ccw[6].y, 30, 1e-12);
    // Clockwise, the same quarter turn lands below the centre: 20 - 10.
    EXPECT_NEAR(cw[6].y, 10, 1e-12);
}
