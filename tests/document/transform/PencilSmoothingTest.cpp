#include "document/transform/PencilSmoothing.h"

#include "document/Annotation.h"

#include <QPainterPath>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace pictavo;
using PS = PencilSmoothing;

namespace {

Annotation pencil(std::vector<QPointF> points, double smoothing) {
    Annotation a(Tool::pencil, {0, 0}, {0, 0}, Color::rgba(0, 0, 0));
    a.points = std::move(points);
    a.smoothing = smoothing;
    return a;
}

std::vector<QPointF> zigzag(int n) {
    std::vector<QPointF> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i * 4.0, (i % 2) * 3.0 + i * 0.5});
    return out;
}

} // namespace

TEST(PencilSmoothingTest, RdpSimplify) {
    struct Case {
        const char *name;
        std::vector<QPointF> in;
        double epsilon;
        std::vector<QPointF> out;
    } cases[] = {
        {"two points", {{0, 0}, {5, 5}}, 1, {{0, 0}, {5, 5}}},
        {"collinear points vanish", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1, {{0, 0}, {3, 0}}},
        {"a corner stays",
         {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}},
         1,
         {{0, 0}, {10, 0}, {10, 10}}},
        {"within tolerance", {{0, 0}, {5, 1}, {10, 0}}, 1, {{0, 0}, {10, 0}}},
        {"beyond tolerance", {{0, 0}, {5, 1.01}, {10, 0}}, 1, {{0, 0}, {5, 1.01}, {10, 0}}},
        {"ties keep the first", {{0, 0}, {3, 2}, {7, 2}, {10, 0}}, 1.2, {{0, 0}, {3, 2}, {10, 0}}},
        // Ends that meet: distances count from the start, so the loop keeps its corners.
        {"closed square",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         1,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"closed, all near the start", {{0, 0}, {0.5, 0}, {0, 0.5}, {0, 0}}, 1, {{0, 0}, {0, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PS::rdpSimplify(c.in, c.epsilon), c.out) << c.name;
}

TEST(PencilSmoothingTest, MovingAverage) {
    const std::vector<QPointF> p = {{0, 0}, {10, 10}, {20, 0}, {30, 10}};
    EXPECT_EQ(PS::movingAverage(p, 0.5, 0), p);
    EXPECT_EQ(PS::movingAverage({{0, 0}, {4, 4}}, 0.5, 3), (std::vector<QPointF>{{0, 0}, {4, 4}}));
    // Every pass reads only the previous one: computed in place, p2 would see the new p1.
    const auto one = PS::movingAverage(p, 0.5, 1);
    EXPECT_EQ(one, (std::vector<QPointF>{{0, 0}, {10, 5}, {20, 5}, {30, 10}}));
    EXPECT_EQ(PS::movingAverage(p, 0.5, 2),
              (std::vector<QPointF>{{0, 0}, {10, 3.75}, {20, 6.25}, {30, 10}}));
    // The weight is clamped to 0...1.
    EXPECT_EQ(PS::movingAverage(p, 7, 1), PS::movingAverage(p, 1, 1));
    EXPECT_EQ(PS::movingAverage(p, -2, 1), p);
}

TEST(PencilSmoothingTest, PassCountIsBounded) {
    struct Case {
        double smoothing;
        int passes;
    } cases[] = {
        {0.02, 0},     // round(0.32)
        {1.0 / 32, 1}, // 0.5 rounds away from zero
        {0.5, 8},
        {1, 16},
        {2, 32},
        {1e9, static_cast<int>(PS::maxPasses)},
        {std::numeric_limits<double>::infinity(), static_cast<int>(PS::maxPasses)},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-3, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PS::passesFor(c.smoothing), c.passes) << c.smoothing;

    // A stored 1e9 draws with the capped passes: each of them moves the 4,998 interior points
    // once, the work of a smoothing of 4, not of a billion.
    const std::uint64_t before = PS::averagedPointsOnThisThread();
    const auto pts = PS::pencilSmoothPoints(pencil(zigzag(5000), 1e9));
    EXPECT_EQ(PS::averagedPointsOnThisThread() - before, std::uint64_t(PS::maxPasses) * 4998);
    EXPECT_GE(pts.size(), 2u);
}

TEST(PencilSmoothingTest, SmoothPoints) {
    const auto raw = zigzag(40);
    // 0.01 or less: raw points.
    EXPECT_EQ(PS::pencilSmoothPoints(pencil(raw, 0.01)), raw);
    EXPECT_EQ(PS::pencilSmoothPoints(pencil({{0, 0}, {1, 1}}, 1)),
              (std::vector<QPointF>{{0, 0}, {1, 1}}));
    // 0.02 averages nothing but still simplifies: a subsequence of the raw points.
    std::vector<QPointF> corner; // an L with a jitter of 0.05, below the tolerance of 0.17
    for (int i = 0; i <= 20; ++i)
        corner.push_back({i * 4.0, (i % 2) * 0.05});
    for (int i = 1; i <= 20; ++i)
        corner.push_back({80 + (i % 2) * 0.05, i * 4.0});
    const auto thin = PS::pencilSmoothPoints(pencil(corner, 0.02));
    EXPECT_EQ(thin, (std::vector<QPointF>{corner.front(), corner[20], corner.back()}));
    // A three-point stroke that simplifies to two points keeps the averaged three.
    const std::vector<QPointF> three = {{0, 0}, {5, 1}, {10, 0}};
    EXPECT_EQ(PS::pencilSmoothPoints(pencil(three, 1)), PS::movingAverage(three, 0.5, 16));
    // A closed loop keeps its shape instead of collapsing onto its start.
    std::vector<QPointF> loop;
    for (int i = 0; i <= 48; ++i)
        loop.push_back({50 + 50 * std::sin(i * M_PI / 24), 50 - 50 * std::cos(i * M_PI / 24)});
    const auto closed = PS::pencilSmoothPoints(pencil(loop, 0.5));
    // Simplified (not merely averaged, as a collapsed simplification would leave it)...
    EXPECT_GE(closed.size(), 4u);
    EXPECT_LT(closed.size(), 20u);
    // ...and still reaching across the loop.
    double far = 0;
    for (const QPointF &p : closed)
        far = std::max(far, std::hypot(p.x() - 50, p.y()));
    EXPECT_GT(far, 80);
}

TEST(PencilSmoothingTest, SmoothCurveIsCentripetalCatmullRom) {
    QPainterPath path;
    PS::appendSmoothCurve(path, {{0, 0}});
    EXPECT_TRUE(path.isEmpty());
    PS::appendSmoothCurve(path, {{0, 0}, {10, 0}});
    EXPECT_EQ(path.elementCount(), 2);
    EXPECT_EQ(path.currentPosition(), QPointF(10, 0));

    QPainterPath curve;
    const std::vector<QPointF> p = {{0, 0}, {4, 0}, {4, 9}};
    PS::appendSmoothCurve(curve, p);
    // move + 2 cubics of 3 elements each, passing through every point.
    ASSERT_EQ(curve.elementCount(), 7);
    EXPECT_EQ(QPointF(curve.elementAt(3)), p[1]);
    EXPECT_EQ(QPointF(curve.elementAt(6)), p[2]);
    // First segment: P0 = P1, so t1 = sqrt(1e-5); the start handle points at P2 along P1->P2.
    const QPointF c1 = curve.elementAt(1);
    EXPECT_NEAR(c1.y(), 0, 1e-6);
    EXPECT_GT(c1.x(), 0);
    // At the joint the incoming and outgoing handles have equal length and are collinear.
    const QPointF in = QPointF(curve.elementAt(3)) - QPointF(curve.elementAt(2));
    const QPointF out = QPointF(curve.elementAt(4)) - QPointF(curve.elementAt(3));
    EXPECT_NEAR(std::hypot(in.x(), in.y()), std::hypot(out.x(), out.y()), 1e-9);
    EXPECT_NEAR(in.x() * out.y() - in.y() * out.x(), 0, 1e-9);
    // Coincident points do not divide by zero.
    QPainterPath dup;
    PS::appendSmoothCurve(dup, {{1, 1}, {1, 1}, {1, 1}});
    for (int i = 0; i < dup.elementCount(); ++i)
        EXPECT_TRUE(std::isfinite(dup.elementAt(i).x) && std::isfinite(dup.elementAt(i).y));
}

TEST(PencilSmoothingTest, CenterPath) {
    EXPECT_TRUE(PS::pencilCenterPath(pencil({}, 0.5)).path.isEmpty());

    Annotation dot = pencil({{10, 10}}, 0.5);
    dot.lineWidth = 0.2;
    const StrokePath d = PS::pencilCenterPath(dot);
    EXPECT_FALSE(d.hasStrokeAttributes);
    EXPECT_EQ(d.path.boundingRect(), QRectF(9.75, 9.75, 0.5, 0.5)); // at least 0.5 across

    Annotation line = pencil({{0, 0}, {10, 0}, {20, 5}}, 0.01);
    line.lineWidth = 4;
    line.lineCapRound = true;
    const StrokePath l = PS::pencilCenterPath(line);
    EXPECT_TRUE(l.hasStrokeAttributes);
    EXPECT_EQ(l.path.elementCount(), 3); // a polyline
    EXPECT_EQ(l.cap, Qt::RoundCap);
    EXPECT_EQ(l.join, Qt::RoundJoin);
    EXPECT_EQ(l.lineWidth, 4);

    line.smoothing = 0.5;
    line.lineCapRound = false;
    const StrokePath s = PS::pencilCenterPath(line);
    EXPECT_EQ(s.cap, Qt::FlatCap);
    EXPECT_EQ(s.path.elementAt(1).type, QPainterPath::CurveToElement);
}
