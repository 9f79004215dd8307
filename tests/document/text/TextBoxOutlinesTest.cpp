#include "document/text/TextBoxOutlines.h"
#include "TextTestSupport.h"
#include "document/text/CornerPath.h"
#include "document/text/TextLayout.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::TextBoxOutlines;
using test::subpathCount;
using test::textAnnotation;

namespace {
// Corner points of a rounded orthogonal path: the ends of its cubic arcs and of its lines.
int curveCount(const QPainterPath &p) {
    int n = 0;
    for (int i = 0; i < p.elementCount(); ++i)
        n += p.elementAt(i).type == QPainterPath::CurveToElement ? 1 : 0;
    return n;
}

double area(const QPainterPath &p) {
    // Pixel count of the filled path on a fine grid: robust against how arcs are written.
    const QRectF b = p.boundingRect();
    int inside = 0;
    for (double y = b.top() + 0.25; y < b.bottom(); y += 0.5)
        for (double x = b.left() + 0.25; x < b.right(); x += 0.5)
            inside += p.contains(QPointF(x, y)) ? 1 : 0;
    return inside * 0.25;
}
} // namespace

TEST(TextBoxOutlines, PerLineRects) {
    const Annotation a = textAnnotation("Hello\n\nWorld!");
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const auto rects = perLineBoxRects({10, 20}, m, 0, 5, 3, 0);
    ASSERT_EQ(rects.size(), 3u);
    const double th = rects[1].height();
    // The empty middle line still gets a box of 0.2 x text height plus padding.
    EXPECT_NEAR(rects[1].width(), 0.2 * th + 10, 1e-9);
    EXPECT_NEAR(rects[0].width(), m.lineWidths[0] + 10, 1e-9);
    EXPECT_EQ(rects[0].left(), 5);
    // Only the first grows up and only the last grows down.
    EXPECT_NEAR(rects[0].height(), th + 3, 1e-9);
    EXPECT_NEAR(rects[2].height(), th + 3, 1e-9);
    // Right alignment puts each box's right edge at blockW + padding.
    for (const QRectF &r : perLineBoxRects({0, 0}, m, 2, 5, 3, 0))
        EXPECT_NEAR(r.right(), m.blockW + 5, 1e-9);
    // A single line with style 0: one rounded rectangle padded on all sides.
    const TextMetrics one = TextLayout::computeTextMetrics(textAnnotation("Hi"));
    const auto single = perLineBoxRects({0, 0}, one, 0, 4, 2, 0);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(subpathCount(textBoxPath(0, single, 6, std::nullopt)), 1);
    EXPECT_NEAR(single[0].width(), one.lineWidths[0] + 8, 1e-9);
}

TEST(TextBoxOutlines, StyleTwoGapPush) {
    // lineH - th - 2 padY is the natural gap: 3 pt is pushed to 4 and stays apart; 0.5 pt
    // becomes a 4 pt overlap and one outline.
    TextMetrics m = TextLayout::computeTextMetrics(textAnnotation("ab\ncd"));
    const double th = std::ceil(m.lineH) - 4; // any height below the pitch
    m.textH = th;
    struct Case {
        double gap;
        double expected;
        int outlines;
    } cases[] = {{3, 4, 2}, {0.5, -4, 1}, {9, 9, 2}};
    for (const Case &c : cases) {
        const double padY = (m.lineH - th - c.gap) / 2;
        const auto rects = perLineBoxRects({0, 0}, m, 0, 2, padY, 2);
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_NEAR(rects[1].top() - rects[0].bottom(), c.expected, 1e-9) << c.gap;
        EXPECT_EQ(int(unionOrthoPolygons(rects, 6).size()), c.outlines) << c.gap;
    }
}

TEST(TextBoxOutlines, UnionAndNarrowSteps) {
    // Right edges 3 pt apart with radius 4 are aligned: a plain rectangle of four corners.
    std::vector<QRectF> rects{{0, 0, 100, 20}, {0, 18, 103, 20}};
    auto polys = unionOrthoPolygons(rects, 4);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(curveCount(roundedOrthoPath(polys[0], 4)), 4);
    // A real step keeps its six corners.
    polys = unionOrthoPolygons({{0, 0, 100, 20}, {0, 18, 60, 20}}, 4);
    // Boxes that only touch (overlap of 1 pt or less) stay separate.
    EXPECT_EQ(unionOrthoPolygons({{0, 0, 100, 20}, {0, 19, 60, 20}}, 4).size(), 2u);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(curveCount(roundedOrthoPath(polys[0], 4)), 6);
    // Equal widths: four corners after collinear points are dropped.
    polys = unionOrthoPolygons({{0, 0, 50, 20}, {0, 10, 50, 20}, {0, 25, 50, 20}}, 4);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(curveCount(roundedOrthoPath(polys[0], 4)), 4);
    EXPECT_TRUE(unionOrthoPolygons({}, 4).empty());

    std::vector<QRectF> steps{{5, 0, 100, 10}, {0, 10, 108, 10}, {3, 20, 90, 10}};
    snapNarrowSteps(steps, 3);
    EXPECT_EQ(steps[0].left(), 0);
    EXPECT_EQ(steps[1].left(), 0);
    EXPECT_EQ(steps[2].left(), 0);
    EXPECT_EQ(steps[0].right(), 108);
    EXPECT_EQ(steps[2].right(), 93); // 15 pt short: a real step
}

TEST(TextBoxOutlines, RadiusIsClampedBelowHalfAShortEdge) {
    // A 10 pt tall rectangle with radius 50: each corner gets 10 / 2 - 0.1 = 4.9.
    const QPainterPath p = roundedOrthoPath({{0, 0}, {100, 0}, {100, 10}, {0, 10}}, 50);
    const QRectF b = p.boundingRect();
    EXPECT_NEAR(b.height(), 10, 1e-9);
    EXPECT_TRUE(p.contains(QPointF(50, 0.5)));
    EXPECT_FALSE(p.contains(QPointF(0.5, 0.5)));
    const double corner = 4.9 * 4.9 * (1 - M_PI / 4);
    EXPECT_NEAR(area(p), 1000 - 4 * corner, 1.5);
    EXPECT_TRUE(roundedOrthoPath({{0, 0}, {10, 0}, {20, 0}}, 3).isEmpty());
}

TEST(TextBoxOutlines, OuterRadiiAndStyles) {
    const std::vector<QRectF> rects{{0, 0, 100, 20}, {0, 24, 60, 20}};
    const std::vector<double> outer{0, 20, 0, 20};
    const QPainterPath p = textBoxPath(2, {{0, 0, 100, 24}, {0, 20, 60, 24}}, 6, outer);
    // Radii run top-left, top-right, bottom-right, bottom-left: the top-left and bottom-right
    // outer corners are square, the other two rounded.
    EXPECT_TRUE(p.contains(QPointF(0.3, 0.3)));
    EXPECT_FALSE(p.contains(QPointF(99.7, 0.3)));
    EXPECT_TRUE(p.contains(QPointF(59.7, 43.7)));
    EXPECT_FALSE(p.contains(QPointF(0.3, 43.7)));
    // The inner step corner (100, 24) keeps the default radius 6.
    EXPECT_FALSE(p.contains(QPointF(99.5, 23.5)));
    EXPECT_TRUE(p.contains(QPointF(94, 23.5)));

    EXPECT_EQ(subpathCount(textBoxPath(3, rects, 6, std::nullopt)), 2);
    EXPECT_EQ(textBoxPath(1, rects, 6, std::nullopt).boundingRect(), QRectF(0, 0, 100, 44));
    // 4 pt apart: merged with radius 10 (gap up to 6), separate with radius 6 (up to 3.6).
    EXPECT_EQ(subpathCount(textBoxPath(0, rects, 10, std::nullopt)), 1);
    EXPECT_EQ(subpathCount(textBoxPath(0, rects, 6, std::nullopt)), 2);
    EXPECT_EQ(subpathCount(textBoxPath(0, {{0, 0, 50, 20}, {0, 40, 50, 20}}, 6, std::nullopt)), 2);
    EXPECT_TRUE(textBoxPath(2, {}, 6, outer).isEmpty());
    EXPECT_TRUE(mergedContiguousBoxPath({}, 6).isEmpty());
    EXPECT_TRUE(mergedLineBoxPath({}, 6).isEmpty());
    EXPECT_FALSE(outerCorners({}));
    const auto corners = outerCorners({{0, 0}, {100, 0.3}, {100, 22}, {60, 44}, {0, 44}});
    ASSERT_TRUE(corners);
    EXPECT_EQ((*corners)[1], QPointF(100, 0));
    EXPECT_EQ((*corners)[2], QPointF(60, 44));
}

TEST(CornerPath, Styles) {
    const QRectF r(0, 0, 40, 40);
    const double square = area(CornerPath::cornerPath(r, {0, 0, 0, 0}, {10, 10, 10, 10}, 0));
    const double round = area(CornerPath::cornerPath(r, {}, {10, 10, 10, 10}, 0));
    const double concave = area(CornerPath::cornerPath(r, {2, 2, 2, 2}, {10, 10, 10, 10}, 0));
    const double chamfer = area(CornerPath::cornerPath(r, {3, 3, 3, 3}, {10, 10, 10, 10}, 0));
    const double quarter = M_PI * 100 / 4;
    EXPECT_NEAR(square, 1600, 2);
    EXPECT_NEAR(round, 1600 - 4 * (100 - quarter), 3);
    EXPECT_NEAR(concave, 1600 - 4 * quarter, 3);
    EXPECT_NEAR(chamfer, 1600 - 4 * 50, 3);
    // Three styles are ignored (all round); radii grow and stop at half the side.
    EXPECT_NEAR(area(CornerPath::cornerPath(r, {0, 0, 0}, {10, 10, 10, 10}, 0)), round, 1);
    EXPECT_NEAR(area(CornerPath::cornerPath(r, {}, {}, 50)), M_PI * 400, 4);
}
