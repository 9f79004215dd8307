// A movie clip's GPU surface grades its frame as the CPU grade does: each control alone, the
// curve through its cube, temperature both ways and all together, read back from the surface
// and compared channel by channel with ClipColorGrade on a test card of ramps and patches.
#include "video/gpu/GPUPassthroughView.h"

#include "document/Annotation.h"
#include "imaging/ClipColorGrade.h"
#include "video/gpu/GPUGradeBox.h"

#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace pictavo;

namespace {

// Red and green ramps across and down, blue in patches, a grey ramp along the bottom rows.
QImage testCard() {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image.setPixel(
                x, y, y >= 224 ? qRgb(x, x, x) : qRgb(x, y, ((x / 32) * 37 + (y / 32) * 61) % 256));
    return image;
}

// Largest difference of any channel, and the number of pixels differing by more than `limit`.
std::pair<int, int> compare(const QImage &a, const QImage &b, int limit) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0, over = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            worst = std::max(worst, d);
            over += d > limit;
        }
    return {worst, over};
}

Annotation graded(double b, double c, double s, double t, std::vector<std::vector<double>> curve) {
    Annotation a(Tool::rect, {0, 0}, {256, 256}, Color::rgba(0, 0, 0, 1));
    a.clipColorBrightness = b;
    a.clipColorContrast = c;
    a.clipColorSaturation = s;
    a.clipColorTemperature = t;
    a.clipColorCurve = std::move(curve);
    return a;
}

} // namespace

TEST(GPUPassthroughView, GradedSurfaceEqualsTheCpuGrade) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const std::vector<std::vector<double>> curve = {{0, 0.05}, {0.3, 0.45}, {0.7, 0.8}, {1, 0.95}};
    struct Case {
        const char *name;
        Annotation settings;
        int limit = 2;
    };
    const Case cases[] = {
        {"neutral", graded(0, 1, 1, 0, {})},
        {"brightness up", graded(0.2, 1, 1, 0, {})},
        {"brightness down", graded(-0.25, 1, 1, 0, {})},
        {"contrast up", graded(0, 1.6, 1, 0, {})},
        {"contrast down", graded(0, 0.4, 1, 0, {})},
        {"saturation 0", graded(0, 1, 0, 0, {})},
        {"saturation up", graded(0, 1, 1.8, 0, {})},
        {"warm", graded(0, 1, 1, 1, {})},
        {"cool", graded(0, 1, 1, -1, {})},
        {"curve", graded(0, 1, 1, 0, curve)},
        // The cube's trilinear read is within a step of the CPU's 256-entry curve table; contrast
        // 1.2 and saturation 1.3 after it stretch that step to at most three.
        {"all together", graded(0.05, 1.2, 1.3, 0.5, curve), 3},
    };
    const QImage card = testCard();
    auto box = std::make_shared<GPUGradeBox>();
    GPUPassthroughView view(box);
    view.resize(256, 256);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFrame(card);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        box->push(k.settings);
        const QImage gpu = view.grabFramebuffer();
        ASSERT_FALSE(view.failed());
        ASSERT_TRUE(view.frameUploaded());
        ASSERT_EQ(gpu.size(), card.size());
        const QImage cpu = box->apply(card);
        const auto [worst, over] = compare(gpu, cpu, k.limit);
        EXPECT_EQ(over, 0) << "worst " << worst;
        if (k.settings.clipColorSaturation == 0) {
            const QImage g = gpu.convertToFormat(QImage::Format_ARGB32);
            int spread = 0;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const QRgb p = g.pixel(x, y);
                    spread = std::max(
                        {spread, std::abs(qRed(p) - qGreen(p)), std::abs(qGreen(p) - qBlue(p))});
                }
            EXPECT_LE(spread, 1);
        }
        if (box->isNeutral()) {
            EXPECT_EQ(compare(gpu, card, 0).first, 0);
        }
    }
}
