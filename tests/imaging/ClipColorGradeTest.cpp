// Colour grading's tone curve comes from the same table the curve editor draws.
#include "imaging/ClipColorGrade.h"
#include "imaging/ColorControls.h"
#include "imaging/CurveLUT.h"
#include "platform/ProcessorAvx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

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

namespace {

// Ramps, colour patches and pixels of every alpha: the fused pass has an opaque path and a
// general one, and both must give what the steps give one after the other.
QImage testCard() {
    QImage img(256, 96, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int a = y < 64 ? 255 : (x * 7 + y * 3) % 256;
            const QColor c = y < 16   ? QColor(x, x, x)
                             : y < 32 ? QColor(x, 255 - x, (x * 3) % 256)
                             : y < 48 ? QColor::fromHsv((x * 3) % 360, 40 + y * 4, 255 - y)
                                      : QColor((x * 5) % 256, (x * 11 + y) % 256, (y * 9) % 256);
            img.setPixel(x, y, qPremultiply(qRgba(c.red(), c.green(), c.blue(), a)));
        }
    return img;
}

// The grade as three passes: the curve, ColorControls, the temperature gains.
QImage stepByStep(const QImage &card, const ClipColorGrade::Params &p) {
    QImage work = card;
    const auto eachPixel = [&](auto &&fn) {
        for (int y = 0; y < work.height(); ++y)
            for (int x = 0; x < work.width(); ++x) {
                const QRgb c = work.pixel(x, y);
                const int a = qAlpha(c);
                if (a == 0)
                    continue;
                double v[3] = {qRed(c) * 255.0 / a, qGreen(c) * 255.0 / a, qBlue(c) * 255.0 / a};
                for (int k = 0; k < 3; ++k)
                    v[k] = std::lround(std::clamp(fn(k, v[k]), 0.0, 255.0) * a / 255);
                work.setPixel(x, y, qRgba(int(v[0]), int(v[1]), int(v[2]), a));
            }
    };
    if (!p.curve.empty()) {
        const std::vector<double> lut = curveLUT(p.curve, 256);
        eachPixel([&](int, double v) {
            const double y = lut[std::size_t(std::clamp(std::lround(v), 0L, 255L))];
            return double(std::lround(std::clamp(y, 0.0, 1.0) * 255));
        });
    }
    work = ColorControls::apply(work, {p.saturation, p.brightness, p.contrast});
    if (p.temperature != 0) {
        const auto gain = ClipColorGrade::temperatureGains(p.temperature);
        eachPixel([&](int k, double v) { return v * gain[std::size_t(k)]; });
    }
    return work;
}

} // namespace

TEST(ClipColorGrade, FusedPassEqualsTheStepsOneAfterAnother) {
    const std::vector<std::vector<double>> curve = {{0, 0.05}, {0.3, 0.45}, {0.7, 0.8}, {1, 0.95}};
    struct Case {
        const char *what;
        ClipColorGrade::Params params;
    };
    const Case cases[] = {
        {"curve", {0, 1, 1, 0, curve}},
        {"brightness", {0.15, 1, 1, 0, {}}},
        {"contrast", {0, 1.6, 1, 0, {}}},
        {"saturation 0", {0, 1, 0, 0, {}}},
        {"saturation", {0, 1, 1.7, 0, {}}},
        {"warm", {0, 1, 1, 1, {}}},
        {"cool", {0, 1, 1, -1, {}}},
        {"everything", {0.05, 1.2, 1.3, 0.5, curve}},
        {"everything, pushed past the ends", {-0.4, 2.5, 3, -0.8, curve}},
        {"everything, far past the ends", {40, -30, 90, 6, {{0, 1}, {1, 0}}}},
    };
    const QImage card = testCard();
    for (const Case &c : cases) {
        const QImage fused = ClipColorGrade::apply(card, c.params);
        const QImage steps = stepByStep(card, c.params);
        ASSERT_EQ(fused.size(), card.size()) << c.what;
        int worst = 0;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x) {
                const QRgb f = fused.pixel(x, y), s = steps.pixel(x, y);
                ASSERT_EQ(qAlpha(f), qAlpha(s)) << c.what;
                worst = std::max({worst, std::abs(qRed(f) - qRed(s)),
                                  std::abs(qGreen(f) - qGreen(s)), std::abs(qBlue(f) - qBlue(s))});
            }
        EXPECT_LE(worst, 1) << c.what;
    }
}

// A frame of many rows is graded in bands on several threads: every band is graded, and a band's
// result does not depend on its neighbours.
TEST(ClipColorGrade, TallFrameGradedInBandsAsOneRowIs) {
    QImage frame(64, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb(x * 4, 255 - x * 4, 128));
    const ClipColorGrade::Params p{0.05, 1.2, 0.6, 0.4, {{0, 0.1}, {1, 0.9}}};
    const QImage whole = ClipColorGrade::apply(frame, p);
    const QImage row = ClipColorGrade::apply(frame.copy(0, 0, 64, 1), p);
    for (int y = 0; y < frame.height(); ++y)
        ASSERT_EQ(std::memcmp(whole.constScanLine(y), row.constScanLine(0), 64 * 4), 0) << y;
}

namespace {

// Turns the AVX passes off for as long as it lives.
struct PlainCodeOnly {
    PlainCodeOnly() { setAvxAllowed(false); }
    ~PlainCodeOnly() { setAvxAllowed(true); }
};

// Every 8-bit level of every channel in some pixel, rows of a width that leaves a part batch and
// a part vector at their ends, and translucent and clear pixels among opaque ones (in the middle
// of a vector's eight and in the row's last few).
QImage mixedCard() {
    QImage img(203, 300, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int i = y * img.width() + x;
            const int a = y % 5 == 4 && (x % 13 == 3 || x > 199) ? (x * 37 + y) % 256 : 255;
            img.setPixel(x, y, qPremultiply(qRgba(i % 256, (i / 7) % 256, (i * 7 + y) % 256, a)));
        }
    return img;
}

} // namespace

// Movie frames take the eight-pixel vector pass; whatever the grade, it gives the very bytes the
// plain code gives, opaque pixels and the others alike.
TEST(ClipColorGrade, VectorPassGivesThePlainPassBytes) {
    if (!processorHasAvx2())
        GTEST_SKIP() << "the processor has no AVX2: only the plain pass runs here";
    const std::vector<std::vector<double>> curve = {{0, 0.05}, {0.3, 0.45}, {0.7, 0.8}, {1, 0.95}};
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        const char *what;
        ClipColorGrade::Params params;
    };
    const Case cases[] = {
        {"neutral: the frame itself", {0, 1, 1, 0, {}}},
        {"curve alone", {0, 1, 1, 0, curve}},
        {"brightness alone", {-0.2, 1, 1, 0, {}}},
        {"contrast alone", {0, 0.4, 1, 0, {}}},
        {"saturation alone", {0, 1, 2.2, 0, {}}},
        {"grey", {0, 1, 0, 0, {}}},
        {"warm alone", {0, 1, 1, 1, {}}},
        {"cool alone", {0, 1, 1, -1, {}}},
        {"the movie grade", {0.05, 1.2, 1.3, 0.5, curve}},
        {"pushed past the ends", {-0.4, 2.5, 3, -0.8, curve}},
        {"far past the ends", {40, -30, 90, 6, {{0, 1}, {1, 0}}}},
        {"contrast beyond a float (infinite, then NaN lanes)", {0.1, huge, 1, 0.2, {}}},
    };
    const QImage card = mixedCard();
    for (const Case &c : cases) {
        const QImage vector = ClipColorGrade::apply(card, c.params);
        QImage plain;
        {
            const PlainCodeOnly only;
            plain = ClipColorGrade::apply(card, c.params);
        }
        ASSERT_EQ(vector.size(), card.size()) << c.what;
        ASSERT_EQ(plain.size(), card.size()) << c.what;
        EXPECT_EQ(vector.cacheKey() == card.cacheKey(), ClipColorGrade::isNeutral(c.params))
            << c.what;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x)
                ASSERT_EQ(vector.pixel(x, y), plain.pixel(x, y))
                    << c.what << " at " << x << ", " << y << " from " << std::hex
                    << card.pixel(x, y);
    }
}
