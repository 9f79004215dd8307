#include "canvas/card/CardImages.h"
#include "canvas/painters/HalftoneStylize.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "imaging/ClipColorGrade.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pictavo {
namespace {

CanvasDocument docOf(QImage img, QSizeF points) {
    return CanvasDocument(CapturedImage(std::move(img), points));
}

QImage horizontalRamp(int W, int H) {
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int v = 200 - x * 100 / (W - 1);
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

TEST(CardImages, BaseImageFillsBeyondTheCaptureFromThePlane) {
    // A 2x capture darkening to the right; the balanced rectangle reaches 20 points beyond the
    // left edge, so the base's leftmost 40 pixel columns come from the plane.
    CanvasDocument doc = docOf(horizontalRamp(400, 200), QSizeF(200, 100));
    CanvasViewState view;
    CardImages images;
    images.balancedPlane = ContentDetect::BGPlane{200, -100, 0, 200, -100, 0, 200, -100, 0};
    doc.framing.bgAutoBalance = true;
    doc.cachedBalancedRect = QRectF(-20, 0, 220, 100);
    const QImage base = images.effectiveImageBase(doc, view);
    ASSERT_EQ(base.size(), QSize(440, 200));
    // Continuous with the capture's edge: the plane at u = -40/399 is about 210.
    EXPECT_NEAR(qRed(base.pixel(0, 100)), 210, 1);
    EXPECT_NEAR(qRed(base.pixel(39, 100)), 200, 1);
    EXPECT_EQ(qRed(base.pixel(40, 100)), 200);
    EXPECT_EQ(qRed(base.pixel(439, 100)), 100);
    // Without a plane, the flat background colour; the cache is per content rectangle.
    images.dropBalance();
    images.balancedPlane.reset();
    images.balancedBG = std::array<int, 3>{10, 20, 30};
    const QImage flat = images.effectiveImageBase(doc, view);
    EXPECT_EQ(flat.pixel(5, 5), qRgb(10, 20, 30));
    images.effectiveImageBase(doc, view);
    EXPECT_EQ(images.baseBuilds(), 2);
    // Balance off: the capture itself.
    doc.framing.bgAutoBalance = false;
    EXPECT_EQ(images.effectiveImageBase(doc, view).cacheKey(), doc.image().cgImage.cacheKey());
}

TEST(CardImages, ColourGradeIsCachedAndDroppedForTheIdentity) {
    QImage red(20, 20, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(200, 40, 40));
    CanvasDocument doc = docOf(red, QSizeF(20, 20));
    CanvasViewState view;
    CardImages images;
    doc.framing.imageColor.saturation = 0;
    const QImage grey = images.effectiveImage(doc, view);
    EXPECT_EQ(qRed(grey.pixel(3, 3)), qGreen(grey.pixel(3, 3)));
    EXPECT_EQ(images.effectiveImage(doc, view).cacheKey(), grey.cacheKey());
    doc.framing.imageColor = ColorAdjustment{};
    EXPECT_EQ(images.effectiveImage(doc, view).pixel(3, 3), qRgb(200, 40, 40));
}

// A slider moving the adjustment from one value to another, on the same content, gets the new
// value's picture, with and without the halftone screen over it; going back finds the first.
TEST(CardImages, EachAdjustmentGetsItsOwnPicture) {
    QImage red(20, 20, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(200, 40, 40));
    CanvasDocument doc = docOf(red, QSizeF(20, 20));
    CanvasViewState view;
    for (const bool halftone : {false, true}) {
        CardImages images;
        doc.framing.bgHalftone.on = halftone;
        doc.framing.imageColor = ColorAdjustment{};
        doc.framing.imageColor.brightness = -0.5;
        const QImage dark = images.effectiveImage(doc, view);
        doc.framing.imageColor.brightness = 0.5;
        const QImage light = images.effectiveImage(doc, view);
        EXPECT_NE(light, dark) << "halftone " << halftone;
        doc.framing.imageColor = ColorAdjustment{};
        const QImage plain = images.effectiveImage(doc, view);
        EXPECT_NE(plain, light) << "halftone " << halftone;
        doc.framing.imageColor.brightness = -0.5;
        EXPECT_EQ(images.effectiveImage(doc, view), dark) << "halftone " << halftone;
    }
}

TEST(ClipColorGrade, StagesAndCurveCache) {
    QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(180, 120, 60));
    EXPECT_EQ(ClipColorGrade::apply(img, {}).cacheKey(), img.cacheKey());
    // Temperature +1 maps a 4000 K white to neutral: the picture turns bluer; -1 warmer.
    const QRgb cool = ClipColorGrade::apply(img, {0, 1, 1, 1, {}}).pixel(0, 0);
    const QRgb warm = ClipColorGrade::apply(img, {0, 1, 1, -1, {}}).pixel(0, 0);
    EXPECT_GT(qBlue(cool) - qRed(cool), qBlue(warm) - qRed(warm));
    // An inverting curve runs before the colour controls.
    const QRgb inv = ClipColorGrade::apply(img, {0, 1, 1, 0, {{0, 1}, {1, 0}}}).pixel(0, 0);
    EXPECT_EQ(qRed(inv), 75);
    EXPECT_EQ(qBlue(inv), 195);
    const int before = ClipColorGrade::curveTablesBuilt();
    ClipColorGrade::apply(img, {0, 1, 1, 0, {{0, 1}, {1, 0}}});
    EXPECT_EQ(ClipColorGrade::curveTablesBuilt(), before) << "an equal curve is served cached";
    for (int i = 0; i < 40; ++i)
        ClipColorGrade::apply(img, {0, 1, 1, 0, {{0, 0}, {0.5, i / 80.0}, {1, 1}}});
    EXPECT_EQ(ClipColorGrade::curveTablesBuilt(), before + 40);
}

TEST(CardImages, BackdropCacheKeepsAFewVariants) {
    CanvasDocument doc = docOf(horizontalRamp(64, 32), QSizeF(64, 32));
    CardImages images;
    doc.framing.bgWallpaper = -1;
    for (int blur = 1; blur <= 9; ++blur) {
        doc.framing.bgBlur = blur;
        ASSERT_TRUE(images.backgroundImage(doc, {}));
    }
    EXPECT_EQ(images.backdropCount(), CardImages::backdropCacheLimit);
    EXPECT_EQ(images.backdropRenders(), 9);
    doc.framing.bgBlur = 9.7; // same key as 9: served from the cache
    images.backgroundImage(doc, {});
    EXPECT_EQ(images.backdropRenders(), 9);
    doc.framing.bgBlur = 1; // evicted long ago: rendered again
    images.backgroundImage(doc, {});
    EXPECT_EQ(images.backdropRenders(), 10);
    // Blur 0.4 leaves the picture sharp; a missing source gives nothing.
    doc.framing.bgBlur = 0.4;
    EXPECT_EQ(images.backgroundImage(doc, {})->pixel(0, 0), doc.image().cgImage.pixel(0, 0));
    doc.framing.bgWallpaper = 3;
    EXPECT_FALSE(images.backgroundImage(doc, {}));
}

TEST(CardImages, MatteContinuesTheBackground) {
    QImage white(1000, 600, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    QPainter(&white).fillRect(QRect(100, 100, 800, 400), Qt::black);
    CanvasDocument doc = docOf(white, QSizeF(500, 300));
    CanvasViewState view;
    CardImages images;
    doc.framing.bgInset = 20;
    const auto matte = images.insetMatteImage(doc, view);
    ASSERT_TRUE(matte);
    EXPECT_EQ(matte->size(), QSize(1080, 680));
    EXPECT_EQ(matte->pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(matte->pixelColor(1075, 340), QColor(Qt::white));
    EXPECT_EQ(qAlpha(matte->pixel(540, 340)), 0);

    CanvasDocument ramp = docOf(horizontalRamp(300, 200), QSizeF(300, 200));
    ramp.framing.bgInset = 30;
    CardImages rampImages;
    const auto strips = rampImages.edgeStrips(ramp);
    ASSERT_TRUE(strips);
    const auto m = rampImages.insetMatteImage(ramp, view);
    ASSERT_TRUE(m);
    EXPECT_GT(qRed(m->pixel(0, 100)), 200);   // lighter beyond the left edge
    EXPECT_LT(qRed(m->pixel(359, 100)), 100); // darker beyond the right
}

TEST(CardImages, StripBandDepthAndMedian) {
    EXPECT_DOUBLE_EQ(edgeMedian({10, 200, 30, 40}), 40 / 255.0);
    struct Case {
        int W, H, k;
    };
    for (const Case c : {Case{300, 200, 2}, Case{800, 600, 3}, Case{2000, 1500, 6}}) {
        // A dark band k pixels deep along the left edge: the left strip averages it exactly
        // when the band depth is k.
        QImage img(c.W, c.H, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter(&img).fillRect(QRect(0, 0, c.k, c.H), Qt::black);
        CanvasDocument doc = docOf(img, QSizeF(c.W, c.H));
        CardImages images;
        const auto s = images.edgeStrips(doc);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->left[10][0], 0) << c.W;
        EXPECT_EQ(s->top[c.W / 2][0], 255);
        EXPECT_EQ(s->top[std::size_t(c.k)][0], 255);
    }
}

TEST(CardImages, DebugDumpStaysInItsFolderAndReportsFailures) {
    QTemporaryDir root, elsewhere;
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::red);
    CanvasDocument doc = docOf(img, QSizeF(10, 10));
    CanvasViewState view;
    CardImages images;
    EXPECT_TRUE(images.debugHalftoneDump(doc, view, root.path(), root.filePath("s.png"), 3));
    EXPECT_TRUE(QFile::exists(root.filePath("s.png")));
    EXPECT_FALSE(images.debugHalftoneDump(doc, view, root.path(), elsewhere.filePath("x.png"), 0));
    EXPECT_FALSE(
        images.debugHalftoneDump(doc, view, root.path(), root.filePath("../escape.png"), 0));
    EXPECT_FALSE(
        images.debugHalftoneDump(doc, view, root.path(), root.filePath("missing/x.png"), 0));
    QDir(root.path()).mkdir("ro");
    QFile::setPermissions(root.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(
            images.debugHalftoneDump(doc, view, root.path(), root.filePath("ro/x.png"), 0));
    }
}

// The card's halftone is the last stage: the graded image screened with the card's settings,
// taking the image's alpha and keeping its colours in the dots, kept per settings and content.
TEST(CardImages, HalftoneIsTheLastStageAndIsKeptPerSettings) {
    QImage shot = horizontalRamp(120, 80);
    {
        QPainter p(&shot);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(0, 0, 10, 10, Qt::transparent); // a transparent corner
    }
    CanvasDocument doc = docOf(shot, QSizeF(120, 80));
    doc.framing.bgHalftone.on = true;
    doc.framing.bgHalftone.dotSize = 6;
    doc.framing.bgHalftone.angle = 30;
    CanvasViewState view;
    CardImages images;
    const QImage base = images.effectiveImageBase(doc, view);
    const QImage first = images.effectiveImage(doc, view);
    const auto expected =
        applyHalftoneFilter(base, HalftoneStylize::settings(doc.framing.bgHalftone), true, true);
    ASSERT_TRUE(expected);
    EXPECT_EQ(first, *expected);
    EXPECT_NE(first, base);
    EXPECT_EQ(qAlpha(first.pixel(3, 3)), 0); // the corner stays transparent
    EXPECT_EQ(images.effectiveImage(doc, view).cacheKey(), first.cacheKey()); // kept
    doc.framing.bgHalftone.angle = 45;
    EXPECT_NE(images.effectiveImage(doc, view).cacheKey(), first.cacheKey());
    EXPECT_NE(CardImages::halftoneKey(doc.framing.bgHalftone, QRectF(0, 0, 120, 80)),
              CardImages::halftoneKey(doc.framing.bgHalftone, QRectF(0, 0, 120, 79)));
    doc.framing.bgHalftone.on = false;
    EXPECT_EQ(images.effectiveImage(doc, view), base);

    // The probe's screened stages: 1 opaque everywhere, 2 taking the base's alpha.
    QTemporaryDir root;
    doc.framing.bgHalftone.on = true;
    ASSERT_TRUE(images.debugHalftoneDump(doc, view, root.path(), root.filePath("1.png"), 1));
    ASSERT_TRUE(images.debugHalftoneDump(doc, view, root.path(), root.filePath("2.png"), 2));
    EXPECT_EQ(qAlpha(QImage(root.filePath("1.png")).pixel(3, 3)), 255);
    EXPECT_EQ(qAlpha(QImage(root.filePath("2.png")).pixel(3, 3)), 0);
}

} // namespace
} // namespace pictavo
