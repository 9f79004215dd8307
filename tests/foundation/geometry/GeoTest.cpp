#include "foundation/geometry/Geo.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pictavo;

namespace {

const Polygon square10 = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

} // namespace

TEST(GeoTest, SignedAreaFollowsOrientation) {
    EXPECT_DOUBLE_EQ(Geo::signedArea(square10), 100);
    EXPECT_DOUBLE_EQ(Geo::signedArea({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), -100);
    EXPECT_EQ(Geo::signedArea({{0, 0}, {5, 5}}), 0);
}

TEST(GeoTest, ContainmentIsHalfOpenAndAddsUpOverContours) {
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{5, 5}, true},   {{-1, 5}, false}, {{5, 0}, true}, // bottom edge (y0 <= py) counts
        {{5, 10}, false},                                   // top edge does not
        {{0, 5}, true},   {{10, 5}, false},                 // left edge in, right edge out
    };
    for (const Case &c : cases)
        EXPECT_EQ(Geo::contains({square10}, c.p), c.inside) << c.p.x << "," << c.p.y;

    // A clockwise square inside cancels: a hole.
    const Polygon hole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
    EXPECT_FALSE(Geo::contains({square10, hole}, {5, 5}));
    EXPECT_TRUE(Geo::contains({square10, hole}, {1, 1}));
    // The same orientation twice gives winding 2, still inside.
    EXPECT_EQ(Geo::winding({square10, square10}, {5, 5}), 2);
    // Contours of two points enclose nothing.
    EXPECT_EQ(Geo::winding({{{0, 0}, {10, 10}}}, {5, 5}), 0);
}

TEST(GeoTest, DistanceToContours) {
    EXPECT_EQ(Geo::distToContours({}, {1, 1}), std::numeric_limits<double>::max());
    EXPECT_EQ(Geo::distToContours({{{3, 3}}}, {1, 1}), std::numeric_limits<double>::max());
    EXPECT_EQ(Geo::distToContours({square10}, {5, 0}), 0);
    EXPECT_DOUBLE_EQ(Geo::distToContours({square10}, {5, 4}), 4);
    EXPECT_DOUBLE_EQ(Geo::distToContours({square10}, {13, 14}), 5); // nearest is the corner
    // The closing edge counts, and a two-point contour is a segment.
    EXPECT_DOUBLE_EQ(Geo::distToContours({{{0, 0}, {10, 0}}}, {5, 2}), 2);
    EXPECT_DOUBLE_EQ(Geo::distToContours({{{0, 0}, {10, 0}, {10, 10}}}, {3, 5}), std::sqrt(2.0));
}
