/*
 * Pins down the card geometry that frameMetrics derives from a style and a content size, and the
 * room that shadowCanvasMargin reserves around a card. The geometry runs through one table,
 * compared number by number. The margin cases vary one base layer whose distance is a round
 * number, so the expected sums can be checked in the head.
 */
#include "canvas/layout/FrameMetrics.h"
#include "canvas/layout/CardLayout.h"
#include "document/ShadowSpec.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The rows below fill these fields by position. Swapping two fields of the same type, such as
// corner and screenCorner, would still compile and silently exchange the expectations. The screen
// is measured from the card's top left corner, so its x and y are the left and top borders.
struct MetricsCase {
    const char *name;
    FrameStyle style;
    QSizeF content;
    bool landscape;
    QSizeF total;
    QRectF screen;
    double corner;
    double screenCorner;
};

// Traced for the phone at 390: the border is 0.035 x 390 = 13.65, rounded to 14, and the screen
// height 390 x 19.5 / 9 = 845, so the total is 418 x 873. At 390.4 the width rounds to 390, but
// the height comes from the unrounded width: 845.87 becomes 846. On the phones and the tablet the
// outer corner is the screen's corner plus the border, as in 62 + 14 = 76.
const MetricsCase metricsCases[] = {
    // Window bars: 26 up to a 520-point width, then 5 % of the width up to 48.
    {"mac window 400",
     FrameStyle::macWindow,
     {400, 300},
     false,
     {400, 326},
     {0, 26, 400, 300},
     11,
     0},
    {"mac window 800",
     FrameStyle::macWindow,
     {800, 300},
     false,
     {800, 340},
     {0, 40, 800, 300},
     11,
     0},
    {"win window 1200",
     FrameStyle::winWindow,
     {1200, 500},
     false,
     {1200, 548},
     {0, 48, 1200, 500},
     8,
     0},
    {"win window 520.4 keeps its fraction",
     FrameStyle::winWindow,
     {520.4, 10.5},
     false,
     {520.4, 36.5},
     {0, 26, 520.4, 10.5},
     8,
     0},
    // Devices take the screen height from the width, whatever the content's height.
    {"iphone 390", FrameStyle::iphone, {390, 10}, false, {418, 873}, {14, 14, 390, 845}, 76, 62},
    {"iphone 390.4 rounds the screen width",
     FrameStyle::iphone,
     {390.4, 900},
     false,
     {418, 874},
     {14, 14, 390, 846},
     76,
     62},
    {"android 360", FrameStyle::android, {360, 700}, false, {382, 822}, {11, 11, 360, 800}, 51, 40},
    {"ipad portrait 1024",
     FrameStyle::ipad,
     {1024, 10},
     false,
     {1090, 1431},
     {33, 33, 1024, 1365},
     84,
     51},
    {"ipad landscape 1024",
     FrameStyle::ipad,
     {1024, 10},
     true,
     {1090, 834},
     {33, 33, 1024, 768},
     84,
     51},
    {"macbook 1440",
     FrameStyle::macbook,
     {1440, 1},
     false,
     {1569, 1001},
     {65, 20, 1440, 900},
     40,
     24},
    // 563 + 2 x 19 + chin 73 + neck 106 + foot 12.
    {"imac 1000", FrameStyle::imac, {1000, 1}, false, {1038, 792}, {19, 19, 1000, 563}, 9.12, 4.56},
    // Tiny content: every bezel and radius stays at least 1.
    {"iphone 1", FrameStyle::iphone, {1, 1}, false, {3, 4}, {1, 1, 1, 2}, 2, 1},
};

} // namespace

TEST(FrameMetrics, TableOfStylesAndSizes) {
    for (const MetricsCase &c : metricsCases) {
        SCOPED_TRACE(c.name);
        const auto m = frameMetrics(c.style, c.content, c.landscape);
        // The assertion leaves the test on an empty result, because the lines after it dereference
        // the optional.
        ASSERT_TRUE(m);
        EXPECT_DOUBLE_EQ(m->total.width(), c.total.width());
        EXPECT_DOUBLE_EQ(m->total.height(), c.total.height());
        EXPECT_DOUBLE_EQ(m->screen.x(), c.screen.x());
        EXPECT_DOUBLE_EQ(m->screen.y(), c.screen.y());
        EXPECT_DOUBLE_EQ(m->screen.width(), c.screen.width());
        EXPECT_DOUBLE_EQ(m->screen.height(), c.screen.height());
        EXPECT_DOUBLE_EQ(m->corner, c.corner);
        EXPECT_DOUBLE_EQ(m->screenCorner, c.screenCorner);
    }
    // A card without a frame has no metrics at all, rather than metrics with zero borders, so
    // callers must test the result before using it.
    EXPECT_FALSE(frameMetrics(FrameStyle::none, {400, 300}, false));
}

TEST(FrameMetrics, ShadowMarginByKind) {
    // Offsets of 30 and 40 make a distance of exactly 50. With a blur of 10 a drop layer needs 0 +
    // 15 + 50 = 65, and a long one 0 + 15 + 2 x 50 = 115. Two drop-like layers still give 65: the
    // margin is a maximum, not a sum.
    const auto layer = [](ShadowSpec::Kind kind, double opacity = 0.5) {
        ShadowSpec s;
        s.type = kind;
        s.opacity = opacity;
        s.offsetX = 30;
        s.offsetY = 40;
        s.blur = 10;
        s.spread = 0;
        return s;
    };
    struct Case {
        const char *name;
        std::vector<ShadowSpec> layers;
        bool on;
        double margin;
    } cases[] = {
        {"drop: spread + 1.5 blur + distance", {layer(ShadowSpec::Kind::drop)}, true, 65},
        {"long: the distance twice", {layer(ShadowSpec::Kind::long_)}, true, 115},
        {"solid long likewise", {layer(ShadowSpec::Kind::longSolid)}, true, 115},
        {"inner and hard count like drop",
         {layer(ShadowSpec::Kind::inner), layer(ShadowSpec::Kind::hard)},
         true,
         65},
        {"the largest layer wins",
         {layer(ShadowSpec::Kind::drop), layer(ShadowSpec::Kind::long_)},
         true,
         115},
        {"an invisible layer takes no room", {layer(ShadowSpec::Kind::long_, 0.001)}, true, 0},
        {"shadows off", {layer(ShadowSpec::Kind::long_)}, false, 0},
        {"no layers", {}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shadowCanvasMargin(c.on, c.layers), c.margin);
    }

    // Negative spread counts by size; the sum rounds halves away from zero.
    ShadowSpec s = layer(ShadowSpec::Kind::drop);
    // Without an offset only spread and blur remain: 2 + 1.5 x 1 = 3.5. Taken with its sign, the
    // spread would cancel the blur and leave no room.
    s.offsetX = s.offsetY = 0;
    s.spread = -2;
    s.blur = 1;
    EXPECT_EQ(shadowCanvasMargin(true, {s}), 4); // 3.5
    s.blur = 0.9;
    EXPECT_EQ(shadowCanvasMargin(true, {s}), 3); // 3.35

    // A layer with unusable numbers takes no room; the others still count.
    ShadowSpec broken = layer(ShadowSpec::Kind::drop);
    broken.blur = std::numeric_limits<double>::infinity();
    // The broken layer comes first, so its infinity must be skipped before the maximum is taken;
    // otherwise it would outweigh the 65 of the layer behind it.
    EXPECT_EQ(shadowCanvasMargin(true, {broken, layer(ShadowSpec::Kind::drop)}), 65);
    broken.blur = std::nan("");
    EXPECT_EQ(shadowCanvasMargin(true, {broken}), 0);
}
