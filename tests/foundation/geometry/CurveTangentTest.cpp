#include "foundation/geometry/CurveTangent.h"
#include "foundation/geometry/BackPoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;

TEST(CurveTangentTest, HalfChordCappedByShorterSegment) {
    const Polygon p = {{0, 0}, {2, 0}, {102, 0}, {102, 0.5}};
    struct Case {
        std::size_t i;
        Vec2 tangent;
    } cases[] = {
        {0, {1, 0}}, // (p1 - p0) / 2 = 1, limit |p1 - p0| = 2
        {1, {2, 0}}, // half chord 51, capped by the 2-long segment before it
        {2, Vec2{50, 0.25} / std::hypot(50, 0.25)}, // capped at 1: the 0.5 segment raised to 1
        {3, {0, 0.25}},                             // last: (p3 - p2) / 2, under the limit of 1
        {4, {0, 0}},                                // outside the list
    };
    for (const Case &c : cases) {
        const Vec2 t = curveTangent(p, c.i);
        EXPECT_NEAR(t.x, c.tangent.x, 1e-12) << c.i;
        EXPECT_NEAR(t.y, c.tangent.y, 1e-12) << c.i;
    }
    EXPECT_EQ(curveTangent({{4, 4}}, 0), (Vec2{0, 0}));
}

TEST(BackPointTest, WalksSamplesWithoutInterpolating) {
    const Polygon s = {{0, 0}, {3, 0}, {5, 0}, {10, 0}};
    struct Case {
        bool fromEnd;
        double distance;
        Vec2 point;
    } cases[] = {
        {false, 1, {3, 0}},                       // first inward sample already reaches it
        {false, 3, {3, 0}},                       // reached exactly
        {false, 4, {5, 0}}, {false, 99, {10, 0}}, // never reached: the far end
        {true, 5, {5, 0}},  {true, 6, {3, 0}},    {true, 0, {5, 0}},
    };
    for (const Case &c : cases) {
        const auto p = backPoint(c.fromEnd, s, c.distance);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(*p, c.point) << c.fromEnd << " " << c.distance;
    }
    EXPECT_EQ(backPoint(true, {{7, 7}}, 5), (Vec2{7, 7}));
    EXPECT_FALSE(backPoint(false, {}, 5).has_value());
}
