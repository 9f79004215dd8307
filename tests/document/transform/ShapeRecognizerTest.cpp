#include "document/transform/ShapeRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using SR = ShapeRecognizer;

namespace {

Annotation stroke(std::vector<QPointF> points) {
    Annotation a(Tool::pencil, {0, 0}, {0, 0}, Color::rgba(0.2, 0.4, 0.6, 0.8));
    a.points = std::move(points);
    return a;
}

// The closed polyline through `corners` (back to the first), sampled every `step` points.
std::vector<QPointF> polyline(const std::vector<QPointF> &corners, double step = 5) {
    std::vector<QPointF> out;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QPointF a = corners[i];
        const QPointF b = corners[(i + 1) % corners.size()];
        const int n =
            std::max(1, static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()) / step));
        for (int k = 0; k < n; ++k)
            out.push_back(a + (b - a) * (static_cast<double>(k) / n));
    }
    out.push_back(corners[0]);
    return out;
}

std::vector<QPointF> ellipse(double w, double h, int n = 72) {
    std::vector<QPointF> out;
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * M_PI * i / n;
        out.push_back({200 + w / 2 * std::cos(t), 100 + h / 2 * std::sin(t)});
    }
    return out;
}

} // namespace

TEST(ShapeRecognizerTest, RecognisedShapes) {
    struct Case {
        const char *name;
        std::vector<QPointF> points;
        std::optional<Tool> tool;
        const char *label;
        QPointF start, end;
    } cases[] = {
        {"two points", {{0, 0}, {10, 10}}, std::nullopt, "", {}, {}},
        // Diagonal of the box is 100; the middle point deviates 5 from the chord.
        {"almost straight", {{0, 0}, {37, 34}, {80, 60}}, Tool::line, "直線", {0, 0}, {80, 60}},
        {"deviation 6 of 100", {{0, 0}, {36.4, 34.8}, {80, 60}}, std::nullopt, "", {}, {}},
        {"square from a corner",
         polyline({{0, 0}, {100, 0}, {100, 80}, {0, 80}}),
         Tool::rect,
         "長方形",
         {0, 0},
         {100, 80}},
        {"square from mid-side",
         polyline({{50, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}}),
         Tool::rect,
         "長方形",
         {0, 0},
         {100, 80}},
        {"circle-ish ellipse", ellipse(100, 90), Tool::ellipse, "円", {150, 55}, {250, 145}},
        {"flat ellipse", ellipse(100, 70), Tool::ellipse, "楕円", {150, 65}, {250, 135}},
        {"triangle",
         polyline({{50, 0}, {100, 100}, {0, 100}}),
         Tool::triangle,
         "三角形",
         {0, 0},
         {100, 100}},
        // Three points whose end comes back near (not onto) the start: a real triangle.
        {"three-point triangle",
         {{0, 0}, {100, 50}, {20, 10}},
         Tool::triangle,
         "三角形",
         {0, 0},
         {100, 50}},
        // Out and back onto the start encloses nothing: no flat triangle, no shape.
        {"out and back", {{0, 0}, {100, 0}, {1, 1}}, std::nullopt, "", {}, {}},
        {"out and back, longer",
         {{0, 0}, {50, 0}, {100, 0}, {50, 0.5}, {0, 0}},
         std::nullopt,
         "",
         {},
         {}},
        {"not finite", {{0, 0}, {NAN, 4}, {10, 10}}, std::nullopt, "", {}, {}},
        {"open curve", {{0, 0}, {50, 40}, {100, 0}, {150, 40}}, std::nullopt, "", {}, {}},
    };
    for (const Case &c : cases) {
        const auto r = SR::recognizeShape(stroke(c.points));
        ASSERT_EQ(r.has_value(), c.tool.has_value()) << c.name;
        if (!r)
            continue;
        EXPECT_EQ(r->annotation.tool, *c.tool) << c.name;
        EXPECT_EQ(r->label, QString::fromUtf8(c.label)) << c.name;
        EXPECT_NEAR(r->annotation.start.x(), c.start.x(), 1e-9) << c.name;
        EXPECT_NEAR(r->annotation.start.y(), c.start.y(), 1e-9) << c.name;
        EXPECT_NEAR(r->annotation.end.x(), c.end.x(), 1e-9) << c.name;
        EXPECT_NEAR(r->annotation.end.y(), c.end.y(), 1e-9) << c.name;
        EXPECT_TRUE(r->annotation.points.empty()) << c.name;
    }
}

TEST(ShapeRecognizerTest, OnlyGeometryChanges) {
    Annotation s = stroke(polyline({{50, 100}, {100, 0}, {0, 0}}));
    s.lineWidth = 9;
    s.opacity = 0.3;
    s.dashStyle = 2;
    s.shadowStrength = 4;
    s.triangleDir = 0;
    const auto r = SR::recognizeShape(s);
    ASSERT_TRUE(r.has_value());
    Annotation expected = s;
    expected.tool = Tool::triangle;
    expected.start = {0, 0};
    expected.end = {100, 100};
    expected.points.clear();
    expected.triangleDir = 1; // apex below the centre
    EXPECT_EQ(r->annotation, expected);
}

TEST(ShapeRecognizerTest, TriangleDirection) {
    struct Case {
        std::vector<QPointF> v;
        QPointF centre;
        std::int64_t dir;
    } cases[] = {
        {{{50, 0}, {100, 100}, {0, 100}}, {50, 50}, 0},
        {{{0, 0}, {100, 0}, {50, 100}}, {50, 50}, 1},
        {{{0, 50}, {100, 0}, {100, 100}}, {50, 50}, 2},
        {{{100, 50}, {0, 100}, {0, 0}}, {50, 50}, 3},
        {{{100, 50}, {0, 100}, {0, 0}, {-500, 50}}, {50, 50}, 3}, // extra vertices ignored
        {{{0, 0}, {10, 10}}, {50, 50}, 0},
        // A flat triangle whose two base corners reach equally far: the earlier one is the
        // apex (left of the centre), not the later (right).
        {{{0, 0}, {100, 0}, {50, 10}}, {50, 5}, 2},
        {{{100, 0}, {0, 0}, {50, 10}}, {50, 5}, 3},
        // |dy| equal to |dx| counts as vertical.
        {{{0, 0}, {100, 100}, {100, 60}}, {50, 50}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SR::triangleDirection(c.v, c.centre.x(), c.centre.y()), c.dir) << c.v.size();
}

TEST(ShapeRecognizerTest, ClosedSimplificationCountsCorners) {
    // A rectangle started at a corner gives 4 vertices, one started mid-side 5.
    EXPECT_EQ(SR::rdpSimplifyClosed(polyline({{0, 0}, {100, 0}, {100, 80}, {0, 80}}), 6).size(),
              4u);
    EXPECT_EQ(
        SR::rdpSimplifyClosed(polyline({{50, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}}), 6).size(),
        5u);
    EXPECT_EQ(SR::rdpSimplifyClosed(polyline({{50, 0}, {100, 100}, {0, 100}}), 6).size(), 3u);
    // All points on the first: c stays 1 and nothing is lost.
    const std::vector<QPointF> same(5, QPointF(3, 3));
    EXPECT_EQ(SR::rdpSimplifyClosed(same, 1).size(), 2u);
    // Under four points the points themselves, without a closing return to the start.
    EXPECT_EQ(SR::rdpSimplifyClosed({{0, 0}, {10, 0}, {5, 5}}, 1).size(), 3u);
    EXPECT_EQ(SR::rdpSimplifyClosed({{0, 0}, {10, 0}, {0.5, 0}}, 1).size(), 2u);
}
