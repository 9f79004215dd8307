/*
 * Checks smart invert from its arithmetic up to finished pictures. The first tests compare the
 * colour conversion, match threshold, falloff and luminance flip with reference numbers; the next
 * ones feed small synthetic backdrops to the mask builder and read single pixels. The rest render
 * whole documents over black and white stripes, where a black annotation has to turn white or stay
 * black depending on what lies below. Several tests also watch the document's smartInvertBaking
 * flag, which makes annotations paint plainly while a backdrop is rendered and has to be off again
 * afterwards.
 */
#include "canvas/painters/SmartInvert.h"

#include "canvas/painters/PaintHelpers.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/TextPainter.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/Annotation.h"

#include "CanvasTestSupport.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using namespace pictavo::SmartInvertPainter;

namespace {

float lin(int byte) {
    return PaintHelpers::srgbToLinearLUT()[std::size_t(byte)];
}

// The bytes are sRGB encoded, while oklab takes linear components, hence the table lookup first.
// Alpha plays no part.
float lightness(QRgb c) {
    return oklab(lin(qRed(c)), lin(qGreen(c)), lin(qBlue(c))).L;
}

// The colour of the family `make(x)` (x = 0 … 255) whose OKLab lightness is nearest `L`.
template <class Make> QRgb withLightness(float L, Make make) {
    // Tries all 256 members; the strict comparison keeps the lower x on a tie. Nearest may still
    // be far off when the family does not reach L, so a caller has to check the distance itself.
    QRgb best = make(0);
    for (int x = 0; x < 256; ++x)
        if (std::abs(lightness(make(x)) - L) < std::abs(lightness(best) - L))
            best = make(x);
    return best;
}

// Vertical stripes of the given colours, `width` pixels each, `height` tall.
QImage stripes(const std::vector<QRgb> &colours, int width, int height) {
    QImage image(width * int(colours.size()), height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (std::size_t i = 0; i < colours.size(); ++i)
        p.fillRect(int(i) * width, 0, width, height, QColor::fromRgb(colours[i]));
    return image;
}

// Mask coverage (alpha) in the middle of stripe i.
int coverage(const QImage &mask, int i, int width) {
    return qAlpha(mask.pixel(i * width + width / 2, mask.height() / 2));
}

// Style 1, the luminance flip, is the default here; tests of another style overwrite invertStyle
// after this call. A minRegion of 0 keeps even small matching regions.
SmartInvert settings(std::int64_t mode, double sensitivity = 50, double minRegion = 0) {
    SmartInvert s;
    s.mode = mode;
    s.sensitivity = sensitivity;
    s.minRegionWidth = minRegion;
    s.invertStyle = 1;
    return s;
}

// A document whose capture is `image` at one point per pixel, without framing.
CanvasDocument documentOver(const QImage &image, std::vector<Annotation> annotations) {
    CanvasDocument doc(CapturedImage{image, QSizeF(image.size()), false});
    doc.framing = test::bareFraming();
    doc.setAnnotations(std::move(annotations));
    return doc;
}

// A failed render is reported with EXPECT because gtest's ASSERT macros return without a value and
// cannot be used in a function that returns an image. The caller then gets a null image.
QImage flattened(const CanvasDocument &doc) {
    const CanvasViewState view;
    const auto image = FlattenedRender::renderFlattenedImage(doc, view, PainterSet::builtIn(), 1);
    EXPECT_TRUE(image);
    return image.value_or(QImage());
}

// Both are fully opaque, so comparing a mask pixel with either one checks its coverage and its
// colour together.
constexpr QRgb kBlack = 0xff000000, kWhite = 0xffffffff;

} // namespace

TEST(SmartInvert, OklabAgreesWithAnIndependentReference) {
    const std::vector<std::array<float, 3>> colours = {
        {0, 0, 0},
        {1, 1, 1},
        {1, 0, 0},
        {0, 1, 0},
        {0, 0, 1},
        {0.5f, 0.5f, 0.5f},
        {0.214f, 0.5f, 0.9f},
        {0.02f, 0.3f, 0.01f},
        {0.9f, 0.8f, 0.05f},
        {0.001f, 0.0005f, 0.002f},
    };
    // The reference runs in a separate interpreter so that it shares no code with oklab(). Without
    // python3 the test is skipped, not failed.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // The published matrices (Ottosson 2020), in double precision, as plain Python.
    QString script = QStringLiteral(R"(
M1 = [[0.4122214708, 0.5363325363, 0.0514459929],
      [0.2119034982, 0.6806995451, 0.1073969566],
      [0.0883024619, 0.2817188376, 0.6299787005]]
M2 = [[0.2104542553, 0.7936177850, -0.0040720468],
      [1.9779984951, -2.4285922050, 0.4505937099],
      [0.0259040371, 0.7827717662, -0.8086757660]]
def cbrt(v):
    return v ** (1.0 / 3.0) if v >= 0 else -((-v) ** (1.0 / 3.0))
for rgb in COLOURS:
    lms = [cbrt(sum(M1[i][k] * rgb[k] for k in range(3))) for i in range(3)]
    print(" ".join("%.9f" % sum(M2[i][k] * lms[k] for k in range(3)) for i in range(3)))
)");
    QString list = QStringLiteral("COLOURS = [");
    for (const auto &c : colours)
        list += QStringLiteral("[%1, %2, %3],")
                    .arg(c[0], 0, 'g', 9)
                    .arg(c[1], 0, 'g', 9)
                    .arg(c[2], 0, 'g', 9);
    // The colour list has to stand before the loop that reads it. Nine significant digits are
    // enough to carry a float over without loss, so both sides compute from the same input.
    script.prepend(list + QStringLiteral("]\n"));
    QProcess run;
    run.start(python, {QStringLiteral("-c"), script});
    ASSERT_TRUE(run.waitForFinished(20000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One printed line per colour, in the same order; the loop below indexes by position, so a
    // short output has to stop the test here.
    ASSERT_EQ(lines.size(), qsizetype(colours.size()));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const QStringList v = lines[qsizetype(i)].split(' ');
        const Lab ours = oklab(colours[i][0], colours[i][1], colours[i][2]);
        EXPECT_NEAR(ours.L, v[0].toDouble(), 1e-5) << i;
        EXPECT_NEAR(ours.a, v[1].toDouble(), 1e-5) << i;
        EXPECT_NEAR(ours.b, v[2].toDouble(), 1e-5) << i;
    }
}

TEST(SmartInvert, ThresholdAndSmoothFalloff) {
    // Sensitivity 100: P = 1, t = 0.172; a colour at distance 0.18 matches at about 0.26.
    EXPECT_NEAR(matchThreshold(100), 0.172, 1e-12);
    // The weight falls from 1 to 0 over a width of 0.012 beyond the threshold, along a smoothstep.
    // Here s = 0.008 / 0.012 = 0.667, s²(3 - 2s) = 0.741, and the weight is 0.259.
    const double s = (0.18 - 0.172) / 0.012;
    EXPECT_NEAR(matchWeight(0.18, 0.172), 1 - s * s * (3 - 2 * s), 1e-12);
    EXPECT_NEAR(matchWeight(0.18, 0.172), 0.26, 0.005);
    struct Case {
        double sensitivity, threshold;
    };
    // The threshold is P^1.4 × 0.17 + 0.002 with P = sensitivity / 100. Zero, negative and NaN
    // input all give the floor of 0.002, and P stops at 3, so 300 and 1000 agree at about 0.79.
    // Sensitivity 50, used by most mask tests below, gives about 0.066.
    for (const Case c :
         {Case{0, 0.002}, Case{-5, 0.002}, Case{std::nan(""), 0.002},
          Case{300, std::pow(3, 1.4) * 0.17 + 0.002}, Case{1000, std::pow(3, 1.4) * 0.17 + 0.002},
          Case{50, std::pow(0.5, 1.4) * 0.17 + 0.002}})
        EXPECT_NEAR(matchThreshold(c.sensitivity), c.threshold, 1e-12) << c.sensitivity;
    EXPECT_EQ(matchWeight(0.1, 0.172), 1.0);
    EXPECT_EQ(matchWeight(0.172, 0.172), 1.0);
    EXPECT_NEAR(matchWeight(0.178, 0.172), 0.5, 1e-12);
    EXPECT_EQ(matchWeight(0.184, 0.172), 0.0);
}

TEST(SmartInvert, LuminanceFlip) {
    struct Case {
        const char *name;
        Color in, out;
    };
    // The flip aims at luminance 1 - Y, with Y weighted 0.2126, 0.7152, 0.0722 on the encoded
    // components. For (0.2, 0.4, 0.6), Y = 0.37192, so the channels scale by 0.62808 / 0.37192 =
    // 1.689 and blue, at 1.013, is clamped to 1. Weak tints lean to the grey 1 - Y: for (0.5, 0.5,
    // 0.6) that grey is 0.49278, scaled blue is 0.58292, and the expected 0.519821 is 70 % of the
    // first plus 30 % of the second. Black has no hue to scale and becomes white.
    const Case cases[] = {
        {"white", Color::rgba(1, 1, 1), Color::rgba(0, 0, 0)},
        {"black", Color::rgba(0, 0, 0), Color::rgba(1, 1, 1)},
        {"mid grey", Color::rgba(0.5, 0.5, 0.5, 0.3), Color::rgba(0.5, 0.5, 0.5, 0.3)},
        {"red is clamped back to red", Color::rgba(1, 0, 0), Color::rgba(1, 0, 0)},
        {"saturated blue keeps its hue", Color::rgba(0.2, 0.4, 0.6),
         Color::rgba(0.2 * 0.62808 / 0.37192, 0.4 * 0.62808 / 0.37192, 1)},
        {"weakly tinted: mostly the mirror grey", Color::rgba(0.5, 0.5, 0.6),
         Color::rgba(0.490676, 0.490676, 0.519821)},
    };
    for (const Case &c : cases) {
        const Color f = smartInvertLuminanceFlip(c.in);
        EXPECT_NEAR(f.red, c.out.red, 2e-5) << c.name;
        EXPECT_NEAR(f.green, c.out.green, 2e-5) << c.name;
        EXPECT_NEAR(f.blue, c.out.blue, 2e-5) << c.name;
        EXPECT_EQ(f.alpha, c.out.alpha) << c.name;
    }
}

TEST(SmartInvert, AlwaysModeMasksEverything) {
    QImage backdrop(64, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            backdrop.setPixel(x, y, qRgb(x * 4, (x * 7 + y * 13) % 256, y * 6));
    // In mode 2 neither the annotation's colour nor the region size may punch holes into the mask.
    // The backdrop varies in all channels, so a mask that still depended on matching would show
    // it.
    for (double minRegion : {0.0, -1.0, 100.0}) {
        const auto mask =
            smartInvertMask(backdrop, Color::rgba(1, 0, 0), settings(2, 50, minRegion), 2, 30);
        ASSERT_TRUE(mask);
        ASSERT_EQ(mask->mask.size(), backdrop.size());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(mask->mask.pixel(x, y), kWhite) << minRegion << " " << x << "," << y;
    }
    // With no backdrop there is no mask, even in the mode that otherwise covers everything.
    EXPECT_FALSE(smartInvertMask(QImage(), Color::rgba(0, 0, 0), settings(2), 1, 10));
}

TEST(SmartInvert, AchromaticColourMatchesOnLightnessAlone) {
    // Grey text over grey, blue and red stripes of its own lightness, and a light grey stripe.
    const QRgb grey = qRgb(128, 128, 128);
    const float L = lightness(grey);
    // The grey's lightness is about 0.60. The blue family runs from about 0.45 to 1 and the red
    // one from 0 to about 0.63, so both can reach it; the two assertions below confirm that the
    // remaining error is far under the match threshold of 0.066.
    const QRgb blue = withLightness(L, [](int x) { return qRgb(x, x, 255); });
    const QRgb red = withLightness(L, [](int x) { return qRgb(x, 0, 0); });
    ASSERT_LT(std::abs(lightness(blue) - L), 0.01);
    ASSERT_LT(std::abs(lightness(red) - L), 0.01);
    const QImage backdrop = stripes({grey, blue, red, qRgb(235, 235, 235)}, 24, 16);

    const auto achromatic = smartInvertMask(
        backdrop, Color::rgba(128 / 255.0, 128 / 255.0, 128 / 255.0), settings(1), 1, 10);
    ASSERT_TRUE(achromatic);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(coverage(achromatic->mask, i, 24), 255) << i;
    // The light stripe is about 0.34 away in lightness, well past the threshold. It must also stay
    // out of the average checked next: counted in, it would lift that from about 0.22 to about
    // 0.37.
    EXPECT_EQ(coverage(achromatic->mask, 3, 24), 0);
    // The mean linear luminance of what matched: about the grey's.
    EXPECT_NEAR(achromatic->avgBgL, lin(128), 0.03);

    // A chromatic colour of the same lightness matches its own hue only.
    const Color redColour = Color::rgba(qRed(red) / 255.0, qGreen(red) / 255.0, qBlue(red) / 255.0);
    const auto chromatic = smartInvertMask(backdrop, redColour, settings(1), 1, 10);
    ASSERT_TRUE(chromatic);
    EXPECT_EQ(coverage(chromatic->mask, 0, 24), 0);
    EXPECT_EQ(coverage(chromatic->mask, 1, 24), 0);
    EXPECT_EQ(coverage(chromatic->mask, 2, 24), 255);
    EXPECT_EQ(coverage(chromatic->mask, 3, 24), 0);
}

TEST(SmartInvert, CleanupDropsSmallRegionsAndStyleThreeTurnsBlackOverLight) {
    // A dark backdrop with one small black speck, one large black block and a light block.
    QImage backdrop(120, 60, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(qRgb(90, 90, 90));
    QPainter p(&backdrop);
    p.fillRect(10, 25, 5, 5, Qt::black);
    p.fillRect(40, 10, 30, 40, Qt::black);
    p.fillRect(85, 10, 30, 40, Qt::white);
    p.end();
    // The speck covers 5 × 5 = 25 pixels, below the limit of 45, and is dropped; the block covers
    // 30 × 40 = 1200 and stays. The surrounding grey 90 is too light to match black, so the two
    // regions are not joined.
    SmartInvert s = settings(1, 50, 100); // region 100: A = 0.05 × 30² = 45 pixels at F 30
    const auto cleaned = smartInvertMask(backdrop, Color::rgba(0, 0, 0), s, 1, 30);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(qAlpha(cleaned->mask.pixel(12, 27)), 0);
    EXPECT_EQ(cleaned->mask.pixel(55, 30), kWhite);
    s.minRegionWidth = 0;
    const auto kept = smartInvertMask(backdrop, Color::rgba(0, 0, 0), s, 1, 30);
    ASSERT_TRUE(kept);
    EXPECT_EQ(qAlpha(kept->mask.pixel(12, 27)), 255);

    // Always mode with style 3: white over dark backdrop, black over light.
    SmartInvert auto3 = settings(2);
    // Everything is covered in mode 2, so style 3 shows in the mask's colour and not in its alpha:
    // an opaque black pixel means painted black, not left out.
    auto3.invertStyle = 3;
    const auto bw = smartInvertMask(backdrop, Color::rgba(0, 0, 0), auto3, 1, 20);
    ASSERT_TRUE(bw);
    EXPECT_EQ(bw->mask.pixel(55, 30), kWhite);
    EXPECT_EQ(bw->mask.pixel(100, 30), kBlack);
}

TEST(SmartInvert, RoleTests) {
    const QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    const CanvasDocument doc = documentOver(image, {});
    struct Case {
        const char *name;
        Tool tool;
        std::int64_t mode, scope, fillKind, strokeKind;
        std::optional<std::int64_t> index;
        bool fill, stroke;
    };
    // A role takes part only if the mode is not 0, an index is given, the scope admits it (0 both,
    // 1 fill, 2 stroke), its paint is solid and the tool has that role. Kinds 1 and 3 are not
    // solid, while 4 and 7 count as solid. The document holds no annotations, so index 3 shows
    // that only the presence of an index matters.
    const Case cases[] = {
        {"shape, both", Tool::rect, 1, 0, 0, 0, 0, true, true},
        {"off", Tool::rect, 0, 0, 0, 0, 0, false, false},
        {"no index", Tool::rect, 2, 0, 0, 0, std::nullopt, false, false},
        {"fill only", Tool::ellipse, 1, 1, 0, 0, 3, true, false},
        {"stroke only", Tool::star, 1, 2, 0, 0, 3, false, true},
        {"gradient fill", Tool::rect, 1, 0, 1, 0, 3, false, true},
        {"image stroke", Tool::rect, 1, 0, 0, 3, 3, true, false},
        {"kind 4 is solid", Tool::heart, 1, 0, 4, 7, 3, true, true},
        {"text: both roles", Tool::text, 1, 0, 0, 0, 3, true, true},
        {"line: no fill role", Tool::arrow, 1, 0, 0, 0, 3, false, true},
        {"object: neither", Tool::object, 1, 0, 0, 0, 3, false, false},
    };
    for (const Case &c : cases) {
        Annotation a(c.tool, {0, 0}, {10, 10}, Color::rgba(0, 0, 0));
        a.smartInvert.mode = c.mode;
        a.smartInvert.scope = c.scope;
        a.fillKind = c.fillKind;
        a.strokeKind = c.strokeKind;
        EXPECT_EQ(smartInvertActive(a, Role::fill, c.index, doc), c.fill) << c.name;
        EXPECT_EQ(smartInvertActive(a, Role::stroke, c.index, doc), c.stroke) << c.name;
        // The baking flag outranks all the other conditions. The document is shared by the rows,
        // so the flag has to be cleared before the next one.
        doc.smartInvertBaking = true;
        EXPECT_FALSE(smartInvertActive(a, Role::fill, c.index, doc)) << c.name;
        EXPECT_FALSE(smartInvertActive(a, Role::stroke, c.index, doc)) << c.name;
        doc.smartInvertBaking = false;
    }
}

TEST(SmartInvert, FilledShapeOverStripes) {
    // A black rectangle across black and white stripes; only its fill is smart-inverted.
    const QImage capture = stripes({kBlack, kWhite, kBlack, kWhite}, 30, 60);
    struct Case {
        const char *name;
        std::int64_t mode, style, scope;
        QRgb overBlack, overWhite;
    };
    // The fill is black. In automatic mode only the part over black matches and flips. Difference
    // paints the distance between fill and backdrop, which for a black fill is the backdrop
    // itself: black over black, white over white. In the last row the scope names the stroke
    // alone, so the fill stays black throughout.
    const Case cases[] = {
        {"automatic, luminance flip", 1, 1, 0, kWhite, kBlack},
        {"always, luminance flip", 2, 1, 0, kWhite, kWhite},
        {"always, fixed colour", 2, 2, 0, 0xffff0000, 0xffff0000},
        {"always, black or white", 2, 3, 0, kWhite, kBlack},
        {"always, difference", 2, 0, 0, kBlack, kWhite},
        {"stroke scope leaves the fill", 2, 1, 2, kBlack, kBlack},
    };
    for (const Case &c : cases) {
        Annotation a(Tool::rect, {10, 10}, {110, 50}, Color::rgba(0, 0, 0));
        a.filled = true;
        a.fillColor = Color::rgba(0, 0, 0);
        a.strokeEnabled = false;
        a.smartInvert = settings(c.mode, 50, -1);
        a.smartInvert.invertStyle = c.style;
        a.smartInvert.scope = c.scope;
        a.smartInvert.fixedColor = Color::rgba(1, 0, 0);
        const CanvasDocument doc = documentOver(capture, {a});
        const QImage out = flattened(doc);
        // x = 75 lies in the third stripe, which is black, and x = 45 in the second, which is
        // white; both are mid-stripe and inside the rectangle.
        EXPECT_EQ(out.pixel(75, 30), c.overBlack) << c.name;
        EXPECT_EQ(out.pixel(45, 30), c.overWhite) << c.name;
        EXPECT_FALSE(doc.smartInvertBaking) << c.name;
    }
}

// The backdrop a smart-invert annotation reads is the pass's picture below, kept until the
// document changes: redrawing an unchanged canvas renders no backdrop again.
TEST(SmartInvert, BackdropIsKeptUntilTheDocumentChanges) {
    const QImage capture = stripes({kBlack, kWhite, kBlack, kWhite}, 30, 60);
    Annotation a(Tool::rect, {10, 10}, {110, 50}, Color::rgba(0, 0, 0));
    a.filled = true;
    a.fillColor = Color::rgba(0, 0, 0);
    a.strokeEnabled = false;
    a.smartInvert = settings(1, 50, -1);
    a.smartInvert.invertStyle = 1;
    CanvasDocument doc = documentOver(capture, {a});
    const CanvasViewState view;
    RenderCaches caches;
    const PainterSet painters = PainterSet::builtIn();
    // The renderer is new on each call, so only `caches` can carry a backdrop over. The document
    // is captured by reference, which lets the last call see the changed annotation.
    const auto draw = [&] {
        QImage out(120, 60, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&out);
        CanvasRenderer r(doc, view, caches, painters);
        CanvasRenderer::Options o;
        o.isExporting = true;
        r.draw(p, o);
        return out;
    };
    EXPECT_EQ(draw().pixel(75, 30), kWhite);
    const std::int64_t first = caches.belowImages.renders();
    EXPECT_GE(first, 1);
    EXPECT_EQ(draw().pixel(75, 30), kWhite);
    EXPECT_EQ(caches.belowImages.renders(), first);
    // One point of extra width is enough: the kept backdrop is tied to the document's state, and
    // setting the annotations again must cause a new render.
    a.end = {111, 50};
    doc.setAnnotations({a});
    draw();
    EXPECT_GT(caches.belowImages.renders(), first);
}

TEST(SmartInvert, ShapeStrokeOverStripes) {
    const QImage capture = stripes({kBlack, kWhite}, 40, 60);
    Annotation a(Tool::rect, {20, 15}, {60, 45}, Color::rgba(0, 0, 0));
    a.strokeEnabled = true;
    a.lineWidth = 8;
    a.smartInvert = settings(1);
    a.smartInvert.invertStyle = 1;
    // The box edges are at x = 20 and x = 60 and the samples lie 4 pixels outside them. A stroke
    // centred on the edge would end at x = 64 and leave that column white, so the black expected
    // there needs a stroke that reaches further out.
    const QImage out = flattened(documentOver(capture, {a}));
    // The left edge's stroke runs over black (flipped to white), the right edge's over white.
    EXPECT_EQ(out.pixel(16, 30), kWhite);
    EXPECT_EQ(out.pixel(64, 30), kBlack);
}

TEST(SmartInvert, TextGlyphsAndRingsOverStripes) {
    const QImage capture = stripes({kBlack, kWhite}, 150, 100);
    // Counts exact matches only, so blended edge pixels are left out. White in the left half or
    // black in the right half cannot come from the capture, which has the opposite colour there.
    const auto count = [](const QImage &image, int x0, int x1, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = x0; x < x1; ++x)
                n += image.pixel(x, y) == colour;
        return n;
    };
    // Black glyphs on black and white halves: they turn white over the black half only.
    Annotation t(Tool::text, {10, 10}, {10, 10}, Color::rgba(0, 0, 0));
    t.text = QStringLiteral("MMMMMM");
    t.fontSize = 60;
    t.smartInvert = settings(1, 50, -1);
    t.smartInvert.invertStyle = 1;
    const QImage glyphs = flattened(documentOver(capture, {t}));
    EXPECT_GT(count(glyphs, 0, 150, kWhite), 400) << "glyphs over black are inverted";
    EXPECT_GT(count(glyphs, 150, 300, kBlack), 400) << "glyphs over white keep their colour";

    // Green glyphs with a black ring: the ring flips to white over black and stays black over
    // white; style 0 (difference) on rings is taken as the luminance flip, else the ring over
    // black would stay black.
    Annotation ringed = t;
    // Green 0.6 is byte 153. It is far from both black and white in OKLab, so the glyphs match
    // neither half, and any white on the left or black on the right belongs to the ring.
    ringed.color = Color::rgba(0, 0.6, 0);
    ringed.outlineWidth = 5;
    ringed.outlineColor = Color::rgba(0, 0, 0);
    ringed.smartInvert.invertStyle = 0;
    const QImage rings = flattened(documentOver(capture, {ringed}));
    EXPECT_GT(count(rings, 0, 150, kWhite), 300) << "ring over black flipped";
    EXPECT_GT(count(rings, 150, 300, kBlack), 300) << "ring over white unchanged";
    EXPECT_GT(count(rings, 0, 150, qRgb(0, 153, 0)), 300) << "glyphs unmatched: green";
    EXPECT_GT(count(rings, 150, 300, qRgb(0, 153, 0)), 300) << "glyphs unmatched: green";
}

TEST(SmartInvert, BakingPaintsPlainly) {
    // A always-inverted black text (white on the white capture) and an automatic black text
    // exactly over it. The backdrop of the upper text shows the lower one plainly (black), so
    // the upper text matches it and turns white; were the lower one inverted inside the
    // backdrop too, the upper text would stay black.
    QImage capture(300, 100, QImage::Format_ARGB32_Premultiplied);
    capture.fill(kWhite);
    Annotation lower(Tool::text, {10, 10}, {10, 10}, Color::rgba(0, 0, 0));
    lower.text = QStringLiteral("■■■■■■");
    lower.fontSize = 40;
    lower.smartInvert = settings(2, 50, -1);
    lower.smartInvert.invertStyle = 1;
    Annotation upper = lower;
    upper.smartInvert.mode = 1;
    const CanvasDocument doc = documentOver(capture, {lower, upper});
    const QImage out = flattened(doc);
    // Had the upper text stayed black, this count would be close to plainDark. The allowance of
    // one twentieth leaves room for blended edges.
    int dark = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            dark += qRed(out.pixel(x, y)) < 100;
    const QImage plain = flattened(documentOver(capture, {[&] {
                                                    Annotation a = lower;
                                                    a.smartInvert.mode = 0;
                                                    return a;
                                                }()}));
    int plainDark = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            plainDark += qRed(plain.pixel(x, y)) < 100;
    // Makes sure the plain text really puts down a good amount of dark pixels; without that, the
    // comparison below would say nothing.
    ASSERT_GT(plainDark, 1000);
    EXPECT_LT(dark, plainDark / 20);
    EXPECT_FALSE(doc.smartInvertBaking);

    // A text drawn while a backdrop renders paints plainly, exactly as with smart invert off.
    const CanvasViewState view;
    RenderCaches caches;
    const PainterSet painters = PainterSet::builtIn();
    CanvasRenderer renderer(doc, view, caches, painters);
    BelowSource &below = renderer.belowForExport();
    QImage a(300, 100, QImage::Format_ARGB32_Premultiplied), b = a;
    a.fill(Qt::transparent);
    b.fill(Qt::transparent);
    // Set by hand to stand in for a backdrop render in progress. The lower text is in mode 2 and
    // is given a backdrop source, so only the flag keeps it from being inverted.
    doc.smartInvertBaking = true;
    {
        QPainter p(&a);
        TextPainter::drawText(p, lower, 1, 0, &doc, nullptr, &below);
    }
    // Cleared before the second drawing, so that mode 0 alone accounts for its plain paint.
    doc.smartInvertBaking = false;
    {
        Annotation off = lower;
        off.smartInvert.mode = 0;
        QPainter p(&b);
        TextPainter::drawText(p, off, 1, 0, &doc, nullptr);
    }
    EXPECT_EQ(a, b);

    // The flag is cleared after a refused render too.
    EXPECT_FALSE(smartInvertBackdrop(&below, doc, lower, 1, QRectF(0, 0, 1e6, 1e6), 1));
    // The refused area is a million points on each side. A flag left on after that early exit
    // would switch smart invert off for everything drawn from this document later.
    EXPECT_FALSE(doc.smartInvertBaking);
}

TEST(SmartInvert, TurnedShapeReadsTheBackdropUnderItsTurnedSelf) {
    // A bar 100 × 20 turned upright sits wholly over the black half; unturned, its box would
    // reach into the white half.
    const QImage capture = stripes({kBlack, kWhite}, 150, 200);
    // The bar's centre is (120, 100), so turned upright it covers x 110 to 130 and y 50 to 150.
    // Unturned it spans x 70 to 170, and its last 20 points lie over white; a mask read from there
    // would leave one end of the bar black.
    Annotation a(Tool::rect, {70, 90}, {170, 110}, Color::rgba(0, 0, 0));
    a.filled = true;
    a.fillColor = Color::rgba(0, 0, 0);
    a.strokeEnabled = false;
    a.rotation = M_PI / 2;
    a.smartInvert = settings(1);
    const QImage out = flattened(documentOver(capture, {a}));
    // The samples run nearly the full length of the bar, since a wrongly placed backdrop would
    // show only near one end.
    for (int y = 55; y <= 145; y += 5)
        EXPECT_EQ(out.pixel(120, y), kWhite) << y;
    // This point is inside the unturned box but outside the turned bar, so it also shows that
    // nothing is painted at the unturned place.
    EXPECT_EQ(out.pixel(140, 100), kBlack) << "beside the bar: the capture";
}
