/*
 * Checks the union of closed shapes on two levels. The outline tests compare the computed contours
 * with an independently built painter path, or with areas worked out by formula. The last test
 * runs the command on a document and checks which annotation survives, what it inherits and how
 * mask links and undo are handled.
 */
#include "canvas/interaction/ShapeUnion.h"

#include "GeosPeer.h"
#include "InteractionTestSupport.h"
#include "document/shapes/ShapePaths.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pictavo {
namespace {

using test::bareDocument;
using test::shape;

Annotation unstroked(Tool tool, QRectF r) {
    Annotation a = shape(tool, r.topLeft(), r.bottomRight());
    a.strokeEnabled = false;
    return a;
}

// Builds one path from all contours. With the winding rule, a contour running against the one
// around it cuts a hole, while one running the same way stays filled.
QPainterPath pathOf(const PolygonSet &set) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const Polygon &p : set) {
        QPolygonF poly;
        for (const Vec2 &v : p)
            poly << QPointF(v.x, v.y);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    return path;
}

// Shoelace sum, with the modulo joining the last point to the first. The sign follows the
// direction: (0,0), (10,0), (10,10), (0,10) gives +100, the reverse order -100, so opposite
// contours subtract.
double area(const PolygonSet &set) {
    double total = 0;
    for (const Polygon &p : set)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec2 &a = p[i], &b = p[(i + 1) % p.size()];
            total += (a.x * b.y - b.x * a.y) / 2;
        }
    return total;
}

TEST(ShapeUnion, ContoursAgreeWithGeos) {
    struct Case {
        const char *name;
        std::vector<Annotation> shapes;
        std::size_t contours;
    };
    Annotation star = unstroked(Tool::star, QRectF(100, 100, 120, 120));
    // Rotation, flip and an off-centre pivot together make the order of the transforms matter: the
    // pivot lies at x = 100 + 0.3 * 120 = 136, not at the centre, 160.
    star.rotation = 0.4;
    star.flipH = true;
    star.rotationPivotX = 0.3;
    const Case cases[] = {
        {"overlapping",
         {unstroked(Tool::rect, {0, 0, 100, 60}), unstroked(Tool::rect, {50, 30, 100, 60})},
         1},
        {"disjoint",
         {unstroked(Tool::rect, {0, 0, 50, 50}), unstroked(Tool::rect, {80, 0, 50, 50})},
         2},
        {"star and circle", {star, unstroked(Tool::ellipse, {150, 150, 90, 90})}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PolygonSet out = ShapeUnion::unionOutline(c.shapes);
        EXPECT_EQ(out.size(), c.contours);
        // What was drawn: each shape's fill outline as the painter turns and flips it.
        QPainterPath drawn;
        for (const Annotation &a : c.shapes) {
            const QRectF frame = QRectF(a.start, a.end).normalized();
            QPointF pivot(frame.left() + a.rotationPivotX * frame.width(),
                          frame.top() + a.rotationPivotY * frame.height());
            // Qt applies the last call to a point first: the pivot moves to the origin, then come
            // flip, rotation and the move back. Swapping flip and rotation would turn the star the
            // other way.
            QTransform t;
            t.translate(pivot.x(), pivot.y());
            t.rotateRadians(a.rotation);
            t.scale(a.flipH ? -1 : 1, a.flipV ? -1 : 1);
            t.translate(-pivot.x(), -pivot.y());
            drawn = drawn.united(t.map(ShapePaths::shapePath(a, frame)));
        }
        EXPECT_GT(test::intersectionOverUnion(pathOf(out), drawn), 0.995);
    }
}

// A rect's stroke lies outside its fill: the union grows by the full width per side. A
// triangle's stroke is centred on its outline: it grows by half. Round joins either way.
TEST(ShapeUnion, StrokesGrowTheRegion) {
    const double w = 10;
    Annotation rect = shape(Tool::rect, {0, 0}, {100, 60});
    rect.lineWidth = w;
    rect.cornerRadius = 0;
    // A second shape well clear of the stroke, which ends at x = 110. It adds exactly 10 * 10 =
    // 100 to the area, subtracted again in the checks.
    Annotation far = unstroked(Tool::rect, QRectF(300, 0, 10, 10));
    const PolygonSet r = ShapeUnion::unionOutline({rect, far});
    // The centre line runs w/2 outside with corners rounded by w/2: the outer edge lies w
    // outside the fill, its corners rounded by w.
    const double grown = (100 + 2 * w) * (60 + 2 * w) - (4 - std::numbers::pi) * w * w;
    EXPECT_NEAR(area(r) - 100, grown, grown * 0.005);

    Annotation tri = shape(Tool::triangle, {0, 0}, {120, 100});
    tri.lineWidth = w;
    const QPainterPath fill = ShapePaths::shapePath(tri, QRectF(0, 0, 120, 100));
    const PolygonSet t = ShapeUnion::unionOutline({tri, far});
    const QPolygonF poly = fill.toFillPolygon();
    double a0 = 0, perimeter = 0;
    // Has no wrap-around, so it relies on the fill polygon repeating its first point at the end.
    for (int i = 0; i + 1 < poly.size(); ++i) {
        a0 += (poly[i].x() * poly[i + 1].y() - poly[i + 1].x() * poly[i].y()) / 2;
        perimeter += QLineF(poly[i], poly[i + 1]).length();
    }
    // Growing a convex outline by d adds perimeter * d plus a full circle of radius d, shared out
    // over the corners. Here d = w / 2 = 5, so the 25 is d squared and must change along with w.
    // The abs makes the path's direction irrelevant.
    const double expected = std::abs(a0) + perimeter * w / 2 + std::numbers::pi * 25;
    EXPECT_NEAR(area(t) - 100, expected, expected * 0.005);
}

TEST(ShapeUnion, MergesIntoTheLowestShapeAndKeepsMaskLinks) {
    CanvasDocument doc = bareDocument();
    Annotation a = unstroked(Tool::rect, {0, 0, 100, 60});
    a.opacity = 0.5;
    Annotation b = unstroked(Tool::ellipse, {50, 30, 100, 60});
    b.maskUID = 4;
    Annotation clipped = unstroked(Tool::rect, {10, 10, 20, 20});
    clipped.clipMaskUID = 4;
    Annotation text = shape(Tool::text, {0, 0}, {10, 10});
    doc.setAnnotations({a, text, b, clipped});
    // Index 1 is the text, which does not count as a closed shape, so the rect is left without a
    // partner and the document gains no undo step.
    doc.setSelection({0, 1});
    EXPECT_FALSE(ShapeUnion::unionSelectedShapes(doc)); // one closed shape only
    EXPECT_TRUE(doc.undoStack.empty());
    doc.setSelection({0, 1, 2});
    ASSERT_TRUE(ShapeUnion::unionSelectedShapes(doc));
    // The ellipse is absorbed into index 0 and the text stays, so the clipped rect moves from
    // index 3 to 2.
    ASSERT_EQ(doc.annotations().size(), 3u);
    const Annotation &u = doc.annotations()[0];
    EXPECT_EQ(u.tool, Tool::polygon);
    EXPECT_EQ(u.opacity, 0.5);
    EXPECT_TRUE(u.filled);
    EXPECT_EQ(u.vectorSubpaths.size(), 1u);
    EXPECT_NEAR(u.start.x(), 0, 0.01);
    EXPECT_NEAR(u.end.x(), 150, 0.01);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0}));
    // The ellipse's clipped annotation is clipped by the result now.
    EXPECT_NE(u.maskUID, 0);
    EXPECT_EQ(doc.annotations()[2].clipMaskUID, u.maskUID);
    EXPECT_EQ(doc.undoStack.size(), 1u);
}

} // namespace
} // namespace pictavo
