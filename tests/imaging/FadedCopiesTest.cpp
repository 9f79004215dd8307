#include "imaging/FadedCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace pictavo;

namespace {

QImage noise(QSize size, QImage::Format format, unsigned seed) {
    QImage image(size, format);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.bytesPerLine(); ++x)
            row[x] = uchar(random() & 0xff);
    }
    return image;
}

// The maximum byte by byte, one copy at a time, with nothing skipped.
QImage expectedMaximum(QImage into, const QImage &piece, QPoint at,
                       const std::vector<FadedCopy> &copies) {
    const int bpp = into.depth() / 8;
    for (const FadedCopy &c : copies)
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x) {
                const QPoint p = at + c.offset + QPoint(x, y);
                if (!into.rect().contains(p))
                    continue;
                for (int b = 0; b < bpp; ++b) {
                    const unsigned v = piece.constScanLine(y)[bpp * x + b];
                    const unsigned t = v * unsigned(c.alpha);
                    const unsigned faded = c.alpha >= 256 ? v : (t + (t >> 8) + 0x80) >> 8;
                    uchar &d = into.scanLine(p.y())[bpp * p.x() + b];
                    d = uchar(std::max(unsigned(d), faded));
                }
            }
    return into;
}

} // namespace

// Copies cut off on every side, unfaded, faded to nothing and in between, one at the offset of the
// one before with a greater alpha (it adds more and must not be skipped), over enough rows for
// several bands, in both formats.
TEST(FadedCopies, RaiseEveryByteToTheFadedCopiesOnIt) {
    const std::vector<FadedCopy> copies = {
        {{0, 0}, 200},    {{-30, 5}, 256}, {{25, -40}, 77}, {{60, 130}, 255}, {{-5, 150}, 128},
        {{3, 7}, 0},      {{3, 7}, 90},    {{3, 7}, 60},    {{-47, -33}, 33}, {{11, 2}, 256},
    };
    for (const QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(format == QImage::Format_Grayscale8 ? "plane" : "ARGB");
        const QImage into = noise(QSize(90, 170), format, 1);
        const QImage piece = noise(QSize(53, 41), format, 2);
        const QPoint at(17, 12);
        QImage raised = into.copy();
        raiseToFadedCopies(raised, piece, at, copies);
        EXPECT_EQ(raised, expectedMaximum(into, piece, at, copies));
    }
}
