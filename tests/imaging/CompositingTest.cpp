/*
 * Checks the two-image operators and the mask blends on small solid images whose results can be
 * worked out by hand. The operators take the source first and the destination second, and their
 * results are compared as premultiplied values, mostly to within one level for rounding. Further
 * tests cover geometry: a source smaller than its destination, an overlay cut off by the canvas
 * edge or wholly off it, and a mask that ends before the input does. In these, whatever lies
 * beyond the smaller image counts as clear.
 */
#include "imaging/Compositing.h"
#include "imaging/MaskBlend.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Premultiplied pixel values are given as straight QColors; results are compared straight.
QRgb premul(const QColor &c) {
    // QColor::rgba() gives straight channels, so they are scaled by alpha here: (20, 40, 60, 128)
    // becomes about (10, 20, 30, 128).
    return qPremultiply(c.rgba());
}

} // namespace

TEST(Compositing, PixelFormulas) {
    using Op = std::function<QImage(const QImage &, const QImage &)>;
    struct Case {
        const char *what;
        Op op;
        QColor source, destination;
        // Kept premultiplied because going back to straight colour would magnify rounding at low
        // alpha.
        QRgb expectedPremultiplied;
    };
    const Op in = Compositing::sourceIn, out = Compositing::sourceOut, max = Compositing::maximum,
             screen = Compositing::screen, darker = Compositing::plusDarker;
    // Some rows worked out: source-out over alpha 192 leaves 255 − 192 = 63. Screen of 128 on 128
    // is 128 + 128 − 128 × 128 / 255 ≈ 192. Maximum works on premultiplied values, so red at alpha
    // 100 and blue at alpha 200 give (100, 0, 200, 200). Plus-darker with 178 subtracts 255 − 178
    // = 77 from each channel, and 60 − 77 stops at 0.
    const Case cases[] = {
        {"source-in keeps S scaled by Da", in, QColor(255, 0, 0), QColor(0, 0, 255, 128),
         qRgba(128, 0, 0, 128)},
        {"source-in over clear is clear", in, QColor(255, 0, 0), QColor(0, 0, 0, 0), 0},
        {"source-out keeps S where D is clear", out, QColor(0, 255, 0), QColor(0, 0, 0, 0),
         qRgba(0, 255, 0, 255)},
        {"source-out scales S by 1 − Da", out, QColor(0, 255, 0), QColor(9, 9, 9, 192),
         qRgba(0, 63, 0, 63)},
        {"maximum per channel", max, QColor(200, 10, 90), QColor(20, 100, 90),
         qRgba(200, 100, 90, 255)},
        {"maximum of translucent", max, QColor(255, 0, 0, 100), QColor(0, 0, 255, 200),
         qRgba(100, 0, 200, 200)},
        {"screen", screen, QColor(128, 0, 255), QColor(128, 200, 0), qRgba(192, 200, 255, 255)},
        {"plus-darker white leaves D", darker, QColor(255, 255, 255), QColor(90, 160, 30),
         qRgba(90, 160, 30, 255)},
        {"plus-darker darkens by 1 − S", darker, QColor(178, 178, 178), QColor(128, 200, 60),
         qRgba(51, 123, 0, 255)},
        {"plus-darker with clear S is identity", darker, QColor(0, 0, 0, 0),
         QColor(20, 40, 60, 128), premul(QColor(20, 40, 60, 128))},
    };
    for (const Case &c : cases) {
        const QImage result = c.op(solid({2, 2}, c.source), solid({2, 2}, c.destination));
        // Converting first fixes the layout, so pixel() returns the premultiplied channels that
        // the expected values are written in.
        const QRgb got = result.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(1, 1);
        EXPECT_NEAR(qRed(got), qRed(c.expectedPremultiplied), 1) << c.what;
        EXPECT_NEAR(qGreen(got), qGreen(c.expectedPremultiplied), 1) << c.what;
        EXPECT_NEAR(qBlue(got), qBlue(c.expectedPremultiplied), 1) << c.what;
        EXPECT_NEAR(qAlpha(got), qAlpha(c.expectedPremultiplied), 1) << c.what;
    }
}

TEST(Compositing, SourceSmallerThanDestinationIsClearOutside) {
    // The source sits at the top left and the result has the destination's size. Pixel (0, 0) is
    // covered by both and mixes to magenta; at (3, 3) the maximum with clear leaves the blue.
    const QImage result = Compositing::maximum(solid({2, 2}, Qt::red), solid({4, 4}, Qt::blue));
    ASSERT_EQ(result.size(), QSize(4, 4));
    EXPECT_EQ(pixel(result, 0, 0), QColor(255, 0, 255));
    EXPECT_EQ(pixel(result, 3, 3), QColor(0, 0, 255));
}

TEST(Compositing, DrawPlusDarkerIsTheBrightnessOverlay) {
    // A brightness of −0.3 fills white at level 0.7 (178) with plus-darker: every channel drops
    // by 77.
    QImage canvas = solid({10, 10}, QColor(128, 200, 60));
    // Only the overlay's top-left 2 × 2 pixels land on the canvas. Pixel (7, 7) is just outside
    // them and must keep its colour.
    Compositing::drawPlusDarker(canvas, solid({4, 4}, QColor(178, 178, 178)), QPoint(8, 8));
    EXPECT_EQ(pixel(canvas, 7, 7), QColor(128, 200, 60));
    EXPECT_EQ(pixel(canvas, 9, 9), QColor(51, 123, 0));
    // The last argument scales the source's opacity. Plus-darker subtracts source alpha minus
    // source colour, here about 127.5 − 0, hence the allowance of one level. Pixel (0, 0) still
    // holds 128, because the first overlay did not reach it.
    Compositing::drawPlusDarker(canvas, solid({1, 1}, Qt::black), QPoint(0, 0), 0.5);
    EXPECT_NEAR(pixel(canvas, 0, 0).red(), 128 - 127, 1); // black at half: S = (0, a 0.5)
    const QImage before = canvas;
    Compositing::drawPlusDarker(canvas, solid({3, 3}, Qt::black), QPoint(-50, 1000000));
    EXPECT_EQ(canvas, before); // wholly outside
}

// Both blends read the same mask, so the pixels where green and alpha disagree show which channel
// each one uses.
TEST(MaskBlend, GreenOrAlphaChoosesBetweenInputAndBackground) {
    const QImage input = solid({4, 1}, Qt::red);
    const QImage background = solid({4, 1}, Qt::blue);
    QImage mask(4, 1, QImage::Format_ARGB32_Premultiplied);
    mask.setPixel(0, 0, qRgba(255, 255, 255, 255)); // white: input
    mask.setPixel(1, 0, qRgba(0, 0, 0, 255));       // black: background
    // Green may not exceed alpha in a premultiplied pixel, so half green needs at least half
    // alpha. Either blend then gives red 255 × 128 / 255 = 128.
    mask.setPixel(2, 0, qRgba(0, 128, 0, 128));     // half green, half alpha
    mask.setPixel(3, 0, qRgba(0, 0, 0, 0));         // clear
    const QImage byGreen = MaskBlend::withMask(input, background, mask);
    EXPECT_EQ(pixel(byGreen, 0, 0), QColor(Qt::red));
    EXPECT_EQ(pixel(byGreen, 1, 0), QColor(Qt::blue));
    EXPECT_NEAR(pixel(byGreen, 2, 0).red(), 128, 1);
    EXPECT_EQ(pixel(byGreen, 3, 0), QColor(Qt::blue));
    const QImage byAlpha = MaskBlend::withAlphaMask(input, background, mask);
    // Opaque black has green 0 but alpha 255: the green mask chose the background here, the alpha
    // mask chooses the input.
    EXPECT_EQ(pixel(byAlpha, 1, 0), QColor(Qt::red));
    EXPECT_NEAR(pixel(byAlpha, 2, 0).red(), 128, 1);
    EXPECT_EQ(pixel(byAlpha, 3, 0), QColor(Qt::blue));

    // The halftone's mask-to-alpha: a clear background and the source as alpha mask keep the
    // source's transparency; a grey mask smaller than the input counts as clear outside.
    const QImage keptShape = MaskBlend::withAlphaMask(input, QImage(), solid({2, 1}, Qt::white));
    EXPECT_EQ(pixel(keptShape, 0, 0), QColor(Qt::red));
    // The pixel lies beyond the two-pixel mask, so the background is chosen, and a null background
    // counts as clear.
    EXPECT_EQ(pixel(keptShape, 3, 0).alpha(), 0);
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.fill(255);
    EXPECT_EQ(pixel(MaskBlend::withMask(input, background, grey), 3, 0), QColor(Qt::blue));
    // The grey format has no alpha channel, yet the pixel beyond the mask must still count as
    // clear and not as opaque.
    EXPECT_EQ(pixel(MaskBlend::withAlphaMask(input, background, grey), 3, 0), QColor(Qt::blue));
    EXPECT_EQ(pixel(MaskBlend::withAlphaMask(input, background, grey), 1, 0), QColor(Qt::red));
}
