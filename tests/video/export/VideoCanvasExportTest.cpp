// A rendered frame handed to the movie writers: an opaque image of exactly the asked size.
#include "video/export/VideoCanvasExport.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {
// The number of pixels of `image` that are not `color`.
int pixelsOtherThan(const QImage &image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != color;
    return n;
}
} // namespace

TEST(VideoCanvasExport, PixelBufferIsOpaqueOfTheAskedSizeWithTheImageStretchedOverIt) {
    QImage red(100, 50, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage clear(100, 50, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    QImage half(10, 10, QImage::Format_ARGB32_Premultiplied);
    half.fill(QColor(0, 0, 255, 128));
    const struct {
        QImage image;
        int w, h;
        QRgb color; // every pixel
    } cases[] = {
        {red, 200, 100, qRgb(255, 0, 0)}, // scaled by 2: fills it
        {red, 30, 90, qRgb(255, 0, 0)},   // aspect not kept
        {clear, 64, 48, qRgb(0, 0, 0)},   // transparent comes out black
        {half, 20, 20, qRgb(0, 0, 128)},  // half transparent over black
        {QImage(), 8, 8, qRgb(0, 0, 0)},
    };
    for (const auto &c : cases) {
        const auto out = VideoCanvasExport::pixelBuffer(c.image, c.w, c.h);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->size(), QSize(c.w, c.h));
        EXPECT_EQ(out->format(), QImage::Format_RGB32);
        EXPECT_LE(pixelsOtherThan(*out, c.color), 0) << c.w << "x" << c.h;
    }
    for (const QSize bad : {QSize(0, 10), QSize(10, -1), QSize(16385, 10)})
        EXPECT_FALSE(VideoCanvasExport::pixelBuffer(red, bad.width(), bad.height()).has_value());
}
