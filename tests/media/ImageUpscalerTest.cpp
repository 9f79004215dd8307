/*
 * Checks the upscaler from two sides. Small flat images pin down the size it returns, the limits
 * of the factor and the inputs it refuses. A drawn picture is then enlarged both by it and by
 * ImageMagick's convert, and the two results are compared by peak signal-to-noise ratio, so small
 * rounding differences pass while a wrong filter or a shifted picture lowers the score.
 */
#include "MattingTestSupport.h"

#include "media/ImageUpscaler.h"

#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;
using namespace pictavo::mattingtest;

namespace {

// A photo-like picture: a gradient, shapes with hard and soft edges, text and noise.
QImage upscalerPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same noise on each run, so the scores below don't vary by chance.
    QRandomGenerator noise(3);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(40 + 150 * x / w + int(noise.bounded(13)), 60 + 120 * y / h,
                          200 - 100 * x / w + int(noise.bounded(7)));
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(240, 220, 40));
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(QPointF(w * 0.3, h * 0.4), w * 0.15, h * 0.2);
    p.fillRect(QRect(w / 2, h / 5, w / 4, h / 3), QColor(20, 30, 120));
    p.setPen(Qt::white);
    p.drawText(QRect(10, h - 40, w - 20, 30), Qt::AlignLeft, "Pictavo 123 upscale");
    return image;
}

// Higher means more alike, in decibels over the three colour channels. A mean squared error of
// 65.025 gives 10 * log10(65025 / 65.025) = 30. Different sizes score 0, which fails both
// thresholds used here.
double upscalerPsnr(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 0;
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    // Equal pictures have no error to divide by, so they get a fixed high score.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(ImageUpscaler, TheFactorIsClampedAndSidesRoundHalfAway) {
    struct Case {
        double scale;
        QSize size;
    };
    // 101 x 51 times 1.5 is 151.5 x 76.5, hence 152 x 77. A factor of 10 ends at 808 / 101 = 8,
    // while 0.5 and NaN both end at 1 and keep the size.
    const Case cases[] = {
        {1.5, QSize(152, 77)}, {10, QSize(808, 408)},
        {0.5, QSize(101, 51)}, {std::numeric_limits<double>::quiet_NaN(), QSize(101, 51)},
        {2, QSize(202, 102)},
    };
    QImage image(101, 51, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 90));
    for (const Case &c : cases) {
        const auto big = ImageUpscaler::upscale(image, c.scale, 0.45);
        ASSERT_TRUE(big) << c.scale;
        EXPECT_EQ(big->size(), c.size) << c.scale;
        // A flat colour stays flat, sharpened or not.
        EXPECT_EQ(big->pixel(big->width() / 2, big->height() / 2) & 0xffffff, 0x0ac85au) << c.scale;
    }
    // A null image and bytes that are no picture give an empty result.
    EXPECT_FALSE(ImageUpscaler::upscale(QImage(), 2, 0));
    EXPECT_FALSE(ImageUpscaler::upscale(QByteArray("nope"), 2, 0));
}

TEST(ImageUpscaler, LanczosAndUnsharpMatchImageMagick) {
    if (QStandardPaths::findExecutable("convert").isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const fs::path folder = test::tempHome() / "upscale";
    fs::create_directories(folder);
    const QImage picture = upscalerPicture(240, 160);
    const QString in = QString::fromStdString((folder / "in.png").string());
    // PNG is lossless, so convert starts from the same pixels as the upscaler.
    ASSERT_TRUE(picture.save(in));
    struct Case {
        double sharpen;
        QStringList options;
        double minPsnr;
    };
    const Case cases[] = {
        {0, {"-filter", "Lanczos", "-resize", "150%"}, 35},
        {0.45, {"-filter", "Lanczos", "-resize", "150%", "-unsharp", "0x2.2+0.45+0"}, 30},
    };
    for (const Case &c : cases) {
        const QString out = QString::fromStdString((folder / "magick.png").string());
        QProcess convert;
        convert.start("convert", QStringList{in} + c.options + QStringList{out});
        ASSERT_TRUE(convert.waitForFinished(60000));
        ASSERT_EQ(convert.exitCode(), 0);
        // Loaded at once, because the next case writes over the same file.
        const QImage theirs(out);
        const auto ours = ImageUpscaler::upscale(picture, 1.5, c.sharpen);
        ASSERT_TRUE(ours);
        ASSERT_EQ(ours->size(), QSize(360, 240));
        ASSERT_EQ(theirs.size(), QSize(360, 240));
        EXPECT_GE(upscalerPsnr(*ours, theirs), c.minPsnr) << c.sharpen;
    }
}
