// A movie clip's GPU surface grades its frame as the CPU grade does: each control alone, the
// curve through its cube, temperature both ways and all together, read back from the surface
// and compared channel by channel with ClipColorGrade on a test card of ramps and patches; and
// frames handed over as YCbCr planes, converted by the surface, against the processor's
// conversion of the same frame.
#include "video/gpu/GPUPassthroughView.h"

#include "document/Annotation.h"
#include "imaging/ClipColorGrade.h"
#include "video/gpu/GPUGradeBox.h"
#include "video/sources/BGRAConverter.h"
#include "video/sources/FrameImage.h"
#include "video/sources/VideoPicture.h"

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

namespace {

// A frame of eight flat patches of known YCbCr, each 32 × 32 luma samples, in 4:2:0 planes or
// as NV12, tagged with a matrix and a range.
AVFramePtr patchFrame(AVPixelFormat format, AVColorSpace matrix, AVColorRange range) {
    struct Sample {
        int y, cb, cr;
    };
    // Greys, the primaries and secondaries at limited-range extremes and a skin tone.
    const Sample patches[8] = {{16, 128, 128},  {235, 128, 128}, {81, 90, 240},  {145, 54, 34},
                               {41, 240, 110},  {126, 128, 128}, {170, 166, 16}, {150, 110, 160}};
    AVFramePtr f(av_frame_alloc());
    f->format = format;
    f->width = 128;
    f->height = 64;
    f->colorspace = matrix;
    f->color_range = range;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) {
            const Sample &s = patches[(y / 32) * 4 + x / 32];
            f->data[0][y * f->linesize[0] + x] = uint8_t(s.y);
            if (y % 2 || x % 2)
                continue;
            const int cy = y / 2, cx = x / 2;
            if (format == AV_PIX_FMT_NV12) {
                f->data[1][cy * f->linesize[1] + 2 * cx] = uint8_t(s.cb);
                f->data[1][cy * f->linesize[1] + 2 * cx + 1] = uint8_t(s.cr);
            } else {
                f->data[1][cy * f->linesize[1] + cx] = uint8_t(s.cb);
                f->data[2][cy * f->linesize[2] + cx] = uint8_t(s.cr);
            }
        }
    return f;
}

} // namespace

// A frame handed over as YCbCr planes is turned into RGB by the surface with the frame's own
// matrix and range, as the processor's BGRA conversion does: each patch read back within 2/255
// of it, graded the same way on both sides.
TEST(GPUPassthroughView, PlanesConvertedOnTheSurfaceEqualTheCpuConversion) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    struct Case {
        const char *name;
        AVPixelFormat format;
        AVColorSpace matrix;
        AVColorRange range;
        bool graded = false;
    };
    const Case cases[] = {
        {"BT.709 limited", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {"BT.601 limited", AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG},
        {"BT.709 full", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG},
        {"BT.601 full, JPEG format", AV_PIX_FMT_YUVJ420P, AVCOL_SPC_BT470BG,
         AVCOL_RANGE_UNSPECIFIED},
        {"NV12, BT.709 limited", AV_PIX_FMT_NV12, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {"BT.709 limited, graded", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, true},
    };
    auto box = std::make_shared<GPUGradeBox>();
    GPUPassthroughView view(box);
    view.resize(128, 64);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        box->push(k.graded ? graded(0.05, 1.2, 0.7, -0.4, {}) : graded(0, 1, 1, 0, {}));
        AVFramePtr frame = patchFrame(k.format, k.matrix, k.range);
        ASSERT_NE(frame, nullptr);
        BGRAConverter converter;
        AVFramePtr bgra = converter.convert(frame.get());
        ASSERT_NE(bgra, nullptr);
        const std::optional<QImage> converted = FrameImage::copied(bgra.get());
        ASSERT_TRUE(converted.has_value());
        const QImage cpu = box->apply(*converted).convertToFormat(QImage::Format_ARGB32);
        std::shared_ptr<const YUVPlanes> planes = YUVPlanes::of(std::move(frame));
        ASSERT_NE(planes, nullptr);
        view.setFrame(VideoPicture{QImage(), planes});
        const QImage gpu = view.grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
        ASSERT_TRUE(view.frameUploaded());
        ASSERT_EQ(gpu.size(), cpu.size());
        // Inside each patch, away from where chroma is interpolated across its edge.
        int worst = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) {
                if (y % 32 < 3 || y % 32 > 28 || x % 32 < 3 || x % 32 > 28)
                    continue;
                const QRgb p = gpu.pixel(x, y), q = cpu.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)),
                                  std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
                EXPECT_EQ(qAlpha(p), 255);
            }
        EXPECT_LE(worst, 2);
    }
}
