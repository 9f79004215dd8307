// JPEG files from the encoder read back by djpeg (libjpeg-turbo's own reader, an outside
// program): what each option asks for is in the file's frame header, the pixels come back
// within the loss the quality allows, and at the save menu's settings the file decodes to what
// Qt's JPEG writer made of the same picture before.
#include "EncodedImageReaders.h"

#include "platform/JpegEncoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The frame header (SOFn) of a JPEG file: its marker and each component's sampling factors.
struct FrameHeader {
    int marker = 0;
    std::vector<std::pair<int, int>> sampling; // (horizontal, vertical) per component
    int width = 0, height = 0;
};

std::optional<FrameHeader> frameHeader(const QByteArray &jpeg) {
    const auto *b = reinterpret_cast<const std::uint8_t *>(jpeg.constData());
    const qsizetype n = jpeg.size();
    qsizetype i = 2;
    while (i + 4 <= n && b[i] == 0xff) {
        const int marker = b[i + 1];
        const int length = (b[i + 2] << 8) | b[i + 3];
        if (marker >= 0xc0 && marker <= 0xc2 && i + 2 + length <= n) {
            FrameHeader h;
            h.marker = marker;
            h.height = (b[i + 5] << 8) | b[i + 6];
            h.width = (b[i + 7] << 8) | b[i + 8];
            for (int c = 0; c < b[i + 9]; ++c) {
                const int factors = b[i + 11 + c * 3];
                h.sampling.emplace_back(factors >> 4, factors & 0x0f);
            }
            return h;
        }
        i += 2 + length;
    }
    return std::nullopt;
}

TEST(JpegEncoder, EveryOptionIsInTheFileAndDjpegReadsThePictureBackWithinItsLoss) {
    const QImage source = test::encoderPicture(333, 217); // odd sizes: partial blocks
    using C = JpegEncoder::Chroma;
    struct Case {
        JpegEncoder::Options options;
        std::pair<int, int> lumaSampling;
        double minPsnr;
    };
    const Case cases[] = {
        {{90, C::quarter, false}, {2, 2}, 38},
        {{90, C::half, true}, {2, 1}, 39},
        {{95, C::full, false}, {1, 1}, 44},
        {{60, C::quarter, true}, {2, 2}, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.options.quality) + " " +
                     std::to_string(int(c.options.chroma)) +
                     (c.options.progressive ? " progressive" : " baseline"));
        std::string error;
        const auto bytes = JpegEncoder::encode(source, c.options, &error);
        ASSERT_TRUE(bytes) << error;
        const auto header = frameHeader(*bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->marker, c.options.progressive ? 0xc2 : 0xc0);
        EXPECT_EQ(QSize(header->width, header->height), source.size());
        ASSERT_EQ(header->sampling.size(), 3u);
        EXPECT_EQ(header->sampling[0], c.lumaSampling);
        EXPECT_EQ(header->sampling[1], std::make_pair(1, 1));
        EXPECT_EQ(header->sampling[2], std::make_pair(1, 1));
        const QImage decoded = test::djpeg(*bytes);
        ASSERT_FALSE(decoded.isNull()) << "djpeg did not read the file (is it installed?)";
        ASSERT_EQ(decoded.size(), source.size());
        EXPECT_GT(test::psnr(decoded, source), c.minPsnr);
    }
}

TEST(JpegEncoder, TransparentPartsComeOutOverWhiteInEveryPixelLayout) {
    // Columns: opaque red, half-transparent red, fully transparent, opaque blue; over white
    // they show red, pink, white and blue.
    const QColor columns[] = {QColor(255, 0, 0), QColor(255, 0, 0, 128), QColor(0, 0, 0, 0),
                              QColor(0, 0, 255)};
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_ARGB32,
                                      QImage::Format_RGBA8888,
                                      QImage::Format_RGBA8888_Premultiplied,
                                      QImage::Format_RGB32,
                                      QImage::Format_RGB888,
                                      QImage::Format_Indexed8};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        QImage image(64, 16, QImage::Format_ARGB32);
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 16; ++y)
                image.setPixelColor(x, y, columns[x / 16]);
        image = image.convertToFormat(format);
        const auto bytes = JpegEncoder::encode(image, {100, JpegEncoder::Chroma::full, false});
        ASSERT_TRUE(bytes);
        const QImage decoded = test::djpeg(*bytes);
        ASSERT_EQ(decoded.size(), image.size());
        for (int band = 0; band < 4; ++band) {
            // What the layout holds of the colour, over white.
            const QColor held = image.pixelColor(band * 16 + 8, 8);
            auto over = [&](int c) { return (c * held.alpha() + 127) / 255 + 255 - held.alpha(); };
            const QColor got = decoded.pixelColor(band * 16 + 8, 8);
            EXPECT_NEAR(got.red(), over(held.red()), 2) << band;
            EXPECT_NEAR(got.green(), over(held.green()), 2) << band;
            EXPECT_NEAR(got.blue(), over(held.blue()), 2) << band;
        }
        if (image.pixelColor(24, 8).alpha() == 128) { // Qt's palettes keep no half alpha
            EXPECT_NEAR(decoded.pixelColor(24, 8).green(), 127, 2) << "pink";
            EXPECT_EQ(decoded.pixelColor(40, 8), QColor(Qt::white));
        }
    }
}

TEST(JpegEncoder, TheSaveMenusSettingsDecodeToWhatQtsWriterMadeOfTheSamePicture) {
    // The save menu's JPEG was Qt's writer at quality 90 over the picture put on white; the
    // same library at the same settings reads back pixel for pixel the same.
    QImage source = test::encoderPicture(643, 360); // a row not a whole number of 4 pixels
    {
        QPainter p(&source);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(0, 0, 100, 60, QColor(0, 128, 0, 100)); // a translucent corner
        p.fillRect(0, 300, 643, 60, Qt::transparent);
    }
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, source);
    QByteArray qt;
    QBuffer buffer(&qt);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    ASSERT_TRUE(writer.write(flat));
    const auto ours = JpegEncoder::encode(source, {90, JpegEncoder::Chroma::quarter, false});
    ASSERT_TRUE(ours);
    EXPECT_EQ(frameHeader(*ours)->sampling, frameHeader(qt)->sampling);
    const QImage a = test::djpeg(*ours), b = test::djpeg(qt);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b);
    EXPECT_NEAR(double(ours->size()), double(qt.size()), double(qt.size()) * 0.01);
}

TEST(JpegEncoder, WritesTheDensityAndRefusesWhatNoJpegCanHold) {
    QImage image = test::encoderPicture(40, 30);
    image.setDotsPerMeterX(5669); // 144 dots per inch
    image.setDotsPerMeterY(2835); // 72
    const auto bytes = JpegEncoder::encode(image, {});
    ASSERT_TRUE(bytes);
    // JFIF APP0: "JFIF\0", version, units, x density, y density.
    const qsizetype jfif = bytes->indexOf(QByteArray("JFIF\0", 5));
    ASSERT_GT(jfif, 0);
    const auto *d = reinterpret_cast<const std::uint8_t *>(bytes->constData() + jfif + 7);
    EXPECT_EQ(d[0], 1) << "dots per inch";
    EXPECT_EQ((d[1] << 8) | d[2], 144);
    EXPECT_EQ((d[3] << 8) | d[4], 72);

    std::string error;
    EXPECT_FALSE(JpegEncoder::encode(QImage(), {}, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(JpegEncoder::encode(QImage(65501, 1, QImage::Format_RGB32), {}, &error));
    EXPECT_NE(error.find("65500"), std::string::npos) << error;
    const auto one = JpegEncoder::encode(QImage(1, 1, QImage::Format_RGB32), {});
    ASSERT_TRUE(one);
    EXPECT_EQ(test::djpeg(*one).size(), QSize(1, 1));
}

} // namespace
