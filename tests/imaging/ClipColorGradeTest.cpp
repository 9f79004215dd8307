// Colour grading's tone curve comes from the same table the curve editor draws.
#include "imaging/ClipColorGrade.h"
#include "imaging/CurveLUT.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;

namespace {

QImage greyRamp() {
    QImage img(256, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 256; ++x)
        img.setPixel(x, 0, qRgba(x, x, x, 255));
    return img;
}

} // namespace

TEST(ClipColorGrade, CurveFollowsTheCurveTable) {
    struct Case {
        const char *what;
        std::vector<std::vector<double>> curve;
    };
    const Case cases[] = {
        {"lifted midtones", {{0, 0}, {0.5, 0.8}, {1, 1}}},
        {"s-curve", {{0, 0}, {0.25, 0.1}, {0.75, 0.9}, {1, 1}}},
        {"lone point: identity, as the editor draws it", {{0.4, 0.9}}},
        {"raised black, unsorted", {{1, 0.9}, {0, 0.2}}},
    };
    for (const Case &c : cases) {
        const QImage out = ClipColorGrade::apply(greyRamp(), {0, 1, 1, 0, c.curve});
        const std::vector<double> lut = curveLUT(c.curve, 256);
        for (int x = 0; x < 256; ++x) {
            const QRgb p = out.pixel(x, 0);
            const double want = std::clamp(lut[std::size_t(x)], 0.0, 1.0) * 255;
            ASSERT_LE(std::abs(qRed(p) - want), 1.0) << c.what << " at " << x;
            ASSERT_EQ(qRed(p), qGreen(p)) << c.what;
            ASSERT_EQ(qRed(p), qBlue(p)) << c.what;
        }
    }
}
