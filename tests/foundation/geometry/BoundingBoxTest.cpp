#include "foundation/geometry/BoundingBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace pictavo;

TEST(BoundingBoxTest, ExtremesOfPointsAndContours) {
    const double nan = std::nan("");
    struct Case {
        const char *name;
        std::vector<QPointF> points;
        std::optional<BoundingBox> expected;
    } cases[] = {
        {"no points", {}, std::nullopt},
        {"one point is a box of no size", {{3, -2}}, BoundingBox{3, -2, 3, -2}},
        {"any order", {{5, 1}, {-1, 7}, {2, -4}}, BoundingBox{-1, -4, 5, 7}},
        {"a coordinate that is no number is passed over",
         {{nan, 4}, {1, nan}, {2, 6}},
         BoundingBox{1, 4, 2, 6}},
        {"nothing but such coordinates", {{nan, nan}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Polygon contour;
        for (const QPointF &p : c.points)
            contour.push_back({p.x(), p.y()});
        // Split over two contours: the set's box is the box of all their points.
        const std::size_t half = contour.size() / 2;
        const PolygonSet set{Polygon(contour.begin(), contour.begin() + long(half)),
                             Polygon(contour.begin() + long(half), contour.end())};
        for (const auto &box : {BoundingBox::of(c.points), BoundingBox::of(set)}) {
            ASSERT_EQ(box.has_value(), c.expected.has_value());
            if (!box)
                continue;
            EXPECT_EQ(box->minX, c.expected->minX);
            EXPECT_EQ(box->minY, c.expected->minY);
            EXPECT_EQ(box->maxX, c.expected->maxX);
            EXPECT_EQ(box->maxY, c.expected->maxY);
        }
    }
}

TEST(BoundingBoxTest, CornersAreTheExactExtremes) {
    // A QRectF keeps a width, so its right edge comes back rounded (-0.1 + 0.4 is not 0.3, and a
    // far left edge swallows the right one); the box keeps the points' own coordinates.
    const std::vector<QPointF> points{{-0.1, -1e16}, {0.3, 0.7}};
    const BoundingBox box = BoundingBox::of(points).value();
    EXPECT_EQ(box.bottomRight().x(), 0.3);
    EXPECT_EQ(box.bottomRight().y(), 0.7);
    EXPECT_EQ(box.topLeft().x(), -0.1);
    EXPECT_EQ(box.topLeft().y(), -1e16);
}
