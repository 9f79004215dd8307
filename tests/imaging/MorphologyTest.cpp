/*
 * Checks the disc-shaped maximum and minimum filters and the median filter against ImageMagick
 * where it is installed, against small cases that can be counted by hand, and against a slow scan
 * written straight from the disc formula. The results must match exactly, not within a tolerance,
 * because these filters pick existing values and compute no new ones. Random pictures come from
 * generators with fixed seeds, and the comparison with the formula covers both edge modes and
 * several pixel formats.
 */
#include "imaging/Morphology.h"
#include "imaging/MedianFilter.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace pictavo;
using namespace pictavo::test;

TEST(Morphology, MatchesImageMagickDisk) {
    const QImage picture = testPicture(100, 80);
    // ImageMagick 6.9 builds malformed Disk kernels for fractional radii (2.5 gives a 6 × 6
    // kernel with garbage weights, 3.5 an off-centre 8 × 8 one), so it is compared at whole
    // radii; fractional radii are covered by the disc shape test below.
    for (double r : {1.0, 4.0, 7.0}) {
        const QString disk = QString("Disk:%1").arg(r);
        const auto dilated = imageMagick(picture, {"-morphology", "Dilate", disk});
        if (!dilated)
            GTEST_SKIP() << "ImageMagick is not installed";
        EXPECT_EQ(rmse(Morphology::maximum(picture, r), *dilated), 0.0) << r;
        const auto eroded = imageMagick(picture, {"-morphology", "Erode", disk});
        // Erosion needs the extended edge to agree with the reference, as clear pixels beyond the
        // border would win each minimum there. For the maximum they can never win, so the edge
        // mode makes no difference above.
        EXPECT_EQ(rmse(Morphology::minimum(picture, r, EdgeMode::extend), *eroded), 0.0) << r;
    }
}

TEST(Morphology, DilatesAPointIntoTheDisc) {
    struct Case {
        double radius;
        // Radius 1.5 gives ⌊2.25⌋ = 2, which takes in the diagonals: 3 × 3 = 9 points. Radius 0.9
        // gives 0, the point alone.
        int pixels; // points with dx² + dy² ≤ ⌊r²⌋
    };
    for (const Case c : {Case{0.9, 1}, Case{1, 5}, Case{1.5, 9}, Case{3, 29}, Case{40, 5025}}) {
        QImage image(101, 101, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setPixel(50, 50, qRgb(255, 255, 255));
        const QImage grown = Morphology::maximum(image, c.radius);
        int count = 0;
        for (int y = 0; y < 101; ++y)
            for (int x = 0; x < 101; ++x)
                if (qAlpha(grown.pixel(x, y)) == 255) {
                    ++count;
                    const int dx = x - 50, dy = y - 50;
                    EXPECT_LE(dx * dx + dy * dy, int(c.radius * c.radius)) << c.radius;
                }
        // With each counted pixel inside the disc, an equal count proves that the whole disc was
        // filled.
        EXPECT_EQ(count, c.pixels) << c.radius;
    }
}

TEST(Morphology, ErosionEatsInFromAClearBorderOnly) {
    const QImage white = solid({30, 30}, Qt::white);
    const QImage eroded = Morphology::minimum(white, 4);
    // From x = 3 a radius of 4 reaches x = −1, which counts as clear; from x = 4 it stops at
    // column 0.
    EXPECT_EQ(qAlpha(eroded.pixel(3, 15)), 0);
    EXPECT_EQ(qAlpha(eroded.pixel(4, 15)), 255);
    EXPECT_EQ(Morphology::minimum(white, 4, EdgeMode::extend), white);
    // Closing (max then min) fills a gap narrower than twice the radius.
    QImage gap = white.copy();
    for (int y = 0; y < 30; ++y)
        for (int x = 14; x < 17; ++x)
            gap.setPixel(x, y, qRgb(0, 0, 0));
    // The gap is columns 14 to 16. Growing by 2 from 13 and from 17 meets at 15, so the maximum is
    // already all white, and the extended edge keeps the minimum from eating in at the border.
    const QImage closed =
        Morphology::minimum(Morphology::maximum(gap, 2, EdgeMode::extend), 2, EdgeMode::extend);
    EXPECT_EQ(closed, white);
}

TEST(MedianFilter, MatchesImageMagickAndKeepsPremultipliedValid) {
    const QImage picture = testPicture(90, 70);
    const auto reference = imageMagick(picture, {"-statistic", "Median", "3x3"});
    if (reference) {
        EXPECT_EQ(rmse(MedianFilter::apply(picture), *reference), 0.0);
    }

    // The order in which the arguments of qRgba call random() is not fixed by the language, so the
    // picture may differ between compilers; the check below has to hold for any picture.
    std::mt19937 random(7);
    QImage noisy(50, 50, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            noisy.setPixel(x, y,
                           qPremultiply(qRgba(random() % 256, random() % 256, random() % 256,
                                              random() % 256)));
    for (const QImage &out : {MedianFilter::apply(noisy), Morphology::maximum(noisy, 3),
                              Morphology::minimum(noisy, 3)}) {
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                const QRgb p = out.pixel(x, y);
                // Each colour is at most its alpha in every input pixel, and taking the maximum,
                // minimum or median channel by channel keeps that order. A colour above its alpha
                // would be an invalid premultiplied pixel.
                ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p));
            }
    }
}

TEST(Morphology, HugeOrInvalidRadiiStayBounded) {
    const QImage picture = testPicture(40, 30);
    for (double r : {1e300, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Morphology::maximum(picture, r).size(), picture.size()) << r;
        EXPECT_EQ(Morphology::minimum(picture, r).size(), picture.size()) << r;
    }
}

// The disc filters straight from their formula: every channel of every pixel scanned over all
// offsets with dx² + dy² ≤ ⌊r²⌋. The filters proper sweep half-discs through row bands on several
// threads with growing horizontal runs; they must agree to the bit for both edge modes and
// every working format, on images tall enough to be split into bands.
TEST(Morphology, AgreesWithTheDiscFormulaPixelByPixel) {
    struct Case {
        QSize size;
        double radius;
        EdgeMode edge;
        QImage::Format format;
    };
    const QImage::Format argb = QImage::Format_ARGB32_Premultiplied;
    const Case cases[] = {
        {{61, 400}, 1, EdgeMode::transparent, argb},
        {{61, 400}, 2.9, EdgeMode::extend, QImage::Format_RGBA8888_Premultiplied},
        {{90, 300}, 10, EdgeMode::transparent, QImage::Format_Grayscale8},
        {{90, 300}, 10, EdgeMode::extend, argb},
        {{33, 120}, 23.5, EdgeMode::transparent, argb}, // the disc wider than the image
        {{5, 3}, 4, EdgeMode::extend, argb},
    };
    std::mt19937 random(3);
    for (const Case &c : cases) {
        QImage picture(c.size, argb);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                picture.setPixel(x, y,
                                 qPremultiply(qRgba(random() % 256, random() % 256, random() % 256,
                                                    random() % 256)));
        picture = picture.convertToFormat(c.format);
        const int channels = c.format == QImage::Format_Grayscale8 ? 1 : 4;
        // The cut-off is rounded down first: r = 2.9 gives r2 = 8 and R = 2, so the corner offset
        // (2, 2) with 4 + 4 = 8 still counts.
        const int r2 = int(std::floor(c.radius * c.radius));
        const int R = int(std::floor(std::sqrt(double(r2))));
        for (const bool max : {true, false}) {
            QImage expected(picture.size(), picture.format());
            for (int y = 0; y < c.size.height(); ++y)
                for (int x = 0; x < c.size.width(); ++x)
                    for (int k = 0; k < channels; ++k) {
                        int v = max ? 0 : 255;
                        for (int dy = -R; dy <= R; ++dy)
                            for (int dx = -R; dx <= R; ++dx) {
                                if (dx * dx + dy * dy > r2)
                                    continue;
                                // s stays 0 for a neighbour outside the image, so in transparent
                                // mode it pulls a minimum down to 0 and leaves a maximum alone;
                                // with extend the clamp brings each neighbour inside.
                                int sx = x + dx, sy = y + dy, s = 0;
                                if (c.edge == EdgeMode::extend) {
                                    sx = std::clamp(sx, 0, c.size.width() - 1);
                                    sy = std::clamp(sy, 0, c.size.height() - 1);
                                }
                                if (sx >= 0 && sy >= 0 && sx < c.size.width() &&
                                    sy < c.size.height())
                                    s = picture.constScanLine(sy)[sx * channels + k];
                                v = max ? std::max(v, s) : std::min(v, s);
                            }
                        // Rows are addressed through scanLine because QImage pads them to 4 bytes:
                        // 90 grey pixels take 92.
                        expected.scanLine(y)[x * channels + k] = uchar(v);
                    }
            const QImage actual = max ? Morphology::maximum(picture, c.radius, c.edge)
                                      : Morphology::minimum(picture, c.radius, c.edge);
            EXPECT_EQ(actual, expected) << (max ? "maximum" : "minimum") << " r " << c.radius
                                        << " edge " << int(c.edge) << " format " << c.format;
        }
    }
}
