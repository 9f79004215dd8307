// The per-pixel colour filters: colour controls, invert, false colour, colour matrix.
#include "imaging/ColorControls.h"
#include "imaging/ColorInvert.h"
#include "imaging/ColorMatrix.h"
#include "imaging/FalseColor.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Straight colour read back from 8-bit premultiplied storage is exact to 255 / alpha levels.
void expectColour(const QColor &actual, const QColor &expected, const std::string &what) {
    // One step of a stored premultiplied channel is worth 255 / alpha straight levels: 1.275 at
    // alpha 200, 5.1 at alpha 50. The inner max keeps a clear expected colour from dividing by
    // zero, and the outer one leaves opaque colours one level for rounding.
    const double tolerance = std::max(1.0, 255.0 / std::max(1, expected.alpha()));
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
    // Alpha is stored as it is and never divided back, so it gets one level whatever the opacity.
    EXPECT_NEAR(actual.alpha(), expected.alpha(), 1) << what;
}

} // namespace

// Each filter is wrapped in a lambda that takes only the image, so calls with different parameters
// fit one table.
TEST(ColorFilters, PixelFormulas) {
    struct Case {
        std::string what;
        QColor in;
        std::function<QImage(const QImage &)> filter;
        QColor expected;
    };
    // The three numbers are saturation, brightness and contrast, in that order.
    const ColorControls::Params contrast9{1.0, 0.0, 9.0};
    const ColorControls::Params grey{0.0, 0.0, 1.0};
    const ColorControls::Params brighter{1.0, 0.2, 1.0};
    ColorMatrix::Params alphaQuarter;
    // This row computes output alpha from the input's red, green, blue and alpha: 0.25 × 200 = 50.
    // The colour is expected to stay (200, 100, 50), so the matrix must work on straight colour
    // and premultiply again with the new alpha.
    alphaQuarter.a = {0, 0, 0, 0.25};
    ColorMatrix::Params swap;
    // Red takes the input's blue and blue takes its red, while green only gains the bias: (255, 0,
    // 51) gives 51, 0 + 0.5 × 255 ≈ 128, and 255.
    swap.r = {0, 0, 1, 0};
    swap.b = {1, 0, 0, 0};
    swap.bias = {0, 0.5, 0, 0};
    const Case cases[] = {
        // (0.6 − 0.5) × 9 + 0.5 = 1.4 → 1; (115/255 − 0.5) × 9 + 0.5 ≈ 0.059
        {"contrast 9 light", QColor::fromRgbF(0.6, 0.6, 0.6),
         [&](const QImage &i) { return ColorControls::apply(i, contrast9); },
         QColor(255, 255, 255)},
        {"contrast 9 dark", QColor(115, 115, 115),
         [&](const QImage &i) { return ColorControls::apply(i, contrast9); }, QColor(15, 15, 15)},
        {"saturation 0 gives luma", QColor(255, 0, 0),
         [&](const QImage &i) { return ColorControls::apply(i, grey); }, QColor(54, 54, 54)},
        {"brightness on straight colour keeps alpha", QColor(100, 50, 0, 128),
         [&](const QImage &i) { return ColorControls::apply(i, brighter); },
         QColor(151, 101, 51, 128)},
        {"invert", QColor(255, 100, 0, 200), [](const QImage &i) { return ColorInvert::apply(i); },
         QColor(0, 155, 255, 200)},
        {"invert keeps clear clear", QColor(0, 0, 0, 0),
         [](const QImage &i) { return ColorInvert::apply(i); }, QColor(0, 0, 0, 0)},
        {"false colour of black", QColor(0, 0, 0),
         [](const QImage &i) { return FalseColor::apply(i, Qt::red, Qt::blue); },
         QColor(255, 0, 0)},
        {"false colour of white", QColor(255, 255, 255, 128),
         [](const QImage &i) { return FalseColor::apply(i, Qt::red, Qt::blue); },
         QColor(0, 0, 255, 128)},
        {"false colour of mid grey", QColor(128, 128, 128),
         [](const QImage &i) { return FalseColor::apply(i, Qt::black, Qt::white); },
         QColor(128, 128, 128)},
        {"matrix alpha vector", QColor(200, 100, 50, 200),
         [&](const QImage &i) { return ColorMatrix::apply(i, alphaQuarter); },
         QColor(200, 100, 50, 50)},
        {"matrix swap and bias", QColor(255, 0, 51),
         [&](const QImage &i) { return ColorMatrix::apply(i, swap); }, QColor(51, 128, 255)},
    };
    for (const Case &c : cases) {
        // The two formats order their bytes differently on little-endian machines, so a filter
        // that assumed one layout would swap red and blue in the other. The result must also come
        // back in the format it was given.
        for (auto format :
             {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied}) {
            const QImage out = c.filter(solid({3, 2}, c.in, format));
            ASSERT_EQ(out.format(), format) << c.what;
            expectColour(pixel(out, 1, 1), c.expected, c.what);
        }
    }
}

TEST(ColorFilters, GreyInputGivesColourOutput) {
    // An 8-bit grey image cannot hold a red ramp, so the result has to change format here, unlike
    // in the table above. Level 100 lies 100/255 of the way from black to red, which gives red
    // 100.
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(100);
    const QImage out = FalseColor::apply(grey, Qt::black, Qt::red);
    EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    expectColour(pixel(out, 0, 0), QColor(100, 0, 0), "grey to red ramp");
    // A null image must come back null.
    EXPECT_TRUE(ColorInvert::apply(QImage()).isNull());
}
