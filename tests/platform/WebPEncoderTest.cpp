// WebP files from the encoder: lossy ones are byte for byte what libwebp's one-call encoder
// makes of the same straight pixels (the save menu's WebP before), threads or not; dwebp, an
// outside program, reads every file back, lossless ones exactly.
#include "EncodedImageReaders.h"

#include "platform/WebPEncoder.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

using namespace pictavo;

namespace {

// libwebp's own one-call encoding of straight RGBA, as the save menu called it before.
QByteArray oneCall(const QImage &image, std::optional<float> quality) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::uint8_t *out = nullptr;
    const std::size_t size =
        quality ? WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                 int(rgba.bytesPerLine()), *quality, &out)
                : WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                         int(rgba.bytesPerLine()), &out);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    WebPFree(out);
    return bytes;
}

// The picture with a translucent band and a fully transparent corner, premultiplied.
QImage translucent(QImage image) {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, image.width() / 4, image.height() / 4, Qt::transparent);
    p.fillRect(0, image.height() / 2, image.width(), 20, QColor(200, 30, 90, 120));
    return image;
}

TEST(WebPEncoder, LossyFilesEqualTheOneCallEncodersAndDwebpReadsThemBack) {
    const QImage opaque = test::encoderPicture(301, 203);
    struct Case {
        const char *name;
        QImage image;
    };
    const Case cases[] = {
        {"opaque, premultiplied", opaque},
        {"opaque, no alpha", opaque.convertToFormat(QImage::Format_RGB32)},
        {"translucent, premultiplied", translucent(opaque)},
        {"translucent, straight", translucent(opaque).convertToFormat(QImage::Format_ARGB32)},
        {"translucent, RGBA bytes", translucent(opaque).convertToFormat(QImage::Format_RGBA8888)},
        {"opaque, RGB bytes", opaque.convertToFormat(QImage::Format_RGB888)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto bytes = WebPEncoder::encode(c.image, 90.f, &error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_TRUE(*bytes == oneCall(c.image, 90.f)) << "differs from the one-call encoder";
        const QImage decoded = test::dwebp(*bytes);
        ASSERT_EQ(decoded.size(), c.image.size()) << "dwebp did not read the file";
        // Compared as seen over black, so that transparent parts count for what they show.
        const QImage shown = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage source = c.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_GT(test::psnr(shown, source), 33);
        EXPECT_EQ(decoded.pixelColor(2, 2).alpha(),
                  c.image.hasAlphaChannel() && c.image.pixelColor(2, 2).alpha() == 0 ? 0 : 255);
    }
}

TEST(WebPEncoder, LosslessFilesComeBackExactlyWithStraightAlpha) {
    QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixelColor(1, 0, QColor(255, 0, 0, 128));
    image.setPixelColor(2, 0, QColor(10, 200, 30));
    image.setPixelColor(3, 1, QColor(0, 0, 255, 1));
    const auto bytes = WebPEncoder::encode(image, std::nullopt);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->contains("VP8L")) << "lossless";
    const QImage decoded = test::dwebp(*bytes);
    ASSERT_EQ(decoded.size(), image.size());
    EXPECT_EQ(decoded.pixelColor(0, 0).alpha(), 0);
    // Half-transparent pure red reaches the file as full red at half alpha, not premultiplied.
    EXPECT_EQ(decoded.pixelColor(1, 0), QColor(255, 0, 0, 128));
    EXPECT_EQ(decoded.pixelColor(2, 0), QColor(10, 200, 30));
    EXPECT_EQ(decoded.pixelColor(3, 1).alpha(), 1);
    const QImage photo = test::encoderPicture(97, 61);
    const auto whole = WebPEncoder::encode(photo, std::nullopt);
    ASSERT_TRUE(whole);
    EXPECT_EQ(test::dwebp(*whole).convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
}

// What webpinfo says of a file: its whole report.
QString webpinfo(const QByteArray &webp) {
    const auto report = test::runReader("sh", {"-c", "webpinfo {in} > {out}"}, webp);
    return report ? QString::fromUtf8(*report) : QString();
}

TEST(WebPEncoder, OutsideToolsReadAHalfTransparentRedPixelStraight) {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.setPixelColor(0, 0, QColor(255, 0, 0, 128));
    struct Case {
        std::optional<float> quality;
        int tolerance;
        const char *chunks[2];
    };
    const Case cases[] = {{std::nullopt, 0, {"VP8L", nullptr}}, {90.f, 2, {"VP8 ", "ALPH"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quality ? "quality 90" : "lossless");
        const auto bytes = WebPEncoder::encode(pixel, c.quality);
        ASSERT_TRUE(bytes);
        const QImage decoded = test::dwebp(*bytes);
        ASSERT_EQ(decoded.size(), QSize(1, 1));
        const QColor got = decoded.pixelColor(0, 0);
        EXPECT_NEAR(got.red(), 255, c.tolerance);
        EXPECT_NEAR(got.green(), 0, c.tolerance);
        EXPECT_NEAR(got.blue(), 0, c.tolerance);
        EXPECT_EQ(got.alpha(), 128);
        const QString info = webpinfo(*bytes);
        for (const char *chunk : c.chunks) {
            if (chunk) {
                EXPECT_TRUE(info.contains(QString("Chunk %1").arg(chunk))) << info.toStdString();
            }
        }
        if (c.quality) {
            EXPECT_FALSE(info.contains("Chunk VP8L")) << "lossy";
        }
    }
}

TEST(WebPEncoder, BytesEqualCwebpOnTheSamePixelsAndLosslessComesBackExactly) {
    // 640 × 360 with a translucent band and a see-through corner.
    const QImage image = translucent(test::encoderPicture(640, 360));
    const QByteArray pam = test::toPam(image);
    struct Case {
        const char *name;
        std::optional<float> quality;
        QStringList cwebp;
    };
    const Case cases[] = {
        {"quality 90", 90.f, {"-quiet", "-q", "90", "{in}", "-o", "{out}"}},
        // libwebp's one-call lossless encoder runs at its default quality, 70.
        {"lossless", std::nullopt, {"-quiet", "-lossless", "-q", "70", "{in}", "-o", "{out}"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto bytes = WebPEncoder::encode(image, c.quality, &error);
        ASSERT_TRUE(bytes) << error;
        const auto theirs = test::runReader("cwebp", c.cwebp, pam);
        ASSERT_TRUE(theirs) << "cwebp failed";
        EXPECT_TRUE(*bytes == *theirs) << bytes->size() << " bytes, cwebp " << theirs->size();
    }
    // Lossless: ImageMagick counts no pixel that differs from the source.
    const auto lossless = WebPEncoder::encode(image, std::nullopt);
    ASSERT_TRUE(lossless);
    QTemporaryDir dir;
    const QString source = dir.filePath("source.png"), back = dir.filePath("back.png");
    ASSERT_TRUE(image.convertToFormat(QImage::Format_ARGB32).save(source));
    ASSERT_TRUE(test::dwebp(*lossless).save(back));
    QProcess compare;
    compare.start("compare", {"-metric", "AE", source, back, "null:"});
    ASSERT_TRUE(compare.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(compare.readAllStandardError()).trimmed(), "0");
}

TEST(WebPEncoder, RefusesWhatNoWebPCanHold) {
    std::string error;
    EXPECT_FALSE(WebPEncoder::encode(QImage(), 90.f, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(WebPEncoder::encode(QImage(16384, 1, QImage::Format_RGB32), 90.f, &error));
    EXPECT_NE(error.find("16383"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(WebPEncoder::encode(QImage(8, 8, QImage::Format_RGB32), 101.f, &error));
    EXPECT_FALSE(error.empty());
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::red);
    const auto bytes = WebPEncoder::encode(one, 90.f);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(test::dwebp(*bytes).size(), QSize(1, 1));
    EXPECT_FALSE(WebPEncoder::encode(QImage(0, 0, QImage::Format_ARGB32), std::nullopt));
}

} // namespace
