/*
 * Checks how a colour is chosen to stand out: a companion for a given colour, and black or white
 * for text from the luminance of its box or of what lies behind it. The companion tests are pure
 * arithmetic. The others build one-coloured captures, so that the luminance to be measured is
 * known beforehand. A plain capture can be measured with no renderer, but a framed backdrop has to
 * be drawn, which is why the last two tests pass in the source that a CanvasRenderer provides.
 */
#include "canvas/painters/AutoContrast.h"

#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/Annotation.h"

#include "CanvasTestSupport.h"

#include <QColor>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using namespace pictavo;

namespace {

// All three run from 0 to 1, the hue as a fraction of a full turn; for a grey, Qt reports a hue of
// -1.
struct Hsv {
    double h, s, v;
};
Hsv hsv(const Color &c) {
    float h, s, v, a;
    QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)).getHsvF(&h, &s, &v, &a);
    return {h, s, v};
}

// There is one pixel per point and a single colour, so an expected luminance can be read off the
// argument: grey 20 gives 20 / 255, about 0.078.
CanvasDocument solidCapture(QColor colour, QSizeF points = {200, 100}) {
    QImage pixels(int(points.width()), int(points.height()), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(colour);
    CanvasDocument doc(CapturedImage{pixels, points, false});
    doc.framing = test::bareFraming();
    return doc;
}

} // namespace

TEST(AutoContrast, CompanionColourTable) {
    // Luminance 0.5 divides the colours to be lightened from those to be darkened. The third case
    // sits right on it: 0.299 x 22 + 0.587 x 206 = 127.5, half of 255. It counts as light, so its
    // value falls to 0.3 x 206 / 255, about 0.242.
    struct Case {
        const char *name;
        Color in;
        double s, v;
        double hue; // < 0: not checked
    } cases[] = {
        {"black: light grey", Color::rgba(0, 0, 0), 0, 0.85, -1},
        {"white: dark, barely tinted", Color::rgba(1, 1, 1), 0.05, 0.3, -1},
        {"luminance exactly 0.5 darkens", Color::rgba(22 / 255.0, 206 / 255.0, 0), 1,
         0.3 * 206 / 255.0, -1},
        {"dark red: lighter, half saturated", Color::rgba(0.6, 0, 0), 0.5, 1.0, 0},
        {"very dark blue: fixed 0.85", Color::rgba(0, 0, 0.2), 0.5, 0.85, 2.0 / 3},
        {"yellow: dark, more saturated", Color::rgba(1, 1, 0), 1, 0.3, 1.0 / 6},
        {"light green: floor of 0.12 not reached", Color::rgba(0.5, 1, 0.5), 0.625, 0.3, 1.0 / 3},
    };
    for (const Case &c : cases) {
        const Color out = AutoContrast::autoContrastColor(c.in);
        const Hsv got = hsv(out);
        // The tolerance leaves room for the rounding QColor does when it stores the components.
        EXPECT_NEAR(got.s, c.s, 1e-3) << c.name;
        EXPECT_NEAR(got.v, c.v, 1e-3) << c.name;
        if (c.hue >= 0) {
            EXPECT_NEAR(got.h, c.hue, 1e-3) << c.name;
        }
        EXPECT_EQ(out.alpha, 1) << c.name;
    }
    // The input's transparency is not carried over: the companion is opaque.
    Color translucent = Color::rgba(1, 1, 1, 0.2);
    EXPECT_EQ(AutoContrast::autoContrastColor(translucent).alpha, 1);
    // A component that is not a number must not reach the result, since every comparison of NaN
    // with a threshold is false.
    EXPECT_EQ(AutoContrast::luminance(Color::rgba(NAN, 0, 0)), 0);
    EXPECT_NEAR(AutoContrast::luminance(Color::rgba(1, 0, 0)), 0.299, 1e-12);
}

// The companion colour in 8-bit sRGB, each component rounded half away from zero: colours whose
// hue sits on a sector boundary land exactly on it.
TEST(AutoContrast, CompanionColoursOnSectorBoundariesInEightBits) {
    // Halves matter here: 0.3 x 255 = 76.5 rounds to 77, which is 4D, and 0.5 x 255 = 127.5 rounds
    // to 128, which is 80. The buffer holds the sign, six digits and the terminator, enough for
    // components from 0 to 1.
    const auto hex = [](const Color &c) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02lX%02lX%02lX", std::lround(c.red * 255),
                      std::lround(c.green * 255), std::lround(c.blue * 255));
        return std::string(text);
    };
    // Brightness to the eye decides, not the largest component. Magenta has a luminance of 0.299 +
    // 0.114 = 0.413 and is lightened, while green at 0.587 is darkened.
    struct Case {
        Color in;
        const char *out;
    } cases[] = {
        {Color::rgba(1, 1, 0), "#4D4D00"},     // 0.3, 0.3, 0
        {Color::rgba(0, 1, 0), "#004D00"},     // 0, 0.3, 0
        {Color::rgba(0, 1, 1), "#004D4D"},     // 0, 0.3, 0.3
        {Color::rgba(1, 0, 1), "#FF80FF"},     // 1, 0.5, 1
        {Color::rgba(1, 0, 0), "#FF8080"},     // 1, 0.5, 0.5
        {Color::rgba(0, 0, 0.6), "#8080FF"},   // 0.5, 0.5, 1
        {Color::rgba(0.4, 0.4, 0), "#FFFF80"}, // 1, 1, 0.5
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(AutoContrast::autoContrastColor(c.in)), c.out)
            << c.in.red << "," << c.in.green << "," << c.in.blue;
}

TEST(AutoContrast, TextColourFromItsBoxOrTheBackdrop) {
    CanvasDocument dark = solidCapture(QColor(20, 20, 20));
    CanvasDocument light = solidCapture(QColor(240, 240, 240));
    // The filled cases all lie over the dark capture, so black text at 0.56 shows that the box
    // outweighs the backdrop. A filled text without a fill colour takes its own colour as the box,
    // here 0.1, which asks for white.
    struct Case {
        const char *name;
        bool filled;
        std::optional<Color> fill;
        CanvasDocument *doc;
        QPointF end;
        bool black;
    } cases[] = {
        // 0.299 x 0.55 / 0.299 = 0.55 exactly: not above the threshold.
        {"box at 0.55", true, Color::rgba(0.55, 0.55, 0.55), &dark, {100, 50}, false},
        {"box at 0.56", true, Color::rgba(0.56, 0.56, 0.56), &dark, {100, 50}, true},
        {"box from the text colour", true, std::nullopt, &dark, {100, 50}, false},
        {"over a dark capture", false, std::nullopt, &dark, {100, 50}, false},
        {"over a light capture", false, std::nullopt, &light, {100, 50}, true},
    };
    for (const Case &c : cases) {
        Annotation t(Tool::text, {40, 20}, c.end, Color::rgba(0.1, 0.1, 0.1));
        t.text = "Hello";
        t.filled = c.filled;
        t.fillColor = c.fill;
        const Color got = AutoContrast::autoContrastTextColor(t, *c.doc, nullptr);
        // The answer is either black or white, so one component tells them apart.
        EXPECT_EQ(got.red, c.black ? 0 : 1) << c.name;
    }
    // Too thin to measure: no value, so black.
    EXPECT_FALSE(AutoContrast::bgLuminanceUnder(dark, QRectF(10, 10, 1, 50), nullptr));
    const auto l = AutoContrast::bgLuminanceUnder(dark, QRectF(10, 10, 40, 20), nullptr);
    ASSERT_TRUE(l);
    EXPECT_NEAR(*l, 20 / 255.0, 0.01);
}

TEST(AutoContrast, ProbeSeesFilledShapesBelowOnly) {
    CanvasDocument doc = solidCapture(QColor(20, 20, 20));
    Annotation box(Tool::rect, {0, 0}, {100, 100}, Color::rgba(0, 0, 0));
    box.filled = true;
    box.fillColor = Color::rgba(1, 1, 1);
    // The outline keeps a fill colour but does not use it. Were it counted, its green would give
    // 0.587 instead of the white box's 1.
    Annotation outline = box;
    outline.filled = false;
    outline.fillColor = Color::rgba(0, 1, 0);
    Annotation text(Tool::text, {40, 40}, {60, 50}, Color::rgba(0, 0, 0));
    text.text = "x";
    doc.setAnnotations({box, outline, text});
    // The index is the text's own place in the list, so the search covers the two shapes beneath
    // it.
    EXPECT_NEAR(AutoContrast::effectiveBGLuminance(doc, text, 2, nullptr), 1, 1e-9);
    // Below index 0 there is nothing: the capture under the text counts.
    EXPECT_NEAR(AutoContrast::effectiveBGLuminance(doc, text, 0, nullptr), 20 / 255.0, 0.02);
}

TEST(AutoContrast, FramedBackdropIsDrawnByTheRunningRenderer) {
    // A light capture on a dark background: text beside the capture sits on the background.
    CanvasDocument doc = solidCapture(QColor(240, 240, 240));
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgColor = Color::rgba(0.05, 0.05, 0.05);
    doc.framing.bgPadding = 64;
    // The padding of 64 puts the first rectangle, from x = -50 to -20, wholly on the background
    // left of the capture.
    const QRectF besideCapture(-50, 20, 30, 30), onCapture(20, 20, 30, 30);
    const CanvasViewState view;
    RenderCaches caches;
    const PainterSet painters = PainterSet::builtIn();
    CanvasRenderer renderer(doc, view, caches, painters);
    BelowSource &below = renderer.belowForExport();
    const auto background = AutoContrast::bgLuminanceUnder(doc, besideCapture, &below);
    ASSERT_TRUE(background);
    EXPECT_NEAR(*background, 0.05, 0.02);
    const auto capture = AutoContrast::bgLuminanceUnder(doc, onCapture, &below);
    ASSERT_TRUE(capture);
    EXPECT_NEAR(*capture, 240 / 255.0, 0.02);
    // No renderer to draw the frame: not measured, so the text stays black.
    EXPECT_FALSE(AutoContrast::bgLuminanceUnder(doc, besideCapture, nullptr));
    Annotation text(Tool::text, besideCapture.topLeft(), besideCapture.bottomRight(),
                    Color::rgba(0.5, 0.5, 0.5));
    text.text = "Hi";
    // The same text gets two answers: the measured 0.05 is under the threshold of 0.55 and gives
    // white, while no measurement gives black.
    EXPECT_EQ(AutoContrast::autoContrastTextColor(text, doc, &below).red, 1);
    EXPECT_EQ(AutoContrast::autoContrastTextColor(text, doc, nullptr).red, 0);
}

TEST(AutoContrast, TextsOfOneRenderMeasureOneFramedBackdrop) {
    // A shadowed card on a background: every text measured in one render reads the same
    // backdrop, whose card shadow is built once, and reads what a renderer of its own reads.
    CanvasDocument doc = solidCapture(QColor(240, 240, 240));
    // The default framing replaces the bare one because it brings card shadows; the assertion
    // below makes sure of that, as without them there would be nothing to count.
    doc.framing = CanvasFraming();
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgColor = Color::rgba(0.05, 0.05, 0.05);
    doc.framing.bgPadding = 64;
    ASSERT_FALSE(doc.framing.bgShadowSpecs.empty());
    const CanvasViewState view;
    const PainterSet painters = PainterSet::builtIn();
    RenderCaches caches;
    CanvasRenderer renderer(doc, view, caches, painters);
    BelowSource &below = renderer.belowForExport();
    // The shared caches do not exist until a text is first measured against the frame.
    EXPECT_EQ(renderer.framedBackdropCaches(), nullptr);
    // Of one size, so that all draw the backdrop at one density (shadows are built per density).
    const QRectF rects[] = {{-60, 20, 100, 50}, {50, 20, 100, 50}, {150, 80, 100, 50},
                            {-60, -60, 100, 50}};
    for (const QRectF &r : rects) {
        const auto shared = AutoContrast::bgLuminanceUnder(doc, r, &below);
        // A new renderer with empty caches in each pass can reuse nothing, so it serves as the
        // reference.
        RenderCaches ownCaches;
        CanvasRenderer own(doc, view, ownCaches, painters);
        const auto alone = AutoContrast::bgLuminanceUnder(doc, r, &own.belowForExport());
        ASSERT_TRUE(shared && alone);
        // Exact equality is meant: sharing the backdrop must not change the measurement at all.
        EXPECT_EQ(*shared, *alone) << r.x() << ", " << r.y();
    }
    // Four texts were measured, yet each shadow was built once; building them again for each text
    // would give a higher count.
    ASSERT_NE(renderer.framedBackdropCaches(), nullptr);
    EXPECT_EQ(renderer.framedBackdropCaches()->cardShadows.renders(),
              std::int64_t(doc.framing.bgShadowSpecs.size()));
}
