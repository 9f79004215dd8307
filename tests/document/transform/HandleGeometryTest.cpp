#include "document/transform/HandleGeometry.h"

#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;
using H = HandleGeometry;

TEST(HandleGeometryTest, ResizedRect) {
    const QRectF box(0, 0, 10, 10);
    struct Case {
        int handle;
        QPointF point;
        double minSize;
        QRectF expected;
    } cases[] = {
        {0, {15, 20}, 0, {10, 10, 5, 10}}, // dragged across both opposite edges: flipped
        {0, {15, 20}, 8, {10, 10, 8, 10}}, // clamped side grows from the smaller edge
        {0, {2, 3}, 0, {2, 3, 8, 7}},
        {1, {12, -2}, 0, {0, -2, 12, 12}},
        {2, {-1, 4}, 0, {-1, 0, 11, 4}},
        {3, {4, 6}, 5, {0, 0, 5, 6}},
        {4, {99, 4}, 0, {0, 4, 10, 6}},   // edge handles ignore the other coordinate
        {5, {99, -4}, 0, {0, -4, 10, 4}}, // across the top: flipped
        {6, {3, 99}, 0, {3, 0, 7, 10}},
        {7, {20, 99}, 0, {0, 0, 20, 10}},
        {8, {20, 20}, 0, {0, 0, 10, 10}},
        {-1, {20, 20}, 12, {0, 0, 12, 12}}, // no handle, but the minimum still holds
    };
    for (const Case &c : cases)
        EXPECT_EQ(H::resizedRect(box, c.handle, c.point, c.minSize), c.expected)
            << "handle " << c.handle << " min " << c.minSize;
}

TEST(HandleGeometryTest, CropHandlesAndEdges) {
    const QRectF box(10, 20, 100, 50);
    const auto corners = H::rectCornerHandles(box);
    EXPECT_EQ(corners[1], QPointF(110, 20));
    EXPECT_EQ(corners[2], QPointF(10, 70));

    struct Hit {
        QPointF p;
        std::optional<int> handle;
    } hits[] = {
        {{12, 22}, 0},
        {{110, 20}, 1},
        {{7, 73}, 2},
        {{113, 73}, 3},
        {{60, 20}, 4},
        {{60, 70}, 5},
        {{10, 45}, 6},
        {{110, 45}, 7},
        {{60, 45}, std::nullopt},
        {{13.5, 20}, std::nullopt}, // just outside the square of half-side 3
    };
    for (const Hit &h : hits)
        EXPECT_EQ(H::cropHandleHit(h.p, box, 3), h.handle) << h.p.x() << "," << h.p.y();
    // Overlapping squares of a tiny box: the earlier handle wins.
    EXPECT_EQ(H::cropHandleHit({0, 0}, QRectF(0, 0, 1, 1), 3), 0);

    using E = H::CropEdges;
    const E edges[] = {{true, false, true, false},  {false, true, true, false},
                       {true, false, false, true},  {false, true, false, true},
                       {false, false, true, false}, {false, false, false, true},
                       {true, false, false, false}, {false, true, false, false}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(H::cropEdges(i), edges[i]) << i;
    EXPECT_EQ(H::cropEdges(42), edges[7]);
}

TEST(HandleGeometryTest, MagnifierScopeShape) {
    Annotation mag(Tool::magnifier, {0, 0}, {100, 100}, Color::rgba(1, 1, 1));
    const QRectF box(0, 0, 100, 100);
    const QPointF nearCorner(4, 4);
    EXPECT_TRUE(H::magnifierScopeContains(box, mag, {50, 50}));
    EXPECT_FALSE(H::magnifierScopeContains(box, mag, nearCorner)); // outside the circle
    mag.isSquare = true;
    mag.cornerRadius = 3;
    EXPECT_TRUE(H::magnifierScopeContains(box, mag, nearCorner));
    mag.cornerRadius = 1000; // capped at half the side: a circle again
    EXPECT_FALSE(H::magnifierScopeContains(box, mag, nearCorner));
    mag.cornerRadius = -5; // negative counts as square corners
    EXPECT_TRUE(H::magnifierScopeContains(box, mag, {1, 1}));
}
