#include "platform/pipewire/PipeWireFrame.h"

#include <gtest/gtest.h>
#include <vector>

namespace pictavo {
namespace {

using PipeWireFrame::Order;

// A 6 × 4 buffer with 8 bytes of padding a row; pixel (x, y) has red 10x+y, green 100+y and
// blue 200+x, written in `order` with 0x7f in the fourth byte.
struct Buffer {
    static constexpr int w = 6, h = 4, stride = w * 4 + 8;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(stride * h, 0xee);
    explicit Buffer(Order order) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t r = std::uint8_t(10 * x + y), g = std::uint8_t(100 + y),
                                   b = std::uint8_t(200 + x), a = 0x7f;
                std::uint8_t *p = bytes.data() + y * stride + x * 4;
                const std::uint8_t px[6][4] = {{b, g, r, a}, {b, g, r, a}, {r, g, b, a},
                                               {r, g, b, a}, {a, r, g, b}, {a, b, g, r}};
                std::copy(px[int(order)], px[int(order)] + 4, p);
            }
    }
};

QRgb expected(int x, int y) {
    return qRgb(10 * x + y, 100 + y, 200 + x);
}

TEST(PipeWireFrame, EveryByteOrderReadsAsTheSameOpaqueColours) {
    for (Order order :
         {Order::bgrx, Order::bgra, Order::rgbx, Order::rgba, Order::xrgb, Order::xbgr}) {
        SCOPED_TRACE(int(order));
        const Buffer buf(order);
        QImage out;
        ASSERT_TRUE(PipeWireFrame::copyArea(buf.bytes.data(), buf.bytes.size(), Buffer::stride,
                                            {Buffer::w, Buffer::h}, order, QRect(1, 1, 4, 2),
                                            &out));
        ASSERT_EQ(out.size(), QSize(4, 2));
        EXPECT_EQ(out.format(), QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(out.pixel(x, y), expected(x + 1, y + 1)) << x << "," << y;
    }
}

TEST(PipeWireFrame, AnAreaPastTheBufferIsBlackThereAndAShortBufferIsRefused) {
    const Buffer buf(Order::bgrx);
    QImage out;
    ASSERT_TRUE(PipeWireFrame::copyArea(buf.bytes.data(), buf.bytes.size(), Buffer::stride,
                                        {Buffer::w, Buffer::h}, Order::bgrx, QRect(4, 2, 4, 4),
                                        &out));
    EXPECT_EQ(out.pixel(0, 0), expected(4, 2));
    EXPECT_EQ(out.pixel(1, 1), expected(5, 3));
    EXPECT_EQ(out.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(0, 2), qRgb(0, 0, 0));
    // The last row's padding may be missing; a byte less than its pixels is too short.
    const std::size_t exact = std::size_t(Buffer::stride) * (Buffer::h - 1) + Buffer::w * 4;
    EXPECT_TRUE(PipeWireFrame::copyArea(buf.bytes.data(), exact, Buffer::stride,
                                        {Buffer::w, Buffer::h}, Order::bgrx, QRect(0, 0, 6, 4),
                                        &out));
    EXPECT_FALSE(PipeWireFrame::copyArea(buf.bytes.data(), exact - 1, Buffer::stride,
                                         {Buffer::w, Buffer::h}, Order::bgrx, QRect(0, 0, 6, 4),
                                         &out));
    // A stride shorter than a row, or an empty area, is no frame.
    EXPECT_FALSE(PipeWireFrame::copyArea(buf.bytes.data(), buf.bytes.size(), 8,
                                         {Buffer::w, Buffer::h}, Order::bgrx, QRect(0, 0, 2, 2),
                                         &out));
    EXPECT_FALSE(PipeWireFrame::copyArea(buf.bytes.data(), buf.bytes.size(), Buffer::stride,
                                         {Buffer::w, Buffer::h}, Order::bgrx, QRect(), &out));
}

TEST(PipeWireFrame, APictureNobodyHoldsIsFilledAgainAndAHeldOneIsLeftAlone) {
    const Buffer buf(Order::bgrx);
    QImage out;
    const QRect area(0, 0, 3, 3);
    ASSERT_TRUE(PipeWireFrame::copyArea(buf.bytes.data(), buf.bytes.size(), Buffer::stride,
                                        {Buffer::w, Buffer::h}, Order::bgrx, area, &out));
    const uchar *memory = out.constBits();
    ASSERT_TRUE(PipeWireFrame::copyArea(buf.bytes.data(), buf.bytes.size(), Buffer::stride,
                                        {Buffer::w, Buffer::h}, Order::bgrx, area, &out));
    EXPECT_EQ(out.constBits(), memory);
    const QImage held = out; // a reader's copy: the next frame must not write into it
    ASSERT_TRUE(PipeWireFrame::copyArea(buf.bytes.data(), buf.bytes.size(), Buffer::stride,
                                        {Buffer::w, Buffer::h}, Order::xbgr, area, &out));
    EXPECT_NE(out.constBits(), held.constBits());
    EXPECT_EQ(held.pixel(1, 1), expected(1, 1));
}

TEST(PipeWireFrame, TheAreaIsFoundInTheMonitorsStreamAtItsScale) {
    struct Case {
        QRect desktop, monitor;
        QSize stream;
        QRect expected;
    };
    const Case cases[] = {
        // One stream pixel a desktop pixel, the monitor at the desktop's origin.
        {{100, 50, 300, 200}, {0, 0, 1280, 800}, {1280, 800}, {100, 50, 300, 200}},
        // The second monitor, right of the first.
        {{1300, 10, 100, 100}, {1280, 0, 1920, 1080}, {1920, 1080}, {20, 10, 100, 100}},
        // A stream of twice the pixels (a scale-2 output shared at its full resolution).
        {{10, 20, 30, 40}, {0, 0, 640, 400}, {1280, 800}, {20, 40, 60, 80}},
        // Not on that monitor.
        {{2000, 0, 10, 10}, {0, 0, 1280, 800}, {1280, 800}, QRect()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PipeWireFrame::areaInStream(c.desktop, c.monitor, c.stream), c.expected)
            << c.desktop.x() << "," << c.desktop.y();
}

} // namespace
} // namespace pictavo
