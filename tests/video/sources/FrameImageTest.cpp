// Images of decoded frames: the no-copy image and its lifetime, the copy, which frames qualify,
// and the colour space a frame's tags give.
#include "video/playback/VideoTrack.h"
#include "video/sources/SequentialFrameReader.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Freeing the frame drops its buffer references. The pixels themselves live on while something
// else still holds a reference to the same buffer.
struct FrameDeleter {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

// A frame of `format` with a buffer of its own; BGRA pixels are a gradient.
Frame makeFrame(AVPixelFormat format, int w, int h) {
    Frame f(av_frame_alloc());
    f->format = format;
    f->width = w;
    f->height = h;
    // Format and size must be set before this call, which derives the planes from them. Alignment
    // 0 lets FFmpeg choose, so a row may be longer than its pixels.
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    if (format == AV_PIX_FMT_BGRA)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are stepped by linesize because of that padding: a width of 33 needs 132
                // bytes, but the next row may start later.
                uint8_t *p = f->data[0] + y * f->linesize[0] + x * 4;
                // Bytes are in the order blue, green, red, alpha. Pixel (10, 3) gets blue 70,
                // green 15 and red 13. Alpha 255 keeps straight and premultiplied values the same.
                p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 5), p[2] = uint8_t(x + y), p[3] = 255;
            }
    return f;
}

// The expected space for the BT.2020 row, built independently of the reader. The table maps each
// encoded value to linear light in 16 bits.
QColorSpace bt2020Space() {
    QList<uint16_t> table(1024);
    for (int i = 0; i < table.size(); ++i) {
        const double v = double(i) / (table.size() - 1);
        // The inverse of the camera curve: a straight line below 0.081, a power above it. An
        // encoded 0.5 gives about 0.26 linear.
        const double linear = v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
        table[i] = uint16_t(std::lround(linear * 65535));
    }
    // The table replaces the sRGB curve given to the constructor, while the primaries and white
    // point stay.
    return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.708, 0.292), QPointF(0.170, 0.797),
                       QPointF(0.131, 0.046), QColorSpace::TransferFunction::SRgb)
        .withTransferFunction(table);
}

} // namespace

TEST(FrameImage, NoCopyImageSharesTheFramesPixelsAndOutlivesTheFrame) {
    Frame frame = makeFrame(AV_PIX_FMT_BGRA, 33, 17);
    // The address is kept to compare by identity: equal pixels alone could not tell a shared image
    // from a copy.
    const uint8_t *pixels = frame->data[0];
    const auto shared = VideoTrack::cgImageNoCopy(frame.get());
    const auto viaReader = SequentialFrameReader::cgImage(frame.get(), true);
    const auto copied = SequentialFrameReader::cgImage(frame.get(), false);
    ASSERT_TRUE(shared && viaReader && copied);
    EXPECT_EQ(shared->constBits(), pixels);
    EXPECT_EQ(viaReader->constBits(), pixels);
    EXPECT_NE(copied->constBits(), pixels);
    EXPECT_EQ(shared->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shared->size(), QSize(33, 17));
    // The image must take over the frame's stride, or padded rows would be read from the wrong
    // offsets.
    EXPECT_EQ(shared->bytesPerLine(), frame->linesize[0]);
    // The image holds its own reference: the frame can go.
    frame.reset();
    // Read after the reset, so the value must come from the buffer reference the image holds.
    EXPECT_EQ(shared->pixel(10, 3), qRgba(13, 15, 70, 255));
    EXPECT_EQ(*shared, *copied);
}

TEST(FrameImage, OnlyPackedBGRAFramesWithBuffersMakeImages) {
    Frame nv12 = makeFrame(AV_PIX_FMT_NV12, 16, 16);
    Frame rgba = makeFrame(AV_PIX_FMT_RGBA, 16, 16);
    Frame yuv = makeFrame(AV_PIX_FMT_YUV420P, 16, 16);
    for (const AVFrame *f : {nv12.get(), rgba.get(), yuv.get()}) {
        EXPECT_FALSE(VideoTrack::cgImageNoCopy(f).has_value()) << f->format;
        EXPECT_FALSE(SequentialFrameReader::cgImage(f, false).has_value()) << f->format;
    }
    EXPECT_FALSE(VideoTrack::cgImageNoCopy(nullptr).has_value());
    // Pixels without a buffer of their own cannot be held after the caller lets them go.
    uint8_t borrowed[16 * 4 * 4] = {};
    // This frame has valid format, size and stride but no buffer reference, so that is the one
    // reason left to refuse it. Freeing it leaves the stack array alone.
    Frame bare(av_frame_alloc());
    bare->format = AV_PIX_FMT_BGRA;
    bare->width = 16;
    bare->height = 4;
    bare->data[0] = borrowed;
    bare->linesize[0] = 64;
    EXPECT_FALSE(VideoTrack::cgImageNoCopy(bare.get()).has_value());
}

TEST(FrameImage, ColourSpaceOfTheFramesTagsInBothModes) {
    const struct {
        AVColorPrimaries primaries;
        AVColorTransferCharacteristic trc;
        QColorSpace expected;
    } cases[] = {
        {AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, QColorSpace(QColorSpace::SRgb)},
        {AVCOL_PRI_BT709, AVCOL_TRC_IEC61966_2_1, QColorSpace(QColorSpace::SRgb)},
        {AVCOL_PRI_BT2020, AVCOL_TRC_BT2020_10, bt2020Space()},
        {AVCOL_PRI_SMPTE432, AVCOL_TRC_IEC61966_2_1, QColorSpace(QColorSpace::DisplayP3)},
        {AVCOL_PRI_BT709, AVCOL_TRC_LINEAR, QColorSpace(QColorSpace::SRgbLinear)},
        // Tags an image cannot carry: sRGB.
        {AVCOL_PRI_BT2020, AVCOL_TRC_SMPTE2084, QColorSpace(QColorSpace::SRgb)},
        {AVCOL_PRI_BT470M, AVCOL_TRC_BT709, QColorSpace(QColorSpace::SRgb)},
    };
    for (const auto &c : cases) {
        Frame f = makeFrame(AV_PIX_FMT_BGRA, 4, 4);
        // Tags are metadata, so setting them after allocation leaves the pixels as they are.
        f->color_primaries = c.primaries;
        f->color_trc = c.trc;
        EXPECT_EQ(SequentialFrameReader::bufferColorSpace(f.get()), c.expected)
            << c.primaries << " " << c.trc;
        // Both paths must attach the same space, or switching zero copy would change the colours
        // shown.
        for (const bool zeroCopy : {false, true}) {
            const auto image = SequentialFrameReader::cgImage(f.get(), zeroCopy);
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(image->colorSpace(), c.expected) << c.primaries << " " << zeroCopy;
        }
    }
    // Guards the table above: if the helper gave an invalid space or plain sRGB, the BT.2020 row
    // would no longer tell a proper mapping from the fallback.
    EXPECT_TRUE(bt2020Space().isValid());
    EXPECT_NE(bt2020Space(), QColorSpace(QColorSpace::SRgb));
}
