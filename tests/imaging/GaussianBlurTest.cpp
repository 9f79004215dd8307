#include "imaging/GaussianBlur.h"
#include "imaging/BoxBlur.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Distance between the 16 % and 84 % points of a blurred black-to-white step: 2σ for a
// Gaussian of standard deviation σ.
double stepWidth(const QImage &blurred, int row) {
    double lo = -1, hi = -1;
    for (int x = 1; x < blurred.width(); ++x) {
        const double a = qRed(blurred.pixel(x - 1, row)) / 255.0;
        const double b = qRed(blurred.pixel(x, row)) / 255.0;
        if (lo < 0 && a < 0.1587 && b >= 0.1587)
            lo = x - 1 + (0.1587 - a) / (b - a);
        if (hi < 0 && a < 0.8413 && b >= 0.8413)
            hi = x - 1 + (0.8413 - a) / (b - a);
    }
    return hi - lo;
}

} // namespace

TEST(GaussianBlur, MatchesImageMagickWithExtendedEdges) {
    const QImage picture = testPicture(160, 120);
    struct Case {
        double sigma;
        double tolerance; // RMSE in grey levels
    };
    // Rounding alone gives about 0.3; at σ 1.5 the two sampled kernels differ a little more;
    // σ 20 and 48 take the reduced path.
    for (const Case c :
         {Case{1.5, 0.8}, Case{4, 0.5}, Case{8, 0.5}, Case{20, 0.8}, Case{48, 0.8}}) {
        const auto reference =
            imageMagick(picture, {"-virtual-pixel", "edge", "-blur", QString("0x%1").arg(c.sigma)});
        if (!reference)
            GTEST_SKIP() << "ImageMagick is not installed";
        const QImage ours = GaussianBlur::apply(picture, c.sigma, EdgeMode::extend);
        EXPECT_LE(rmse(ours, *reference), c.tolerance) << "sigma " << c.sigma;
    }
}

TEST(GaussianBlur, RadiusIsTheStandardDeviationOnBothPaths) {
    // σ 24 and 60 go through the reduced path; the step must still widen by 2σ.
    for (double sigma : {3.0, 12.0, 24.0, 60.0}) {
        QImage step(int(sigma * 16), 8, QImage::Format_ARGB32_Premultiplied);
        step.fill(Qt::black);
        for (int y = 0; y < step.height(); ++y)
            for (int x = step.width() / 2; x < step.width(); ++x)
                step.setPixel(x, y, qRgb(255, 255, 255));
        const QImage blurred = GaussianBlur::apply(step, sigma, EdgeMode::extend);
        EXPECT_NEAR(stepWidth(blurred, 4), 2 * sigma, 0.03 * 2 * sigma + 0.3) << sigma;
    }
}

TEST(GaussianBlur, KeepsPremultipliedColourAndFadesAtClearEdges) {
    // An opaque red square on clear ground: blurring premultiplied data never darkens the red
    // fringe towards black (the fault of blurring straight colour against clear pixels).
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 44; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    const QImage blurred = GaussianBlur::apply(image, 4);
    for (int x = 8; x < 32; ++x) {
        const QColor c = pixel(blurred, x, 32);
        if (c.alpha() > 8) {
            EXPECT_GE(c.red(), 240) << x;
            EXPECT_LE(c.green() + c.blue(), 4) << x;
        }
    }

    const QImage white = solid({40, 40}, Qt::white);
    EXPECT_EQ(pixel(GaussianBlur::apply(white, 5, EdgeMode::extend), 0, 0), QColor(Qt::white));
    const QImage faded = GaussianBlur::apply(white, 5, EdgeMode::transparent);
    EXPECT_NEAR(pixel(faded, 0, 20).alpha(), 128 + 10, 12); // half the kernel lies outside
    EXPECT_NEAR(pixel(faded, 0, 0).alpha(), 64 + 12, 14);   // three quarters outside
    EXPECT_EQ(pixel(faded, 20, 20).alpha(), 255);
}

TEST(GaussianBlur, KeepsFormatAndIgnoresTinyOrInvalidRadii) {
    const QImage picture =
        testPicture(30, 20).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (double sigma : {0.0, 0.05, -4.0, std::nan("")})
        EXPECT_EQ(GaussianBlur::apply(picture, sigma), picture) << sigma;
    const QImage blurred = GaussianBlur::apply(picture, 1e300);
    EXPECT_EQ(blurred.size(), picture.size());
    EXPECT_EQ(blurred.format(), QImage::Format_RGBA8888_Premultiplied);
    const QImage grey = GaussianBlur::apply(picture.convertToFormat(QImage::Format_Grayscale8), 2);
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_TRUE(GaussianBlur::apply(QImage(), 3).isNull());
}

// The wide blur reduces by blocks of f; an image whose sides are not whole blocks must blur as
// the same image padded out to whole blocks (clear, or with its edges repeated) and cut back.
TEST(GaussianBlur, WideBlurDoesNotDependOnWhereTheBlocksEnd) {
    QImage picture(203, 117, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t seed = 12345;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int a = int(seed >> 24), v = int((seed >> 8) & 0xff) * a / 255;
            picture.setPixel(x, y, qRgba(v, (v * 3) % (a + 1), a - v / 2, a));
        }
    for (const double sigma : {20.0, 41.0, 70.0}) {
        const int f = std::max(2, int(sigma / 8.0));
        const QSize whole((picture.width() + f - 1) / f * f, (picture.height() + f - 1) / f * f);
        for (const EdgeMode edge : {EdgeMode::transparent, EdgeMode::extend}) {
            SCOPED_TRACE(testing::Message() << "sigma " << sigma << (edge == EdgeMode::extend ? ", extended" : ", clear"));
            QImage padded(whole, picture.format());
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) {
                    const bool inside = x < picture.width() && y < picture.height();
                    padded.setPixel(
                        x, y,
                        inside || edge == EdgeMode::extend
                            ? picture.pixel(std::min(x, picture.width() - 1),
                                            std::min(y, picture.height() - 1))
                            : 0u);
                }
            const QImage expected =
                GaussianBlur::apply(padded, sigma, edge).copy(picture.rect());
            EXPECT_EQ(GaussianBlur::apply(picture, sigma, edge), expected);
        }
    }
}

TEST(BoxBlur, MatchesImageMagickMean) {
    const QImage picture = testPicture(120, 90);
    for (int r : {1, 3, 6}) {
        const QString window = QString("%1x%1").arg(2 * r + 1);
        const auto reference =
            imageMagick(picture, {"-virtual-pixel", "edge", "-statistic", "Mean", window});
        if (!reference)
            GTEST_SKIP() << "ImageMagick is not installed";
        EXPECT_LE(rmse(BoxBlur::apply(picture, r, EdgeMode::extend), *reference), 0.5) << r;
    }
    EXPECT_EQ(BoxBlur::apply(picture, 0.4), picture);
}
