#include "document/geometry/LineCentre.h"

#include "LineTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

using namespace pictavo;
using namespace pictavo::test;

TEST(LineCentreTest, DefaultCurveControlAndQuadraticSamples) {
    Annotation a = lineAnnotation(Tool::curve, {0, 0}, {100, 0});
    const Polygon c = LineCentre::curveControls(a);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0].x, 50, 1e-12);
    EXPECT_NEAR(c[0].y, 18, 1e-12); // 0.18 * length along (-dy, dx)
    EXPECT_EQ(LineCentre::curveControls(lineAnnotation(Tool::curve, {3, 4}, {3, 4}))[0],
              (Vec2{3, 4}));

    a.points = qpoints({{40, 30}});
    const Polygon s = LineCentre::curveSamples(a, 16);
    ASSERT_EQ(s.size(), 17u);
    EXPECT_NEAR(s[8].x, 40, 1e-9); // the curve passes through its control at the middle
    EXPECT_NEAR(s[8].y, 30, 1e-9);
    // Tangents of the wrong length are ignored.
    a.curveTangents = qpoints({{1, 1}});
    EXPECT_EQ(LineCentre::curveSamples(a, 16), s);
}

TEST(LineCentreTest, SplineSamplesPassThroughEveryPoint) {
    Annotation a = lineAnnotation(Tool::curve, {0, 0}, {90, 0});
    a.points = qpoints({{30, 20}, {60, -20}});
    const Polygon h = LineCentre::curveSamples(a, 48); // 3 spans of 16
    ASSERT_EQ(h.size(), 49u);
    EXPECT_NEAR(h[16].x, 30, 1e-9);
    EXPECT_NEAR(h[32].y, -20, 1e-9);
    // With tangents: cubic Bézier spans, still through the points.
    a.curveTangents = qpoints({{10, 0}, {10, 0}, {10, 0}, {10, 0}});
    const Polygon b = LineCentre::curveSamples(a, 6); // k = 2 per span
    ASSERT_EQ(b.size(), 7u);
    EXPECT_NEAR(b[2].x, 30, 1e-9);
    EXPECT_NEAR(b[6].x, 90, 1e-9);
}

TEST(LineCentreTest, EndAngles) {
    Annotation line = lineAnnotation(Tool::arrow, {0, 0}, {10, 10});
    const auto e = LineCentre::lineEndAngles(line, {0, 0}, {10, 10});
    EXPECT_NEAR(e.start, -3 * std::numbers::pi / 4, 1e-12);
    EXPECT_NEAR(e.end, std::numbers::pi / 4, 1e-12);
    Annotation leader = lineAnnotation(Tool::leader, {0, 0}, {0, 0});
    leader.points = qpoints({{0, 0}, {10, 0}, {10, 10}});
    const auto l = LineCentre::lineEndAngles(leader, {0, 0}, {10, 10});
    EXPECT_NEAR(l.start, std::numbers::pi, 1e-12);
    EXPECT_NEAR(l.end, std::numbers::pi / 2, 1e-12);
}

TEST(LineCentreTest, WaveTrimAndDashNumbers) {
    const Polygon line = {{0, 0}, {100, 0}};
    const Polygon w = LineCentre::wavePolyline(line, 4, 5, 0, 0);
    ASSERT_EQ(w.size(), 101u);    // five waves of 20, 100 samples plus one
    EXPECT_NEAR(w[5].y, 5, 1e-9); // a quarter wave in, at full amplitude
    EXPECT_EQ(w.front(), line.front());
    EXPECT_EQ(LineCentre::wavePolyline(line, 4, 0.01, 0, 0), line);

    const Polygon t = LineCentre::trimPolyline({{0, 0}, {8, 0}}, 5, 5);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0].x, 5);
    EXPECT_DOUBLE_EQ(t[1].x, 5.01);

    Annotation dotted = lineAnnotation(Tool::line, {0, 0}, {100, 0}, 4);
    dotted.dashStyle = 2;
    const auto dots = LineCentre::dashRuns(line, dotted);
    ASSERT_EQ(dots.size(), 13u); // every 8 from 0 while s < 99.999
    EXPECT_EQ(dots[1], (Polygon{{8, 0}}));

    Annotation dashed = lineAnnotation(Tool::line, {0, 0}, {100, 0}, 0.5);
    dashed.dashStyle = 1;
    const auto dashes = LineCentre::dashRuns(line, dashed);
    ASSERT_EQ(dashes.size(), 20u); // dash 3, gap 2: period 5
    EXPECT_EQ(dashes[1], (Polygon{{5, 0}, {8, 0}}));
}

TEST(LineCentreTest, VeryLongDottedLineIsBounded) {
    Annotation dotted = lineAnnotation(Tool::line, {0, 0}, {200000, 0}, 1);
    dotted.dashStyle = 2;
    const auto dots = LineCentre::dashRuns({{0, 0}, {200000, 0}}, dotted);
    EXPECT_LE(dots.size(), LineCentre::maxDashRuns);
    EXPECT_GT(dots.size(), LineCentre::maxDashRuns - 2);
    // Still spread over the whole line.
    EXPECT_GT(dots.back()[0].x, 199000);
}

TEST(LineCentreTest, DashesOfALongLeaderStayLinear) {
    // A leader of a million corners (the longest list a document holds) dashed into the largest
    // number of runs: each run looks up its own stretch instead of walking the whole line again.
    Polygon zigzag;
    for (int i = 0; i < 1000000; ++i)
        zigzag.push_back({i * 10.0, (i % 2) * 10.0});
    Annotation dashed = lineAnnotation(Tool::leader, {0, 0}, {0, 0}, 1);
    dashed.dashStyle = 1;
    const std::uint64_t visitedBefore = LineCentre::lengthsVisitedOnThisThread();
    const auto runs = LineCentre::dashRuns(zigzag, dashed);
    const std::uint64_t visited = LineCentre::lengthsVisitedOnThisThread() - visitedBefore;
    ASSERT_EQ(runs.size(), LineCentre::maxDashRuns);
    // Per run: its two ends looked up and its first corner searched for, each a binary search of
    // the length table, and one comparison that ends its walk; each corner lies in one run at
    // most. Walking the line per run (or per lookup) looks at billions of lengths.
    const std::uint64_t search = std::bit_width(zigzag.size()) + 1;
    EXPECT_LE(visited, runs.size() * (3 * search + 1) + zigzag.size());
    EXPECT_GE(visited, runs.size()); // the count follows the dashing
    // Runs still hold the corners inside them, in order, and start where the period says.
    const std::vector<double> cum = LineCentre::cumulativeLengths(zigzag);
    const double period = cum.back() / LineCentre::maxDashRuns;
    const Polygon &run = runs[100];
    EXPECT_LT(distance(run.front(), LineCentre::pointAtLength(zigzag, cum, 100 * period)), 1e-6);
    EXPECT_GT(run.size(), 10u);
    for (std::size_t i = 1; i + 1 < run.size(); ++i)
        EXPECT_EQ(std::fmod(run[i].x, 10.0), 0.0);
}

TEST(LineCentreTest, JumpsOverEarlierLinesOnly) {
    std::vector<Annotation> canvas = {
        lineAnnotation(Tool::line, {50, -50}, {50, 50}),  // crosses at 50
        lineAnnotation(Tool::line, {5, -50}, {5, 50}),    // too close to the start (R + 1)
        lineAnnotation(Tool::line, {60, -50}, {60, 50}),  // within 2R + 2 of the first jump
        lineAnnotation(Tool::arrow, {0, 0}, {100, 0}, 2), // the jumping line
    };
    const Polygon poly = {{0, 0}, {100, 0}};
    const auto crossings = LineCentre::lineJumpCrossings(poly, canvas, 3);
    EXPECT_EQ(crossings.size(), 3u);
    const auto jumped = LineCentre::lineJumpPolyline(canvas[3], canvas, 3, poly);
    ASSERT_TRUE(jumped.has_value());
    // First point, point at 50 - R, 12 arc points, last point. R = max(4.4, 8) = 8.
    ASSERT_EQ(jumped->size(), 15u);
    EXPECT_EQ((*jumped)[1], (Vec2{42, 0}));
    EXPECT_NEAR((*jumped)[13].x, 58, 1e-9);
    EXPECT_NEAR((*jumped)[7].y, -8, 1e-9); // top of the half circle (y grows downwards)
    // The first line on the canvas never jumps.
    EXPECT_FALSE(LineCentre::lineJumpPolyline(canvas[0], canvas, 0, {{50, -50}, {50, 50}}));
}

TEST(LineCentreTest, QuadRotateHandle) {
    EXPECT_EQ(LineCentre::quadRotateHandle({Vec2{0, 10}, {10, 10}, {10, 0}, {0, 0}}, 5),
              (Vec2{5, -5}));
    EXPECT_EQ(LineCentre::quadRotateHandle({Vec2{0, 0}, {10, 0}, {10, 0}, {0, 0}}, 5),
              (Vec2{5, -5}));
}
