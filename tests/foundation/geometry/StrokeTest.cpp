#include "foundation/geometry/Stroke.h"

#include "foundation/geometry/Geo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace pictavo;
using Cap = Stroke::Cap;

namespace {

Polygon turn(double degrees, double len = 20) {
    const double a = degrees * std::numbers::pi / 180;
    return {{0, 0}, {len, 0}, {len + len * std::cos(a), len * std::sin(a)}};
}

} // namespace

TEST(StrokeTest, CcwReversesClockwiseOnly) {
    const Polygon cw = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(Stroke::ccw(cw), (Polygon{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    EXPECT_EQ(Stroke::ccw(Stroke::ccw(cw)), Stroke::ccw(cw));
    EXPECT_EQ(Stroke::ccw({{1, 0}, {0, 0}}), (Polygon{{1, 0}, {0, 0}}));
}

TEST(StrokeTest, StraightTwoPointLine) {
    const Polygon line = {{0, 0}, {10, 0}};
    const Polygon outline = Stroke::ribbonOutline(line, {2, 2}, Cap::butt, Cap::butt);
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_DOUBLE_EQ(Geo::signedArea(outline), 40);
    const PolygonSet pieces = Stroke::ribbon(line, {2, 2}, Cap::butt, Cap::butt);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_DOUBLE_EQ(Geo::signedArea(pieces[0]), 40);
    EXPECT_TRUE(Stroke::ribbon(line, {2}, Cap::butt, Cap::butt).empty()); // mismatched widths
}

TEST(StrokeTest, RoundCapPointCounts) {
    // m = max(trunc(w / 2) + 3, 3) steps; the m - 1 inner points go between the two sides.
    struct Case {
        double halfWidth;
        std::size_t points;
    } cases[] = {{10, 4 + 2 * 7}, {1, 4 + 2 * 2}, {0.01, 4}, {0.02, 4 + 2 * 2}};
    for (const Case &c : cases) {
        const Polygon o = Stroke::ribbonOutline({{0, 0}, {50, 0}}, {c.halfWidth, c.halfWidth},
                                                Cap::round, Cap::round);
        EXPECT_EQ(o.size(), c.points) << c.halfWidth;
        EXPECT_GT(Geo::signedArea(o), 0);
    }
    // The end cap bulges forwards (beyond x = 50), the start cap backwards.
    const Polygon o = Stroke::ribbonOutline({{0, 0}, {50, 0}}, {10, 10}, Cap::round, Cap::round);
    double minX = 1e9, maxX = -1e9;
    for (const Vec2 &p : o) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_NEAR(maxX, 60, 1e-9);
    EXPECT_NEAR(minX, -10, 1e-9);
}

TEST(StrokeTest, HeadReplacesTheCapAtItsEnd) {
    const Polygon head = {{50, 10}, {60, 0}, {50, -10}};
    const Polygon o =
        Stroke::ribbonOutline({{0, 0}, {50, 0}}, {4, 4}, Cap::round, Cap::round, head);
    // Left side, head, right side, start cap of m - 1 = 4 points.
    ASSERT_EQ(o.size(), 2 + 3 + 2 + 4u);
    EXPECT_NE(std::find(o.begin(), o.end(), Vec2{60, 0}), o.end());
}

TEST(StrokeTest, JoinsMitreUpToThreshold) {
    // N = cos(turn / 2): mitred while N >= 0.92, that is turns up to about 46.07 degrees.
    struct Case {
        double degrees;
        std::size_t points; // outline points with butt caps, half width 4
        double mitreScale;  // distance of the outer join point / w, 0 when rounded
    } cases[] = {
        {0, 6, 1},
        {30, 6, 1 / std::cos(15 * std::numbers::pi / 180)},
        {46, 6, 1 / std::cos(23 * std::numbers::pi / 180)},
        {47, 4 + 2 + 4, 0},  // arc of 0.82 rad: trunc(2.05) + 1 = 3 steps, 4 points
        {90, 4 + 2 + 5, 0},  // |sweep| = pi/2: trunc(3.93) + 1 = 4 steps, 5 points
        {-90, 4 + 2 + 5, 0}, // turning the other way swaps the sides
    };
    for (const Case &c : cases) {
        const Polygon o = Stroke::ribbonOutline(turn(c.degrees), {4, 4, 4}, Cap::butt, Cap::butt);
        EXPECT_EQ(o.size(), c.points) << c.degrees;
        EXPECT_GT(Geo::signedArea(o), 0) << c.degrees;
        if (c.mitreScale > 0) {
            // Outline order: left side (3 points), right side backwards; [1] and [4] are the join.
            EXPECT_NEAR(distance(o[1], {20, 0}) / 4, c.mitreScale, 1e-12) << c.degrees;
            EXPECT_NEAR(distance(o[4], {20, 0}) / 4, c.mitreScale, 1e-12) << c.degrees;
        }
    }
}

TEST(StrokeTest, PiecewiseRibbonParts) {
    // 2 quads, 2 join triangles, start fan of radius 10: max(5 + 4, 4) = 9 triangles.
    const PolygonSet p = Stroke::ribbon(turn(90), {10, 10, 10}, Cap::round, Cap::butt);
    ASSERT_EQ(p.size(), 2u + 2u + 9u);
    for (const Polygon &piece : p)
        EXPECT_GE(Geo::signedArea(piece), 0);
    // The fan covers the half disc behind the start (x <= 0).
    for (std::size_t i = 4; i < p.size(); ++i)
        for (const Vec2 &v : p[i])
            EXPECT_LE(v.x, 1e-9);
    // One point: a disc; coincident points: the outline is a disc too.
    EXPECT_EQ(Stroke::ribbon({{3, 3}}, {}, Cap::butt, Cap::butt).size(), 1u);
    EXPECT_EQ(Stroke::ribbonOutline({{3, 3}, {3, 3}}, {10, 10}, Cap::butt, Cap::butt).size(), 24u);
}

TEST(StrokeTest, SuppliedStartNormalTiltsTheQuadNotTheFan) {
    const Vec2 tilted{-std::sqrt(0.5), std::sqrt(0.5)};
    const PolygonSet p =
        Stroke::ribbon({{0, 0}, {20, 0}}, {2, 2}, Cap::round, Cap::butt, tilted, std::nullopt);
    ASSERT_EQ(p.size(), 1u + 5u);
    const Polygon &quad = p[0];
    EXPECT_NE(std::find(quad.begin(), quad.end(), tilted * 2), quad.end());
    for (std::size_t i = 1; i < p.size(); ++i)
        for (const Vec2 &v : p[i])
            EXPECT_LE(v.x, 1e-9); // fan still starts at the segment normal (0, 1)
}

TEST(StrokeTest, ArcAndFanResolution) {
    EXPECT_EQ(Stroke::arcBetween({0, 0}, {5, 0}, {0, 5}).size(), 5u);
    EXPECT_EQ(Stroke::arcBetween({0, 0}, {0.005, 0}, {0, 5}).size(), 2u);
    EXPECT_EQ(Stroke::capFan({0, 0}, 10, {0, 1}, {1, 0}).size(), 9u);
    EXPECT_TRUE(Stroke::capFan({0, 0}, 0.01, {0, 1}, {1, 0}).empty());
}

TEST(StrokeTest, ArcBetweenNonFiniteEndsGivesTheTwoEnds) {
    // A join of a width beyond any double (or of no number at all) has no turn to step through:
    // the arc is its two ends, never a step count made from NaN.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        Vec2 from, to;
    } cases[] = {
        {{inf, 0}, {0, 5}}, {{-inf, inf}, {0, 5}}, {{nan, 0}, {0, 5}}, {{5, 0}, {nan, nan}}};
    for (const Case &c : cases) {
        const Polygon arc = Stroke::arcBetween({1, 2}, c.from, c.to);
        ASSERT_EQ(arc.size(), 2u) << c.from.x << "," << c.to.y;
    }
}

TEST(StrokeTest, HugeHalfWidthsKeepCapsBounded) {
    // A document may carry a width of millions of points: the caps keep a bounded resolution
    // yet stay half discs of the full radius bulging the right way.
    const double w = 5e6;
    const Polygon o = Stroke::ribbonOutline({{0, 0}, {50, 0}}, {w, w}, Cap::round, Cap::round);
    EXPECT_LE(o.size(), 4u + 2 * 256u);
    double minX = 1e300, maxX = -1e300;
    for (const Vec2 &p : o) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        EXPECT_LE(distance(p, {p.x < 25 ? 0.0 : 50.0, 0}), w * (1 + 1e-12));
    }
    EXPECT_NEAR(maxX, 50 + w, 1e-6 * w);
    EXPECT_NEAR(minX, -w, 1e-6 * w);
    EXPECT_GT(Geo::signedArea(o), 0);

    const PolygonSet fan = Stroke::capFan({0, 0}, w, {0, 1}, {1, 0});
    EXPECT_LE(fan.size(), 256u);
    EXPECT_GE(fan.size(), 4u);
    // Not a number gives the smallest resolution rather than undefined behaviour.
    const double nan = std::nan("");
    EXPECT_LE(Stroke::capFan({0, 0}, nan, {0, 1}, {1, 0}).size(), 256u);
    EXPECT_LE(Stroke::ribbonOutline({{0, 0}, {50, 0}}, {nan, nan}, Cap::round, Cap::round).size(),
              4u + 2 * 256u);
}
