#include "foundation/geometry/PolyUnion.h"

#include "foundation/geometry/Geo.h"
#include "foundation/geometry/PolyFlatten.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace pictavo;

namespace {

Polygon rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Polygon reversed(Polygon p) {
    return Polygon(p.rbegin(), p.rend());
}

double unionArea(const PolygonSet &set) {
    double a = 0;
    for (const Polygon &c : set)
        a += Geo::signedArea(c);
    return a;
}

void expectOnGrid(const PolygonSet &set) {
    for (const Polygon &c : set) {
        for (const Vec2 &p : c) {
            EXPECT_EQ(p.x * 256, std::round(p.x * 256)) << p.x;
            EXPECT_EQ(p.y * 256, std::round(p.y * 256)) << p.y;
        }
    }
}

} // namespace

TEST(PolyUnionTest, NothingToUnionGivesEmpty) {
    EXPECT_TRUE(PolyUnion::boundary({}).empty());
    EXPECT_TRUE(PolyUnion::boundary({{{0, 0}, {5, 5}}, {{1, 1}}}).empty());
    // Every edge shorter than the grid collapses.
    EXPECT_TRUE(PolyUnion::boundary({{{0, 0}, {0.001, 0}, {0, 0.001}}}).empty());
}

TEST(PolyUnionTest, UncrossedInputComesBackUntouched) {
    const Polygon a = rect(0.1234, 0.1, 10.3, 10.7);
    const Polygon b = reversed(rect(20.01, 0, 30, 10)); // clockwise, kept so
    const PolygonSet disjoint = {a, b, {{1, 1}, {2, 2}}};
    EXPECT_EQ(PolyUnion::boundary(disjoint), (PolygonSet{a, b}));
    const PolygonSet nested = {a, rect(2.5, 2.5, 5.5, 5.5)};
    EXPECT_EQ(PolyUnion::boundary(nested), nested);
}

TEST(PolyUnionTest, OverlappingSquaresMergeOnTheGrid) {
    const PolygonSet out = PolyUnion::boundary({rect(0, 0, 10, 10), rect(5.3, 5.3, 15.3, 15.3)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GT(Geo::signedArea(out[0]), 0);
    const double s = std::round(5.3 * 256) / 256;
    EXPECT_DOUBLE_EQ(Geo::signedArea(out[0]), 200 - (10 - s) * (10 - s));
    expectOnGrid(out);
    EXPECT_EQ(out[0].size(), 8u);

    // The same with the first square clockwise: both orientations survive where the squares do
    // not overlap, and the overlap (winding 0) is not covered.
    const PolygonSet mixed =
        PolyUnion::boundary({reversed(rect(0, 0, 10, 10)), rect(5, 5, 15, 15)});
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_LT(std::min(Geo::signedArea(mixed[0]), Geo::signedArea(mixed[1])), 0);
    EXPECT_GT(std::max(Geo::signedArea(mixed[0]), Geo::signedArea(mixed[1])), 0);
    EXPECT_FALSE(Geo::contains(mixed, {7.5, 7.5}));
    EXPECT_TRUE(Geo::contains(mixed, {2, 2}));
    EXPECT_TRUE(Geo::contains(mixed, {12, 12}));
}

TEST(PolyUnionTest, HoleComesOutClockwise) {
    // A frame of four overlapping bars encloses a hole.
    const PolygonSet out = PolyUnion::boundary(
        {rect(0, 0, 30, 5), rect(25, 0, 30, 30), rect(0, 25, 30, 30), rect(0, 0, 5, 30)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(unionArea(out), 900 - 400);
    EXPECT_FALSE(Geo::contains(out, {15, 15}));
    EXPECT_TRUE(Geo::contains(out, {2, 15}));
    int holes = 0;
    for (const Polygon &c : out)
        holes += Geo::signedArea(c) < 0;
    EXPECT_EQ(holes, 1);
}

TEST(PolyUnionTest, SliversAreDropped) {
    // A triangle of area 0.5 crossing nothing is dropped once the set needs a union.
    const PolygonSet out = PolyUnion::boundary(
        {rect(0, 0, 10, 10), rect(5, 5, 15, 15), {{40, 40}, {41, 40}, {40, 41}}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(Geo::signedArea(out[0]), 175);
}

// A walk that closes because it ended next to its start must keep its last point: otherwise a
// body thinner than the closing distance loses the triangle between the closing edge and it.
TEST(PolyUnionTest, ThinBodyKeepsItsWholeArea) {
    struct Case {
        double thickness;
    } cases[] = {{1.0}, {0.5}, {1.25}, {3.0}};
    for (const Case &c : cases) {
        const PolygonSet out =
            PolyUnion::boundary({rect(0, 0, 100, c.thickness), rect(50, -5, 52, 5)});
        ASSERT_FALSE(out.empty()) << c.thickness;
        EXPECT_NEAR(unionArea(out), 100 * c.thickness + 20 - 2 * c.thickness, 1e-9) << c.thickness;
        EXPECT_TRUE(Geo::contains(out, {10, c.thickness * 0.25})) << c.thickness;
        EXPECT_TRUE(Geo::contains(out, {10, c.thickness * 0.75})) << c.thickness;
        EXPECT_TRUE(Geo::contains(out, {90, c.thickness * 0.75})) << c.thickness;
    }
}

TEST(PolyUnionTest, KeysAreDistinctAcrossTheCanvasRange) {
    // Under a multiplier key (x * 4000037 + y) these two points would share a key.
    const auto a = PolyUnion::key({0, 4000037.0 / 256});
    const auto b = PolyUnion::key({1.0 / 256, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // Beyond 2^31 grid steps (about 8.4e6) a key of two 32-bit halves would wrap or collide.
    struct Case {
        Vec2 p, q;
    } distinct[] = {
        {{-1.0 / 256, 0}, {0, -1.0 / 256}},
        {{7'999'999, -7'999'999}, {-7'999'999, 7'999'999}},
        {{0, 8'000'000}, {1.0 / 256, -8'000'000}},
        {{150000, 250000}, {150000 + 1.0 / 256, 250000}},
        {{1e7, -1e7}, {-1e7, 1e7}},
        {{9'000'000, 0}, {-9'000'000, 0}},
        {{0, 1e7}, {0, 1e7 - 1.0 / 256}},
        {{1e7, 1e7}, {1e7 - 16'777'216, 1e7}},
        {{PolyUnion::maxCoordinate, 0}, {-PolyUnion::maxCoordinate, 0}},
    };
    for (const Case &c : distinct) {
        ASSERT_TRUE(PolyUnion::key(c.p) && PolyUnion::key(c.q)) << c.p.x << "," << c.p.y;
        EXPECT_NE(*PolyUnion::key(c.p), *PolyUnion::key(c.q)) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(PolyUnion::key({1.001 / 256, 2}), PolyUnion::key({0.999 / 256, 2}));
    EXPECT_EQ(PolyUnion::key({0.5 / 256, 0}), PolyUnion::key({1.0 / 256, 0})); // away from zero
    EXPECT_EQ(PolyUnion::key({-1e7, 1e7}), (PolyUnion::Key{-2'560'000'000, 2'560'000'000}));
}

// Snapping rounds to the nearest grid point, halves away from zero, and keeps the sign of zeros
// (the union returns points as they came in when nothing crosses): bit for bit what rounding with
// std::round gives, over halves, near-halves, signed zeros and magnitudes up to where every
// double is whole.
TEST(PolyUnionTest, SnapRoundsLikeStdRound) {
    const double g = 256;
    const double values[] = {0.0,
                             -0.0,
                             0.3 / g,
                             -0.3 / g,
                             0.5 / g,
                             -0.5 / g,
                             1.5 / g,
                             -1.5 / g,
                             2.5 / g,
                             -2.5 / g,
                             std::nextafter(0.5 / g, 0.0),
                             std::nextafter(-0.5 / g, 0.0),
                             std::nextafter(0.5 / g, 1.0),
                             12345.5 / g,
                             -12345.5 / g,
                             1e7 + 0.5 / g,
                             -1e9 - 0.5 / g,
                             0x1p44 + 0.5 / g,
                             0x1p51 / g + 0.5 / g,
                             -0x1p52 / g - 0.5 / g,
                             0x1p54 + 1,
                             0x1p62 / g,
                             -0x1p70,
                             1e300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double x : values) {
        const double want = std::round(x * g) / g;
        const double got[] = {PolyUnion::snap({x, 1}).x, PolyUnion::snap({1, x}).y};
        for (const double c : got) {
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(c)) << x;
            else
                EXPECT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(want))
                    << x << " snapped to " << c << ", not " << want;
        }
    }
}

// The union answers the same anywhere a document can place a line: the reader accepts points up
// to 1e7 from the origin, and outlines reach beyond.
TEST(PolyUnionTest, FarFromOriginMatchesNearOrigin) {
    const PolygonSet near = PolyUnion::boundary({rect(0, 0, 10, 1), rect(4, -3, 6, 3)});
    ASSERT_EQ(near.size(), 1u);
    const Vec2 offsets[] = {
        {150000.5, 250000.25},        {-9'999'990, 9'999'990},
        {9'999'990.5, -9'999'990.75}, {1e7, 1e7},
        {-1e7 - 50, -8'500'000.5},    {5e8, -5e8},
    };
    for (const Vec2 &o : offsets) {
        auto moved = [&](Polygon p) {
            for (Vec2 &v : p)
                v = v + o;
            return p;
        };
        const PolygonSet far =
            PolyUnion::boundary({moved(rect(0, 0, 10, 1)), moved(rect(4, -3, 6, 3))});
        // Moved back (exactly: every offset lies on the grid), the outline is the one near the
        // origin; areas at these magnitudes would be rounded.
        PolygonSet back = far;
        for (Polygon &c : back)
            for (Vec2 &v : c)
                v = v - o;
        EXPECT_EQ(back, near) << o.x << "," << o.y;
        EXPECT_TRUE(Geo::contains(far, o + Vec2{9, 0.5})) << o.x << "," << o.y;
        EXPECT_TRUE(Geo::contains(far, o + Vec2{5, -2.5})) << o.x << "," << o.y;
        EXPECT_FALSE(Geo::contains(far, o + Vec2{2, -2.5})) << o.x << "," << o.y;
    }
}

TEST(PolyUnionTest, UnusableCoordinatesGiveEmpty) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[] = {nan, inf, -inf, 1e18, -2e9, PolyUnion::maxCoordinate * 1.01, 1e300};
    for (double v : bad) {
        const PolygonSet set = {rect(0, 0, 10, 10), rect(5, 5, 15, 15), {{0, 0}, {v, 1}, {1, 2}}};
        EXPECT_TRUE(PolyUnion::boundary(set).empty()) << v;
        EXPECT_FALSE(PolyUnion::key({v, 0}).has_value()) << v;
        EXPECT_FALSE(PolyUnion::key({0, v}).has_value()) << v;
    }
    // A bad point in a contour too short to count is ignored like the contour.
    EXPECT_EQ(PolyUnion::boundary({rect(0, 0, 10, 10), {{nan, 0}}}).size(), 1u);
}

// Discs whose edges are shorter than the closing distance survive a union that has to trace:
// the walk follows the boundary on before it closes on proximity.
TEST(PolyUnionTest, SmallDiscsSurviveTracing) {
    const Polygon disc = PolyFlatten::circle({40, 40}, 3, true);
    const PolygonSet out = PolyUnion::boundary({rect(0, 0, 10, 10), rect(5, 5, 15, 15), disc});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(unionArea(out), 175 + Geo::signedArea(disc), 0.05);
    EXPECT_TRUE(Geo::contains(out, {40, 40}));
}
