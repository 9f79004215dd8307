/*
 * Checks the outlines built for shapes by their vertex counts, by points inside and outside them,
 * and by single path elements. Most tests make an annotation, set a few fields and pass it with a
 * target rectangle to shapePath() or shapeStrokePath(); the others call the vertex and path
 * helpers directly. Coordinates follow the screen, with y growing downwards.
 */
#include "document/shapes/ShapePaths.h"
#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::ShapePaths;

namespace {
Annotation pathShape(Tool t) {
    return Annotation(t, {0, 0}, {100, 100}, Color::rgba(0, 0, 0, 1));
}
// Curves are stored as other element types, so a full ellipse counts 0 and only straight segments
// add up.
int lineCount(const QPainterPath &p) {
    int n = 0;
    for (int i = 0; i < p.elementCount(); ++i)
        n += p.elementAt(i).type == QPainterPath::LineToElement ? 1 : 0;
    return n;
}
} // namespace

TEST(ShapePaths, VertexCounts) {
    const QRectF r(0, 0, 100, 100);
    // The count is held to 3..1000, and a star has two vertices per point: 2 is raised to 3 and
    // gives 6, while a billion is cut to 1000 and gives 2000.
    struct Case {
        std::int64_t count;
        std::size_t star, polygon;
    } cases[] = {{2, 6, 3}, {0, 6, 3}, {-5, 6, 3}, {5, 10, 5}, {1'000'000'000, 2000, 1000}};
    for (const Case &c : cases) {
        EXPECT_EQ(starVertices(r, c.count, 0.5).size(), c.star) << c.count;
        EXPECT_EQ(regularPolygonVertices(r, c.count).size(), c.polygon) << c.count;
    }
    const auto star = starVertices(r, 5, 0.5);
    EXPECT_NEAR(star[0].x(), 50, 1e-9);
    EXPECT_NEAR(star[0].y(), 0, 1e-9);
    EXPECT_GT(star[1].x(), 50); // clockwise on screen
    // The first vertex is the apex, so it shows the direction: 0 up, 1 down, 2 left, 3 right. An
    // unknown direction such as 9 falls back to 0.
    EXPECT_EQ(triangleVertices(r, 0)[0], QPointF(50, 0));
    EXPECT_EQ(triangleVertices(r, 1)[0], QPointF(50, 100));
    EXPECT_EQ(triangleVertices(r, 2)[0], QPointF(0, 50));
    EXPECT_EQ(triangleVertices(r, 3)[0], QPointF(100, 50));
    EXPECT_EQ(triangleVertices(r, 9), triangleVertices(r, 0));
}

TEST(ShapePaths, EllipsesAndPies) {
    Annotation e = pathShape(Tool::ellipse);
    e.arcStart = 0;
    e.arcEnd = 90;
    const QPainterPath pie = shapePath(e, {0, 0, 100, 100});
    // With y downwards, 0 to 90 degrees is the lower right quarter, so of these points only (70,
    // 70) is inside.
    EXPECT_TRUE(pie.contains(QPointF(70, 70)));
    EXPECT_FALSE(pie.contains(QPointF(30, 30)));
    EXPECT_FALSE(pie.contains(QPointF(70, 30)));
    // One line runs from the centre to the arc, 30 follow the arc at 3 degrees each, and one
    // closes the pie.
    EXPECT_EQ(lineCount(pie), 1 + 30 + 1); // the closing line included
    const QPainterPath arc = shapeStrokePath(e, {0, 0, 100, 100}, 4);
    EXPECT_EQ(lineCount(arc), 30);                 // no radii
    // Line width 4 moves the outline out by 2, so the arc starts at 50 + 50 + 2 = 102.
    EXPECT_EQ(arc.elementAt(0), QPointF(102, 50)); // on the grown ellipse
    // A sweep this close to 360 degrees, or one far beyond it, becomes a plain ellipse of curves
    // with no lines.
    e.arcEnd = 359.6;
    EXPECT_EQ(lineCount(shapePath(e, {0, 0, 100, 100})), 0);
    e.arcEnd = 1e300;
    EXPECT_EQ(lineCount(shapePath(e, {0, 0, 100, 100})), 0);
}

TEST(ShapePaths, Rectangles) {
    Annotation r = pathShape(Tool::rect);
    r.cornerRadius = 50;
    const QPainterPath capsule = shapePath(r, {0, 0, 40, 20});
    // The radius of 50 is cut to half the shorter side, 10. The point (1, 1) is about 12.7 from
    // the arc's centre (10, 10) and so lies outside.
    EXPECT_FALSE(capsule.contains(QPointF(1, 1)));
    EXPECT_TRUE(capsule.contains(QPointF(10, 1))); // radius 10: the arc top begins at x = 10
    r.cornerRadii = {8, 8, 8};                     // three entries: ignored
    EXPECT_EQ(shapePath(r, {0, 0, 40, 20}), capsule);
    // Stroke of a square with line width 6: grown by 3 with radius r + 3.
    r.cornerRadius = 5;
    r.cornerRadii = {};
    const QPainterPath stroke = shapeStrokePath(r, {0, 0, 40, 40}, 6);
    EXPECT_EQ(stroke.boundingRect(), QRectF(-3, -3, 46, 46));
    QPainterPath expected;
    expected.addRoundedRect(QRectF(-3, -3, 46, 46), 8, 8);
    EXPECT_EQ(stroke, expected);
    // Live corners go through the corner path.
    r.cornerStyles = {0, 1, 1, 1};
    // Style 0 leaves the top left corner sharp, while style 1 cuts the top right one away.
    EXPECT_TRUE(shapePath(r, {0, 0, 40, 40}).contains(QPointF(0.2, 0.2)));
    EXPECT_FALSE(shapePath(r, {0, 0, 40, 40}).contains(QPointF(39.8, 0.2)));
}

TEST(ShapePaths, VectorPathsAndAnchors) {
    Annotation a = pathShape(Tool::rect);
    VectorSubpath flat;
    // All anchors share one y, so their bounds have no height, and scaling by it would divide by
    // zero. The y values must still be finite, while x stretches from 20 to 100.
    flat.anchors = {{0, 5}, {10, 5}, {20, 5}};
    flat.closed = false;
    a.vectorSubpaths = {flat};
    const QPainterPath p = shapePath(a, {0, 0, 100, 50});
    EXPECT_EQ(p.fillRule(), Qt::WindingFill);
    for (int i = 0; i < p.elementCount(); ++i)
        EXPECT_TRUE(std::isfinite(p.elementAt(i).y));
    EXPECT_EQ(p.elementAt(2), QPointF(100, 0));
    EXPECT_TRUE(shapeAnchorPath({{1, 1}}, {}, {0, 0, 10, 10}).isEmpty());
    const QPainterPath tri = shapeAnchorPath({{0, 0}, {10, 0}, {0, 10}}, {}, {0, 0, 50, 50});
    // The anchors' 10 x 10 bounds are stretched to fill the target, a factor of 5.
    EXPECT_EQ(tri.boundingRect(), QRectF(0, 0, 50, 50));
}

TEST(ShapePaths, PolyRoundingHeartMasksAndBounds) {
    const std::vector<QPointF> sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(polyPath({{0, 0}, {1, 1}}, 3).isEmpty());
    // One move and four lines make 5 elements, so a radius of 0.5 adds no curves; with 3, the
    // corner point is cut off.
    EXPECT_EQ(polyPath(sq, 0.5).elementCount(), 5);
    EXPECT_FALSE(polyPath(sq, 3).contains(QPointF(0.3, 0.3)));
    const QPainterPath heart = heartPath({0, 0, 100, 100});
    EXPECT_EQ(heart.elementAt(0), QPointF(50, 100));
    EXPECT_TRUE(heart.contains(QPointF(50, 60)));

    Annotation img = pathShape(Tool::object);
    EXPECT_FALSE(maskShapePath(img, {0, 0, 10, 10}));
    img.maskShape = 6;
    EXPECT_EQ(*maskShapePath(img, {0, 0, 100, 100}), heart);

    EXPECT_FALSE(safeBounds(QPainterPath()));
    QPainterPath bad;
    bad.moveTo(0, 0);
    bad.lineTo(1, 3);
    // The NaN is put in afterwards because lineTo() ignores points that are not finite.
    bad.setElementPositionAt(1, NAN, 3);
    EXPECT_FALSE(safeBounds(bad));
    EXPECT_EQ(safeBounds(heart), heart.boundingRect());
}
