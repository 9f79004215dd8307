/*
 * Draws through an offscreen layer and reads single pixels of the canvas back to see what arrived
 * there. Each layer is made over an active painter, drawn into through its own painter(), and
 * ended by the inner scope; the canvas is read only after that. The expected colours pin how the
 * outer painter's opacity, composition mode and transform, the layer's bounds and a mask shape the
 * result.
 */
#include "imaging/OffscreenLayer.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Two overlapping opaque squares: (10,10)–(50,50) and (30,30)–(70,70).
void drawTwoSquares(QPainter &p) {
    p.fillRect(QRectF(10, 10, 40, 40), Qt::red);
    p.fillRect(QRectF(30, 30, 40, 40), Qt::red);
}

} // namespace

TEST(OffscreenLayer, GroupOpacityAppliesOnceToTheWholeGroup) {
    QImage direct = solid({80, 80}, Qt::white);
    {
        QPainter p(&direct);
        p.setOpacity(0.5);
        drawTwoSquares(p);
    }
    QImage layered = solid({80, 80}, Qt::white);
    {
        QPainter p(&layered);
        p.setOpacity(0.5);
        // Declared after p, so it is destroyed first, while p is still active on the image.
        OffscreenLayer layer(p, QRectF(0, 0, 80, 80));
        EXPECT_TRUE(layer.isOffscreen());
        drawTwoSquares(layer.painter());
    }
    // Painted directly the overlap is darker; as a group it is one even tint.
    EXPECT_NE(pixel(direct, 40, 40), pixel(direct, 20, 20));
    EXPECT_EQ(pixel(layered, 40, 40), pixel(layered, 20, 20));
    // Red at half opacity over white leaves green at 255 × 0.5, about 127; blending the overlap
    // twice would leave about 64.
    EXPECT_NEAR(pixel(layered, 40, 40).green(), 127, 1);
    EXPECT_EQ(pixel(layered, 5, 5), QColor(Qt::white));
}

TEST(OffscreenLayer, MultiplyLayerAndMaskClip) {
    QImage canvas = solid({60, 20}, QColor(200, 200, 200));
    {
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        OffscreenLayer layer(p, QRectF(0, 0, 60, 20));
        layer.painter().fillRect(QRectF(0, 0, 60, 20), QColor(128, 128, 128));
        // Mask over x 10 … 40: its left half opaque, its right half clear.
        QImage mask(2, 1, QImage::Format_ARGB32_Premultiplied);
        mask.setPixel(0, 0, qRgba(0, 0, 0, 255));
        mask.setPixel(1, 0, qRgba(0, 0, 0, 0));
        // The two mask pixels stretch over 30 columns, 15 each: x 10 to 25 keeps the layer and 25
        // to 40 drops it. The samples at 15 and 35 stay well away from that edge.
        layer.clipToMask(mask, QRectF(10, 0, 30, 20));
    }
    EXPECT_EQ(pixel(canvas, 5, 10), QColor(200, 200, 200));  // outside the mask's rectangle
    EXPECT_NEAR(pixel(canvas, 15, 10).red(), 100, 1);        // multiplied: 200 × 128 / 255
    EXPECT_EQ(pixel(canvas, 35, 10), QColor(200, 200, 200)); // clear half of the mask
    EXPECT_EQ(pixel(canvas, 50, 10), QColor(200, 200, 200));
}

TEST(OffscreenLayer, FollowsTransformAndPixelRatioAndBounds) {
    QImage dense(100, 100, QImage::Format_ARGB32_Premultiplied);
    dense.fill(Qt::white);
    dense.setDevicePixelRatio(2.0); // 50 × 50 logical
    {
        QPainter p(&dense);
        p.translate(10, 0);
        OffscreenLayer layer(p, QRectF(0, 0, 20, 20));
        // In device pixels: x = (0 + 10) × 2 = 20 and each side is 20 × 2 = 40, so columns 20 to
        // 59 and rows 0 to 39.
        EXPECT_EQ(layer.deviceRect(), QRect(20, 0, 40, 40));
        layer.painter().fillRect(QRectF(0, 0, 40, 40), Qt::blue); // bounded to 20 × 20 logical
    }
    EXPECT_EQ(pixel(dense, 19, 5), QColor(Qt::white));
    EXPECT_EQ(pixel(dense, 20, 5), QColor(Qt::blue));
    EXPECT_EQ(pixel(dense, 59, 39), QColor(Qt::blue));
    // Without the bound the fill would reach x = (10 + 40) × 2 = 100 and y = 80, turning this
    // pixel and the one at (30, 40) blue.
    EXPECT_EQ(pixel(dense, 60, 39), QColor(Qt::white));
    EXPECT_EQ(pixel(dense, 30, 40), QColor(Qt::white));

    QImage canvas = solid({20, 20}, Qt::white);
    {
        QPainter p(&canvas);
        // These coordinates are far beyond the range of int and nowhere near the canvas.
        OffscreenLayer offCanvas(p, QRectF(1e17, 1e17, 1e20, 1e20));
        EXPECT_FALSE(offCanvas.isOffscreen());
        offCanvas.painter().fillRect(QRectF(0, 0, 20, 20), Qt::black); // goes nowhere
    }
    EXPECT_EQ(canvas, solid({20, 20}, Qt::white));
}
