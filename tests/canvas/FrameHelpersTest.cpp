/*
 * Checks the colour, outline, hull, strip and weight helpers against values worked out by hand,
 * and the hull and its growth against GEOS as a second opinion. The tests share no state, so their
 * order does not matter. The random point sets come from generators with constant seeds, so the
 * run number in a failure message leads back to the same points in the same build. The growth test
 * feeds the result of convexHull to grownConvex, so a wrong hull can show up there as well.
 */
#include "GeosPeer.h"

#include "canvas/layout/FrameHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using namespace pictavo;
using namespace pictavo::FrameHelpers;

TEST(FrameHelpers, ColourTintShadeAndLightness) {
    // The alpha of 0.3 is deliberate input: results with alpha 1 show that tint and shade drop it.
    // A tint moves each channel by a share of its distance to 1, so red at 0.5 is 0.2 + 0.5 x 0.8
    // = 0.6.
    const Color c = Color::rgba(0.2, 0.4, 0.6, 0.3);
    struct Case {
        const char *name;
        Color result;
        Color expected;
    } cases[] = {
        {"tint 0 keeps the colour, opaque", frameTint(c, 0), Color::rgba(0.2, 0.4, 0.6, 1)},
        {"tint 1 is white", frameTint(c, 1), Color::rgba(1, 1, 1, 1)},
        {"tint 0.5 halfway to white", frameTint(c, 0.5), Color::rgba(0.6, 0.7, 0.8, 1)},
        {"shade caps at 1", frameShade(Color::rgba(1, 1, 1), 1.2), Color::rgba(1, 1, 1, 1)},
        {"shade 0.5 of white", frameShade(Color::rgba(1, 1, 1), 0.5),
         Color::rgba(0.5, 0.5, 0.5, 1)},
        {"shade has no lower clamp", frameShade(c, -1), Color::rgba(-0.2, -0.4, -0.6, 1)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NEAR(k.result.red, k.expected.red, 1e-12);
        EXPECT_NEAR(k.result.green, k.expected.green, 1e-12);
        EXPECT_NEAR(k.result.blue, k.expected.blue, 1e-12);
        EXPECT_EQ(k.result.alpha, 1);
    }
    // The values fit the luma weights 0.299, 0.587 and 0.114 with a strict comparison: raising red
    // by 0.01 adds about 0.003 and tips the grey over, and red with blue reaches 0.299 + 0.114 =
    // 0.413.
    EXPECT_FALSE(frameColorIsLight(Color::rgba(0.5, 0.5, 0.5))); // exactly 0.5 is dark
    EXPECT_TRUE(frameColorIsLight(Color::rgba(0.51, 0.5, 0.5)));
    EXPECT_TRUE(frameColorIsLight(Color::rgba(0, 1, 0)));  // 0.587
    EXPECT_FALSE(frameColorIsLight(Color::rgba(1, 0, 1))); // 0.413
}

TEST(FrameHelpers, RoundedRectOutline) {
    // A radius as small as 0.4 gives the bare corners instead of arcs, starting at the top left
    // with the opposite corner at index 2.
    const auto corners = roundedRectOutline(100, 40, 0.4);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], QPointF(0, 0));
    EXPECT_EQ(corners[2], QPointF(100, 40));

    const auto arcs = roundedRectOutline(100, 40, 50); // radius capped at 20
    // The cap is half the shorter side, 40 / 2. The 68 points are 17 for each of the four corners.
    ASSERT_EQ(arcs.size(), 68u);
    EXPECT_NEAR(arcs.front().x(), 0, 1e-12);
    EXPECT_NEAR(arcs.front().y(), 20, 1e-12);
    EXPECT_NEAR(arcs.back().x(), 0, 1e-12); // the first arc's start, (0, 20) as well
    EXPECT_NEAR(arcs.back().y(), 20, 1e-12);
    for (const QPointF &p : arcs) {
        EXPECT_GE(p.x(), -1e-9);
        EXPECT_LE(p.x(), 100 + 1e-9);
        EXPECT_GE(p.y(), -1e-9);
        EXPECT_LE(p.y(), 40 + 1e-9);
    }
    // Reversed arcs run counter-clockwise on screen: the shoelace sum is negative with y down.
    double twiceArea = 0;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const QPointF a = arcs[i], b = arcs[(i + 1) % arcs.size()];
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    EXPECT_LT(twiceArea, 0);
    // The corners cut 4 x 400 - 400 pi, about 343, off the 4000. Chords lie inside their arcs,
    // which loses about 2 more, hence the tolerance of 3.
    EXPECT_NEAR(std::abs(twiceArea) / 2, 100 * 40 - (4 - std::numbers::pi) * 400, 3);
    EXPECT_EQ(roundedRectOutline(100, 40, -3).size(), 4u);
}

TEST(FrameHelpers, ConvexHullSmallCases) {
    EXPECT_EQ(convexHull({{0, 0}, {1, 1}}).size(), 2u);
    EXPECT_EQ(convexHull({{0, 0}, {1, 1}, {2, 2}}), (std::vector<QPointF>{{0, 0}, {2, 2}}));
    // The comparison is by sequence, so it also fixes the start and the direction: with y down
    // this ring runs clockwise on screen, opposite to roundedRectOutline.
    const auto square = convexHull({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}});
    EXPECT_EQ(square, (std::vector<QPointF>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    // Collinear points along an edge are dropped; points that are not numbers take no part.
    const double nan = std::nan("");
    EXPECT_EQ(convexHull({{0, 0}, {1, 0}, {2, 0}, {nan, 5}, {2, 2}, {0, 2}}),
              (std::vector<QPointF>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
}

TEST(FrameHelpers, ConvexHullAgreesWithGeos) {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    std::uniform_int_distribution<int> count(3, 60);
    std::uniform_int_distribution<int> grid(-6, 6);
    for (int run = 0; run < 1000; ++run) {
        // At least three points are drawn, but on the grid they can coincide or fall on one line,
        // so a degenerate hull is still possible.
        std::vector<QPointF> points(static_cast<std::size_t>(count(rng)));
        // Every fourth set lies on a coarse grid: repeated and collinear points.
        for (QPointF &p : points)
            p = run % 4 == 0 ? QPointF(grid(rng) * 10.0, grid(rng) * 10.0)
                             : QPointF(coordinate(rng), coordinate(rng));
        SCOPED_TRACE(run);
        const std::vector<QPointF> ours = convexHull(points);
        const test::GeosHull theirs = test::geosConvexHull(points);
        // A ring this short means the points have no area between them. The two sides may describe
        // that differently, so only the absence of a polygon is compared.
        if (theirs.ring.size() < 3) {
            EXPECT_LT(ours.size(), 3u);
            continue;
        }
        // The same vertices (GEOS drops collinear ones too) and the same area.
        auto sorted = [](std::vector<QPointF> v) {
            std::sort(v.begin(), v.end(), [](QPointF a, QPointF b) {
                return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
            });
            return v;
        };
        EXPECT_EQ(sorted(ours), sorted(theirs.ring));
        double twice = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const QPointF a = ours[i], b = ours[(i + 1) % ours.size()];
            twice += a.x() * b.y() - b.x() * a.y();
        }
        // The tolerance scales with the area, because rounding in the sum grows with the
        // coordinates; the floor of 1 keeps it usable for tiny hulls.
        EXPECT_NEAR(std::abs(twice) / 2, theirs.area, 1e-6 * std::max(1.0, theirs.area));
    }
}

TEST(FrameHelpers, GrownConvexAddsTheStrokesBandWithBevelledCorners) {
    // Shoelace sum; the absolute value makes it work for rings of either direction, which the
    // reversed square below needs.
    const auto area = [](const std::vector<QPointF> &ring) {
        double twice = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
            twice += a.x() * b.y() - b.x() * a.y();
        }
        return std::abs(twice) / 2;
    };
    const auto path = [](const std::vector<QPointF> &ring) {
        QPainterPath p(ring.front());
        for (const QPointF &q : ring)
            p.lineTo(q);
        p.closeSubpath();
        return p;
    };
    // A 10 x 10 square grown by 1, either way round: each side moves out by 1 and each corner
    // gains a bevel triangle of half a square unit.
    const std::vector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Which side of an edge is outward depends on the ring's direction. A fixed sign would grow
    // one of these two rings and shrink the other.
    for (const bool reversed : {false, true}) {
        std::vector<QPointF> ring = square;
        if (reversed)
            std::reverse(ring.begin(), ring.end());
        const std::vector<QPointF> grown = grownConvex(ring, 1);
        // Each corner becomes two points, the ends of its bevel, so 4 corners give 8. The area is
        // then 100 + 40 + 2 = 142.
        ASSERT_EQ(grown.size(), 8u) << reversed;
        EXPECT_NEAR(area(grown), 100 + 4 * 10 + 4 * 0.5, 1e-9) << reversed;
        for (const QPointF &q : grown)
            EXPECT_FALSE(QRectF(0, 0, 10, 10).contains(q)) << reversed;
    }
    EXPECT_EQ(grownConvex({{0, 0}, {1, 1}}, 1).size(), 2u);
    // Random hulls against GEOS's buffer (mitred: the bevels differ by a sliver at each corner).
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> coordinate(-300, 300);
    for (int run = 0; run < 50; ++run) {
        std::vector<QPointF> points(40);
        for (QPointF &p : points)
            p = QPointF(coordinate(rng), coordinate(rng));
        const std::vector<QPointF> hull = convexHull(points);
        const std::vector<QPointF> grown = grownConvex(hull, 0.5);
        // The limit is tight enough to notice a missing band: on a 600 x 600 square, 0.5 around
        // the outline adds about 1200 to 360000, or 0.33 %, while the limit allows 0.01 %.
        EXPECT_GT(test::intersectionOverUnion(path(grown), test::geosBuffer(path(hull), 0.5)),
                  0.9999)
            << run;
    }
}

TEST(FrameHelpers, ResizeStrip) {
    const std::vector<Pixel> two{{{0, 10, 100, 255}}, {{255, 11, 0, 0}}};
    // The ends of the strip map to the ends of the result and channels are interpolated, then cut
    // down to whole numbers: halfway from 0 to 255 is 127.5, stored as 127.
    EXPECT_EQ(resizeStrip(two, 3),
              (std::vector<Pixel>{{{0, 10, 100, 255}}, {{127, 10, 50, 127}}, {{255, 11, 0, 0}}}));
    // A single output pixel has no span to interpolate over and takes the first source pixel; a
    // count of 0 returns the strip unchanged.
    EXPECT_EQ(resizeStrip(two, 1), (std::vector<Pixel>{{{0, 10, 100, 255}}}));
    EXPECT_EQ(resizeStrip(two, 0), two);
    EXPECT_EQ(resizeStrip({{{9, 8, 7, 6}}}, 3), (std::vector<Pixel>(3, Pixel{9, 8, 7, 6})));
    EXPECT_TRUE(resizeStrip({}, 5).empty());
    const std::vector<Pixel> five = resizeStrip(two, 5);
    // Index 1 of 5 lies a quarter of the way along: 63.75, 10.25, 75 and 191.25 lose their
    // fractions.
    EXPECT_EQ(five[1], (Pixel{63, 10, 75, 191}));
}

// The pairs around 150, 450 and 850 pin the steps: a value on the boundary already takes the
// higher weight. Beyond the ends the outermost weight holds, so -50 reads like 100 and 2000 like
// 850.
TEST(FrameHelpers, CssWeights) {
    struct Case {
        double css, weight;
    } cases[] = {
        {100, -0.8}, {149.9, -0.8}, {150, -0.6},  {300, -0.4}, {400, 0},
        {449.9, 0},  {450, 0.23},   {600, 0.3},   {700, 0.4},  {800, 0.56},
        {849, 0.56}, {850, 0.62},   {2000, 0.62}, {-50, -0.8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_NEAR(nsWeight(c.css), c.weight, 1e-12);
    }
    // NaN compares false with any limit, so range checks cannot place it; it has to come out as 0,
    // the weight of 400.
    EXPECT_EQ(nsWeight(std::nan("")), 0);
}
