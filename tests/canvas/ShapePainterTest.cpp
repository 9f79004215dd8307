#include "canvas/painters/ShapePainter.h"
#include "canvas/painters/ShapeGeometry.h"

#include "PainterProbe.h"

#include <gtest/gtest.h>

using namespace pictavo;
using test::at;
using test::paintWith;

namespace {

const Color kRed = Color::rgba(1, 0, 0);
const Color kBlue = Color::rgba(0, 0, 1);

// A rectangle (20, 20)-(80, 60) with square corners: a red stroke around a blue fill.
Annotation framedBox(Tool tool = Tool::rect) {
    Annotation a(tool, {20, 20}, {80, 60}, kRed);
    a.cornerRadius = 0;
    a.lineWidth = 4;
    a.filled = true;
    a.fillColor = kBlue;
    return a;
}

bool isRed(QColor c) {
    return c.red() > 200 && c.blue() < 60 && c.alpha() > 200;
}
bool isBlue(QColor c) {
    return c.blue() > 200 && c.red() < 60 && c.alpha() > 200;
}
bool isClear(QColor c) {
    return c.alpha() < 10;
}

} // namespace

TEST(ShapePainter, StrokeRunsOutsideTheFillOrCentredOnIt) {
    // Probes across the top edge (y = 20) at x = 50; the image is 2 pixels per point, so a
    // probe at y covers y ... y + 0.5.
    struct Case {
        const char *name;
        Tool tool;
        double strokeOpacity;
        double y;
        char expect; // r red, b blue, c clear
    } cases[] = {
        // Outside: the stroke covers 16 ... 20 and reaches 0.5 under the opaque fill.
        {"outside, above", Tool::rect, 1, 15.5, 'c'},
        {"outside, stroke", Tool::rect, 1, 16.2, 'r'},
        {"outside, overlap", Tool::rect, 1, 20.0, 'r'},
        {"outside, fill", Tool::rect, 1, 20.6, 'b'},
        // A translucent stroke gets no overlap: the fill keeps its edge.
        {"no overlap when translucent", Tool::rect, 0.99, 20.0, 'b'},
        // A triangle strokes on its outline: half inside, half outside.
        {"centred, outside half", Tool::triangle, 1, 61, 'r'},
        {"centred, inside half", Tool::triangle, 1, 58.5, 'r'},
        {"centred, fill", Tool::triangle, 1, 57, 'b'},
        {"centred, beyond", Tool::triangle, 1, 62.5, 'c'},
    };
    for (const Case &c : cases) {
        Annotation a = framedBox(c.tool);
        a.strokeOpacity = c.strokeOpacity;
        const QImage img = paintWith(ShapePainter::drawShape, a);
        const QColor px = at(img, 50, c.y);
        const bool ok = c.expect == 'r' ? isRed(px) : c.expect == 'b' ? isBlue(px) : isClear(px);
        EXPECT_TRUE(ok) << c.name << ": " << px.name(QColor::HexArgb).toStdString();
    }
    // A rounded corner is no live corner: the rectangle still strokes outside.
    EXPECT_FALSE(ShapeGeometry::strokesOnOutline(framedBox()));
    Annotation live = framedBox();
    live.cornerStyles = {1, 2, 1, 1};
    EXPECT_TRUE(ShapeGeometry::strokesOnOutline(live));
}

TEST(ShapePainter, StrokeEdgesPickTheSidesOfARectangle) {
    struct Case {
        std::int64_t edges;
        bool top, right, bottom, left;
    } cases[] = {
        {5, true, false, true, false},
        {10, false, true, false, true},
        {15, true, true, true, true},
        {1, true, false, false, false},
    };
    for (const Case &c : cases) {
        Annotation a = framedBox();
        a.filled = false;
        a.strokeEdges = c.edges;
        const QImage img = paintWith(ShapePainter::drawShape, a);
        EXPECT_EQ(isRed(at(img, 50, 18)), c.top) << c.edges;
        EXPECT_EQ(isRed(at(img, 82, 40)), c.right) << c.edges;
        EXPECT_EQ(isRed(at(img, 50, 62)), c.bottom) << c.edges;
        EXPECT_EQ(isRed(at(img, 18, 40)), c.left) << c.edges;
        // A chosen edge runs half a width past the corner and covers the corner's square (the
        // whole outline rounds its grown corners instead).
        if (c.edges != 15) {
            EXPECT_EQ(isRed(at(img, 16.5, 16.5)), c.top || c.left) << c.edges;
        }
    }
}

TEST(ShapePainter, DashedRingHugsTheDashesUntilItsGapsGetTooNarrow) {
    // An unfilled dashed rectangle with a width-2 stroke; the ring's gap is
    // 2 x dashGap x max(width, 1) - 2 x outlineWidth: 1.5 stays dashed, below it the ring closes.
    struct Case {
        double outlineWidth;
        bool dashedRing;
    } cases[] = {{1.25, true}, {1.3, false}, {0.5, true}};
    for (const Case &c : cases) {
        Annotation a = framedBox();
        a.filled = false;
        a.lineWidth = 2;
        a.dashStyle = 1;
        a.dashGap = 1;
        a.outlineWidth = c.outlineWidth;
        a.outlineColor = Color::rgba(0, 1, 0);
        const QImage img = paintWith(ShapePainter::drawShape, a, {100, 80}, 4);
        // Just inside the box the ring alone shows (the stroke lies outside the box).
        int gaps = 0, ring = 0;
        for (double x = 24; x < 76; x += 0.25) {
            const QColor px = at(img, x, 20.3, 4);
            gaps += px.alpha() < 30;
            ring += px.green() > 150 && px.alpha() > 150;
        }
        EXPECT_GT(ring, 0) << c.outlineWidth;
        EXPECT_EQ(gaps > 0, c.dashedRing) << c.outlineWidth;
    }
}

TEST(ShapePainter, OutlineRingsFillsAndDefaults) {
    // No ring without a stroke around an unfilled shape.
    Annotation bare = framedBox();
    bare.filled = false;
    bare.strokeEnabled = false;
    bare.outlineWidth = 3;
    const QImage none = paintWith(ShapePainter::drawShape, bare);
    EXPECT_TRUE(none.allGray() && qAlpha(none.pixel(0, 0)) == 0);
    bool anything = false;
    for (int y = 0; y < none.height() && !anything; ++y)
        for (int x = 0; x < none.width() && !anything; ++x)
            anything = qAlpha(none.pixel(x, y)) != 0;
    EXPECT_FALSE(anything);

    // Without a fill colour the fill is the stroke colour at 0.9.
    Annotation plain = framedBox();
    plain.fillColor.reset();
    plain.strokeEnabled = false;
    EXPECT_NEAR(at(paintWith(ShapePainter::drawShape, plain), 50, 40).alphaF(), 0.9, 0.01);

    // A filled rectangle's ring starts 0.75 inside the stroke's outer edge and reaches K beyond.
    Annotation ringed = framedBox();
    ringed.outlineWidth = 2;
    ringed.outlineColor = Color::rgba(0, 1, 0);
    const QImage img = paintWith(ShapePainter::drawShape, ringed, {100, 80}, 4);
    EXPECT_GT(at(img, 50, 14.5, 4).green(), 200); // 14 ... 16: ring
    EXPECT_EQ(at(img, 50, 13.5, 4).alpha(), 0);   // beyond the ring
    EXPECT_TRUE(isRed(at(img, 50, 17, 4)));       // stroke over the ring's inner band

    // The second ring needs a width above 0.01.
    for (double w2 : {0.01, 0.02}) {
        Annotation two = framedBox();
        two.strokeEnabled = false;
        two.outline2Width = w2;
        two.outline2Color = Color::rgba(0, 1, 0);
        two.outline2Width = w2 > 0.015 ? 3 : w2;
        const QImage ring2 = paintWith(ShapePainter::drawShape, two);
        EXPECT_EQ(at(ring2, 50, 18.5).green() > 200, w2 > 0.015) << w2;
    }
}

TEST(ShapePainter, SecondRingLeavesNothingAtTheEdgeOfItsLayer) {
    // The ring's layer reaches 8 points beyond the ring and is rounded out to whole pixels;
    // the pixels its border only partly covers stay clear.
    for (double x0 : {20.0, 20.5, 20.3}) {
        Annotation a = framedBox();
        a.start = {x0, 20};
        a.strokeEnabled = false;
        a.outline2Width = 2;
        a.outline2Color = Color::rgba(0, 1, 0);
        const QImage img = paintWith(ShapePainter::drawShape, a, {100, 80}, 1);
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(qAlpha(img.pixel(x, 40)), 0) << x0 << " at " << x;
        EXPECT_GT(qGreen(img.pixel(int(x0) - 1, 40)), 100) << x0; // the ring itself
    }
}

TEST(ShapePainter, PaintKindsAndBrightnessRoutes) {
    Annotation a = framedBox();
    a.strokeEnabled = false;
    // A linear gradient from its stop list runs left to right at angle 0.
    a.fillKind = 1;
    a.fillGradientStops = {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}};
    const QImage grad = paintWith(ShapePainter::drawShape, a);
    EXPECT_GT(at(grad, 22, 40).red(), 200);
    EXPECT_GT(at(grad, 78, 40).blue(), 200);
    EXPECT_EQ(at(grad, 19, 40).alpha(), 0); // clipped to the shape

    // A mesh fills the shape opaquely and nothing outside it, even under a translucent fill.
    a.fillKind = 2;
    a.fillOpacity = 0.5;
    const QImage mesh = paintWith(ShapePainter::drawShape, a);
    EXPECT_NEAR(at(mesh, 50, 40).alphaF(), 0.5, 0.02);
    EXPECT_EQ(at(mesh, 19, 40).alpha(), 0);

    // A brightened solid fill is lighter than the plain one; 0.0005 counts as none.
    struct Case {
        double brightness;
        bool lighter;
    } cases[] = {{0.0005, false}, {0.3, true}};
    for (const Case &c : cases) {
        Annotation b = framedBox();
        b.strokeEnabled = false;
        b.fillColor = Color::rgba(0.2, 0.2, 0.2);
        b.fillBrightness = c.brightness;
        EXPECT_EQ(at(paintWith(ShapePainter::drawShape, b), 50, 40).red() > 60, c.lighter)
            << c.brightness;
    }
}

TEST(ShapePainter, HighlightIsTheStrokePaintAtAThirdOfItsOpacity) {
    Annotation h(Tool::highlight, {10, 10}, {90, 30}, Color::rgba(1, 1, 0));
    h.cornerRadius = 0;
    for (double opacity : {1.0, 0.5}) {
        h.opacity = opacity;
        const QImage img = paintWith(ShapePainter::drawHighlight, h);
        EXPECT_NEAR(at(img, 50, 20).alphaF(), 0.35 * opacity, 0.01) << opacity;
        EXPECT_EQ(at(img, 50, 32).alpha(), 0);
    }
}

TEST(ShapePainter, SharedShapeHelpers) {
    // The default outline colour: the contrast companion of the fill of a filled shape with a
    // fill colour, else of the stroke colour; an explicit colour wins.
    Annotation a = framedBox();
    a.fillColor = Color::rgba(1, 1, 1);
    a.color = Color::rgba(0, 0, 0);
    EXPECT_NEAR(ShapePainter::outlineColorResolved(a).red, 0.3, 1e-9); // dark: against white
    a.filled = false;
    EXPECT_NEAR(ShapePainter::outlineColorResolved(a).red, 0.85, 1e-9); // light: against black
    a.outlineColor = kBlue;
    EXPECT_EQ(ShapePainter::outlineColorResolved(a), kBlue);

    // Styled rounded rectangles clamp the radius; style 1 and tiny radii are plain.
    const QRectF r(0, 0, 40, 20);
    const QPainterPath clamped = ShapePainter::styledRoundedRect(r, 50, 1);
    EXPECT_FALSE(clamped.contains(QPointF(1, 1)));
    EXPECT_TRUE(clamped.contains(QPointF(20, 1)));
    EXPECT_TRUE(ShapePainter::styledRoundedRect(r, 0.005, 3).contains(QPointF(0.2, 0.2)));
    const QPainterPath chamfer = ShapePainter::styledRoundedRect(r, 6, 3);
    EXPECT_FALSE(chamfer.contains(QPointF(1, 1)));
    EXPECT_TRUE(chamfer.contains(QPointF(4, 4)));

    struct ToolCase {
        Tool tool;
        bool strokePaint;
    } tools[] = {{Tool::rect, true},  {Tool::curve, true}, {Tool::magnifier, true},
                 {Tool::blur, false}, {Tool::pen, false},  {Tool::object, false},
                 {Tool::text, true},  {Tool::crop, false}};
    for (const ToolCase &t : tools)
        EXPECT_EQ(ToolInfo::usesStrokePaint(t.tool), t.strokePaint) << int(t.tool);

    Annotation v = framedBox();
    v.vectorSubpaths.resize(2);
    v.vectorSubpaths[0].anchors = {{0, 0}, {1, 0}, {1, 1}};
    using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(ShapePainter::customAnchorMap(v), (Pairs{{0, 0}, {0, 1}, {0, 2}}));
    v.vectorSubpaths.clear();
    v.shapeAnchors = {{0, 0}, {5, 5}};
    EXPECT_EQ(ShapePainter::customAnchorMap(v), (Pairs{{-1, 0}, {-1, 1}}));
}
