/*
 * Checks the plain geometry behind dragging with tables of inputs and expected results: snapping
 * to guides, constraining a drag with shift, and hit tests against polygons and segments. The
 * functions take all they need as arguments and share no state, so the tests can run in any order.
 * Most of the cases sit on a boundary, such as a tie, an exact tolerance or a shape without area.
 */
#include "document/transform/DragGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using D = DragGeometry;

// A snap holds the signed move, guide minus candidate, and the guide reached: candidate 200 and
// guide 204 give 4. The smallest absolute move wins.
TEST(DragGeometryTest, BestSnap) {
    struct Case {
        std::vector<double> candidates;
        std::vector<double> guides;
        double tol;
        std::optional<D::Snap> snap;
    } cases[] = {
        {{100, 150, 200}, {95, 204}, 6, D::Snap{4, 204}}, // |4| beats |-5|
        {{100, 150, 200}, {95, 205}, 6, D::Snap{-5, 95}}, // equal: the earlier pair
        {{100}, {106}, 6, D::Snap{6, 106}},               // at the tolerance still snaps
        {{100}, {106.5}, 6, std::nullopt},
        {{}, {1}, 6, std::nullopt},
        {{1}, {}, 6, std::nullopt},
        {{10, 20}, {10, 20}, 0, D::Snap{0, 10}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(D::bestSnap(c.candidates, c.guides, c.tol), c.snap);
}

// Box tools take the longer side for both axes and keep each axis's sign, so (-2, -9) becomes (-9,
// -9). Line tools turn to the nearest multiple of 45 degrees and keep their length. Other tools
// ignore shift.
TEST(DragGeometryTest, ShiftConstraint) {
    struct Case {
        Tool tool;
        QPointF point;
        bool shift;
        QPointF expected;
    } cases[] = {
        {Tool::rect, {10, -4}, true, {10, -10}},
        {Tool::ellipse, {-3, 7}, true, {-7, 7}},
        {Tool::crop, {-2, -9}, true, {-9, -9}},
        {Tool::rect, {10, -4}, false, {10, -4}},
        {Tool::pencil, {10, -4}, true, {10, -4}},
        {Tool::text, {10, -4}, true, {10, -4}},
        {Tool::pen, {10, -4}, true, {10, -4}},
        {Tool::line, {10, 4}, true, {std::hypot(10, 4), 0}}, // 21.8 degrees to 0
        {Tool::arrow,
         {10, 9},
         true,
         {std::hypot(10, 9) / std::sqrt(2.0), std::hypot(10, 9) / std::sqrt(2.0)}},
        {Tool::curve, {-1, -10}, true, {0, -std::hypot(1, 10)}},
    };
    for (const Case &c : cases) {
        const QPointF r = D::constrained(c.point, {0, 0}, c.shift, c.tool);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9) << ToolInfo::rawValue(c.tool);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9) << ToolInfo::rawValue(c.tool);
    }
    // Relative to the drag origin.
    EXPECT_EQ(D::constrained({110, 96}, {100, 100}, true, Tool::rect), QPointF(110, 90));
}

TEST(DragGeometryTest, PointInPolygonEvenOdd) {
    const std::vector<QPointF> triangle = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_TRUE(D::pointInPolygon({2, 2}, triangle));
    EXPECT_FALSE(D::pointInPolygon({6, 6}, triangle)); // beyond the hypotenuse
    EXPECT_FALSE(D::pointInPolygon({-1, 2}, triangle));
    EXPECT_FALSE(D::pointInPolygon({20, 5}, triangle)); // far side, same height
    // Two points enclose no area, so even a point lying on their segment is outside.
    EXPECT_FALSE(D::pointInPolygon({1, 1}, {{0, 0}, {10, 10}}));
    // Even-odd: the centre of a pentagram is outside.
    std::vector<QPointF> star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees visit every second corner, so the outline crosses itself and winds
        // twice around the centre. A nonzero winding rule would call that inside.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({100 * std::cos(a), 100 * std::sin(a)});
    }
    EXPECT_FALSE(D::pointInPolygon({0, 0}, star));
    EXPECT_TRUE(D::pointInPolygon({0, -70}, star)); // in the top point
}

TEST(DragGeometryTest, DistanceToSegment) {
    EXPECT_DOUBLE_EQ(D::distance({5, 3}, {0, 0}, {10, 0}), 3);
    EXPECT_DOUBLE_EQ(D::distance({-3, 4}, {0, 0}, {10, 0}), 5);  // before the start
    // The nearest point is clamped to the end (10, 0), leaving the offset (3, -4) and so 5. The
    // infinite line would give 4.
    EXPECT_DOUBLE_EQ(D::distance({13, -4}, {0, 0}, {10, 0}), 5); // past the end
    EXPECT_DOUBLE_EQ(D::distance({3, 4}, {0, 0}, {0, 0}), 5);    // a point segment
}
