#include "document/payload/PngEncode.h"
#include "document/payload/CapturedImage.h"
#include "platform/PngText.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

#include <string_view>

using namespace pictavo;

namespace {

// Premultiplied pixels with every alpha level a row of translucent colour can take, and a
// density of 144 dots per inch.
QImage translucentImage() {
    QImage image(256, 3, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 256; ++x) {
        image.setPixelColor(x, 0, QColor(200, 40, 90, x));
        image.setPixelColor(x, 1, QColor(x, 255 - x, 7, 255));
        image.setPixelColor(x, 2, QColor(0, 0, 0, 0));
    }
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(5669);
    return image;
}

QImage decoded(const QByteArray &png) {
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

} // namespace

// Both uses decode, through an outside reader, to the straight colours of the premultiplied
// input (what Qt's own writer would store), with the density kept.
TEST(PngEncode, KeptAndTransientDecodeToTheSamePixelsAndDensity) {
    const QImage image = translucentImage();
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (const PngEncode::Use use : {PngEncode::Use::kept, PngEncode::Use::transient}) {
        const std::optional<QByteArray> png = PngEncode::encode(image, use);
        ASSERT_TRUE(png);
        const QImage back = decoded(*png).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(back.size(), image.size());
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                ASSERT_EQ(back.pixel(x, y), straight.pixel(x, y)) << x << "," << y;
        EXPECT_EQ(back.dotsPerMeterX(), 5669);
        EXPECT_EQ(back.dotsPerMeterY(), 5669);
        EXPECT_TRUE(PngText::imageDecodes(std::string_view(png->constData(), png->size())));
    }
}

TEST(PngEncode, NullImageGivesNothing) {
    EXPECT_FALSE(PngEncode::encode(QImage()));
}

// A capture's file carries its density as pixels over points (144 dpi for a 2x capture), or the
// image's own when the point size is unusable; JPEG as well as PNG. The capture's pixels are
// left as they were.
TEST(PngEncode, ACapturesFileCarriesItsPixelsPerPoint) {
    struct Case {
        const char *name;
        QSizeF points;
        const char *format;
        int perMeter;
    };
    const Case cases[] = {
        {"1x png", {256, 3}, "png", 2835},
        {"2x png", {128, 1.5}, "png", 5669},
        {"no point size png", {0, 0}, "png", 1234},
        {"2x jpeg", {128, 1.5}, "jpg", 5669},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = translucentImage();
        image.setDotsPerMeterX(1234);
        image.setDotsPerMeterY(1234);
        const CapturedImage capture(image, c.points);
        const std::optional<QByteArray> bytes = capture.data(c.format);
        ASSERT_TRUE(bytes);
        QBuffer buffer;
        buffer.setData(*bytes);
        QImageReader reader(&buffer);
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), image.size());
        EXPECT_EQ(back.dotsPerMeterX(), c.perMeter);
        EXPECT_EQ(back.dotsPerMeterY(), c.perMeter);
        EXPECT_EQ(capture.cgImage.dotsPerMeterX(), 1234);
    }
}
