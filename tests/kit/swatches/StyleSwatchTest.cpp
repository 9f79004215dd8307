/*
 * Checks how a shape or line style is shrunk into the preview drawn on a small tile. Two tests
 * follow the numbers from a style to the scaled and clamped sizes of an Annotation, all derived
 * from the 48 x 37 tile. The last renders whole tiles through the built-in painters and samples
 * single pixels, so it depends on where the sample sits. Shapes and lines scale by different
 * factors, so expected values don't carry over between them.
 */
#include "kit/swatches/StyleSwatch.h"

#include "canvas/painters/PainterSet.h"
#include "document/Annotation.h"
#include "document/presets/LineStyle.h"
#include "document/presets/ShapeStyle.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {
const QSizeF kBar(48, 37); // the preset bars' tile
}

TEST(StyleSwatch, ShapeSizesShrinkToTheTile) {
    struct Case {
        double lineWidth, cornerRadius, outlineWidth, shadowStrength;
        double expectLine, expectCorner, expectOutline, expectShadow;
    } cases[] = {
        // k = (48 - 16) / 120 = 0.2667; m = 18.5; line cap 37 x 0.3 = 11.1, outline 8.14
        {12, 8, 3, 0.9, 3.2, 8 * 0.26667, 0.8, 0.4},
        {0.5, 100, 100, 0.2, 0.8, 18.5, 37 * 0.22, 0.2},
        {100, -5, 0, 0, 11.1, 0, 0, 0},
    };
    // The second row lands on the limits: 0.5 x 0.2667 = 0.13 is raised to 0.8, while 100 x 0.2667
    // = 26.7 is cut to 18.5 for the corner and 8.14 for the outline. Shadow strength isn't scaled,
    // just capped at 0.4, and a negative corner radius becomes 0.
    for (const Case &c : cases) {
        ShapeStyle style;
        style.lineWidth = c.lineWidth;
        style.cornerRadius = c.cornerRadius;
        style.outlineWidth = c.outlineWidth;
        style.shadowStrength = c.shadowStrength;
        const Annotation a = StyleSwatch::shapeSwatchSample(style, kBar);
        EXPECT_EQ(a.tool, Tool::rect);
        EXPECT_EQ(a.start, QPointF(7, 6));
        EXPECT_EQ(a.end, QPointF(39, 27));
        EXPECT_NEAR(a.lineWidth, c.expectLine, 1e-3) << c.lineWidth;
        EXPECT_NEAR(a.cornerRadius, c.expectCorner, 1e-3) << c.cornerRadius;
        EXPECT_NEAR(a.outlineWidth, c.expectOutline, 1e-3) << c.outlineWidth;
        EXPECT_NEAR(a.shadowStrength, c.expectShadow, 1e-9);
    }
    Annotation corners(Tool::rect, {0, 0}, {1, 1}, Color::rgba(0, 0, 0));
    corners.cornerRadii = {-1, 30, 6, 0};
    corners.shadows.resize(1);
    corners.shadows[0].offsetY = 6;
    StyleSwatch::shrinkShapeSample(corners, kBar);
    // A per-corner radius of -1 passes through unscaled, while 30 and 6 become 8 and 1.6.
    EXPECT_EQ(corners.cornerRadii[0], -1);
    EXPECT_NEAR(corners.cornerRadii[1], 8, 1e-9);
    EXPECT_NEAR(corners.cornerRadii[2], 1.6, 1e-9);
    // The shadow offset shrinks by twice the line factor: 6 x 2 x 0.32 = 3.84.
    EXPECT_NEAR(corners.shadows[0].offsetY, 6 * 2 * 48 / 150.0, 1e-9);
}

TEST(StyleSwatch, LineSizesShrinkToTheTile) {
    struct Case {
        double lineWidth, widthEnd, outlineWidth;
        double expectLine, expectEnd, expectOutline;
    } cases[] = {
        // g = 48 / 150 = 0.32; caps 37 x 0.28 = 10.36
        {12, 0.01, 2, 3.84, 0.01, 0.64},
        {0.5, 20, 4, 0.8, 6.4, 0.72}, // outline capped at 0.9 x the new width
        {100, 0, 0, 10.36, 0, 0},
    };
    // An end width of 0.01 is kept, not shrunk to 0.0032. The outline limit uses the line width
    // after its own clamping: 4 x 0.32 = 1.28 is cut to 0.9 x 0.8 = 0.72.
    for (const Case &c : cases) {
        LineStyle style;
        style.lineWidth = c.lineWidth;
        style.widthEnd = c.widthEnd;
        style.outlineWidth = c.outlineWidth;
        const Annotation a = StyleSwatch::lineSwatchSample(style, kBar);
        EXPECT_EQ(a.tool, Tool::line);
        EXPECT_NEAR(a.start.y(), 37 * 0.62, 1e-9);
        EXPECT_NEAR(a.end.y(), 37 * 0.38, 1e-9); // rising to the right
        EXPECT_NEAR(a.lineWidth, c.expectLine, 1e-9) << c.lineWidth;
        EXPECT_NEAR(a.widthEnd, c.expectEnd, 1e-9) << c.widthEnd;
        EXPECT_NEAR(a.outlineWidth, c.expectOutline, 1e-9) << c.outlineWidth;
    }
}

TEST(StyleSwatch, TilesAreBitmapsAtTheBackingScale) {
    struct Case {
        std::optional<double> windowScale;
        QSize pixels;
    } cases[] = {{std::nullopt, {96, 74}}, {1.0, {48, 37}}, {0.5, {48, 37}}, {3.0, {144, 111}}};
    const PainterSet painters = PainterSet::builtIn();
    // Without a window scale the bitmap is 2x; a scale below 1 counts as 1.
    for (const Case &c : cases) {
        const QImage img =
            StyleSwatch::renderShapeStyleSwatch(ShapeStyle{}, kBar, painters, c.windowScale);
        EXPECT_EQ(img.size(), c.pixels);
        EXPECT_DOUBLE_EQ(img.devicePixelRatio(), StyleSwatch::backingScale(c.windowScale));
    }
    // The tile is the dark rounded plate; the sample's stroke sits on it in the style colour.
    ShapeStyle style;
    style.color = {1, 0, 0, 1};
    const QImage shape = StyleSwatch::renderShapeStyleSwatch(style, kBar, painters, 2.0);
    EXPECT_EQ(qAlpha(shape.pixel(0, 0)), 0); // rounded corner
    EXPECT_NEAR(qRed(shape.pixel(4, 40)), 0.16 * 255, 1);
    EXPECT_EQ(qAlpha(shape.pixel(4, 40)), 255);
    // Pixels are addressed in the 2x bitmap, so (12, 32) is tile point (6, 16), one unit left of
    // the rectangle's edge at x = 7.
    const QColor edge = shape.pixel(2 * 7 - 2, 2 * 16); // on the stroke outside the left edge
    EXPECT_GT(edge.red(), 200);
    LineStyle line;
    line.color = {0, 0, 1, 1};
    const QImage l = StyleSwatch::renderLineStyleSwatch(line, kBar, painters, 2.0);
    EXPECT_GT(QColor(l.pixel(48, 37)).blue(), 200); // the middle of the rising line
}
