/*
 * Supplies the pictures, measurements and reference results that the imaging tests compare with.
 * Test images are computed rather than loaded, so a given size gives the same pixels on each run.
 * Pixel access and error measurement first convert to straight ARGB32, which lets images of
 * different formats be compared, and the ImageMagick runner exchanges PNG files in a directory
 * given by tempHome().
 */
#include "ImageTestSupport.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace pictavo::test {

QImage testPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // Takes the top 5 bits of the state, 0 … 31. The unsigned state wraps modulo 2³²,
            // which the language defines, so the sequence is the same everywhere.
            const int noise = int(state >> 27) - 16; // −16 … 15
            // max keeps a one pixel wide image from dividing by 0.
            int r = x * 255 / std::max(1, width - 1);
            int g = y * 255 / std::max(1, height - 1);
            int b = ((x / 9 + y / 7) % 2) ? 200 : 40;
            const int dx = x - width / 2, dy = y - height / 3;
            if (dx * dx + dy * dy < (width * width) / 36) {
                r = 250;
                g = 30;
            }
            if (x > width * 2 / 3 && y > height / 2)
                b = 255 - b;
            image.setPixel(x, y,
                           qRgb(std::clamp(r + noise, 0, 255), std::clamp(g + noise, 0, 255),
                                std::clamp(b - noise, 0, 255)));
        }
    }
    return image;
}

QImage solid(QSize size, QColor colour, QImage::Format format) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

double rmse(const QImage &a, const QImage &b, bool withAlpha) {
    EXPECT_EQ(a.size(), b.size());
    // EXPECT_EQ does not end the function, so unequal sizes leave here before the rows are read
    // side by side. The huge value fails the callers' bounds, and the null check also keeps n from
    // being 0 in the division.
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    long long n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d[4] = {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                              qBlue(p[col]) - qBlue(q[col]), qAlpha(p[col]) - qAlpha(q[col])};
            for (int k = 0; k < (withAlpha ? 4 : 3); ++k) {
                sum += d[k] * d[k];
                ++n;
            }
        }
    }
    return std::sqrt(sum / double(n));
}

QColor pixel(const QImage &image, int x, int y) {
    return QColor::fromRgba(image.convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

std::optional<QImage> imageMagick(const QImage &input, const QStringList &arguments) {
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty())
        return std::nullopt;
    static int counter = 0;
    const QDir dir(QString::fromStdString(tempHome().string()));
    const QString in = dir.filePath(QString("im-in-%1.png").arg(counter));
    // The counter moves on only here, so both names of one run share a number and later runs in
    // the process do not overwrite them.
    const QString out = dir.filePath(QString("im-out-%1.png").arg(counter++));
    EXPECT_TRUE(input.save(in));
    QProcess process;
    // 16 bits per channel out, so that ImageMagick's own rounding to 8 bits does not count.
    process.start(convert,
                  QStringList{in} + arguments + QStringList{"-depth", "16", "PNG64:" + out});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QImage result(out);
    EXPECT_FALSE(result.isNull());
    return result;
}

} // namespace pictavo::test
