/*
 * Checks how a raw pointer bitmap becomes an image and how that image is painted onto frames. The
 * PointerShape tests feed pointerShape bytes whose values follow from the pixel's coordinates, in
 * six byte orders and then with measures that must be refused. The overlay tests paint a small
 * pointer on a plain grey frame: set a shape, move it, draw once with drawOnto, then call
 * redrawOnto on that same frame after a change.
 */
#include "platform/pipewire/PointerOverlay.h"
#include "platform/pipewire/PipeWireFrame.h"

#include <gtest/gtest.h>
#include <vector>

namespace pictavo {
namespace {

using PipeWireFrame::Order;

// A 4 × 3 pointer bitmap, 4 bytes of padding a row: pixel (x, y) is red 50x, green 60y, blue
// 7, with alpha 0x80 in the columns x ≥ 2 and opaque elsewhere; the padding is 0xee.
std::vector<std::uint8_t> bitmap(Order order, int stride) {
    std::vector<std::uint8_t> bytes(std::size_t(stride) * 3, 0xee);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t r = std::uint8_t(50 * x), g = std::uint8_t(60 * y), b = 7,
                               a = x >= 2 ? 0x80 : 0xff;
            // Row int(order) holds that order's bytes as they lie in memory, so the rows must
            // follow the enumerators' numeric values. Pixel (2, 1) has r = 100, g = 60, b = 7, a =
            // 0x80, which xrgb stores as 80 64 3c 07 in hex.
            const std::uint8_t px[6][4] = {{b, g, r, a}, {b, g, r, a}, {r, g, b, a},
                                           {r, g, b, a}, {a, r, g, b}, {a, b, g, r}};
            std::copy(px[int(order)], px[int(order)] + 4, bytes.data() + y * stride + x * 4);
        }
    return bytes;
}

TEST(PointerShape, EveryByteOrderKeepsTheBitmapsAlphaWhereItHasOne) {
    constexpr int stride = 4 * 4 + 4;
    for (Order order :
         {Order::bgrx, Order::bgra, Order::rgbx, Order::rgba, Order::xrgb, Order::xbgr}) {
        SCOPED_TRACE(int(order));
        const std::vector<std::uint8_t> bytes = bitmap(order, stride);
        const QImage shape =
            PipeWireFrame::pointerShape(bytes.data(), bytes.size(), stride, {4, 3}, order);
        ASSERT_EQ(shape.size(), QSize(4, 3));
        // The bitmap carries 0x80 in the spare byte of the x orders too, so expecting 0xff there
        // shows that this byte is ignored.
        const bool alpha = order == Order::bgra || order == Order::rgba;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(shape.pixel(x, y),
                          qRgba(50 * x, 60 * y, 7, alpha && x >= 2 ? 0x80 : 0xff))
                    << x << "," << y;
    }
}

TEST(PointerShape, ABitmapItsBytesCannotHoldIsNotRead) {
    constexpr int stride = 16;
    const std::vector<std::uint8_t> bytes = bitmap(Order::bgra, stride);
    struct Case {
        const char *what;
        std::size_t length;
        int stride;
        QSize size;
    };
    // The buffer is 16 × 3 = 48 bytes. Rows of 12 bytes cannot hold four 4-byte pixels, and four
    // rows would need 64 bytes. The last case claims a length and a stride that would suffice, so
    // its size alone must refuse it.
    const Case cases[] = {
        {"one byte short", bytes.size() - 4 - 1, stride, {4, 3}},
        {"rows narrower than the pixels", bytes.size(), 12, {4, 3}},
        {"no pixels", bytes.size(), stride, {0, 3}},
        {"taller than its bytes", bytes.size(), stride, {4, 4}},
        {"larger than any pointer", std::size_t(-1), 4 * 4096, {4096, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(
            PipeWireFrame::pointerShape(bytes.data(), c.length, c.stride, c.size, Order::bgra)
                .isNull());
    }
}

// A frame of one grey with a 3 × 3 pointer: opaque red, its hotspot at its centre.
class PointerOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        QImage shape(3, 3, QImage::Format_ARGB32);
        shape.fill(qRgb(255, 0, 0));
        overlay.setShape(shape, {1, 1});
    }
    static QImage grey() {
        QImage frame(20, 10, QImage::Format_RGB32);
        frame.fill(qRgb(90, 90, 90));
        return frame;
    }
    // The pixels of `frame` that are red.
    static std::vector<QPoint> red(const QImage &frame) {
        // Scans row by row, the order square() uses, so the lists compare directly. A pixel
        // neither red nor the frame's grey fails here, which catches partly erased remains.
        std::vector<QPoint> out;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixel(x, y) == qRgb(255, 0, 0))
                    out.push_back({x, y});
                else
                    EXPECT_EQ(frame.pixel(x, y), qRgb(90, 90, 90)) << x << "," << y;
        return out;
    }
    static std::vector<QPoint> square(QPoint topLeft) {
        std::vector<QPoint> out;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                out.push_back(topLeft + QPoint(x, y));
        return out;
    }
    PointerOverlay overlay;
};

TEST_F(PointerOverlayTest, ThePointersHotspotLandsOnItsPlaceInTheArea) {
    // The stream's pixel (105, 54) is the area's (5, 4) when the area starts at (100, 50).
    overlay.moveTo({105, 54});
    QImage frame = grey();
    overlay.drawOnto(&frame, {100, 50});
    EXPECT_EQ(red(frame), square({4, 3}));
}

TEST_F(PointerOverlayTest, APointerThatMovesOnAStillScreenLeavesNoTrail) {
    overlay.moveTo({5, 4});
    QImage frame = grey();
    overlay.drawOnto(&frame, {0, 0});
    // Twice over the same picture, then half off its edge.
    overlay.moveTo({12, 6});
    // The frame still holds the pointer at its old place, so the grey beneath it must come back
    // before the new one shows.
    overlay.redrawOnto(&frame, {0, 0});
    EXPECT_EQ(red(frame), square({11, 5}));
    overlay.moveTo({19, 0});
    overlay.redrawOnto(&frame, {0, 0});
    // The top-left corner is (18, -1), so only columns 18 and 19 and rows 0 and 1 of the square
    // lie within the 20 × 10 frame.
    EXPECT_EQ(red(frame), (std::vector<QPoint>{{18, 0}, {19, 0}, {18, 1}, {19, 1}}));
    // Off the area altogether, then hidden: nothing of it stays.
    overlay.moveTo({40, 40});
    overlay.redrawOnto(&frame, {0, 0});
    EXPECT_TRUE(red(frame).empty());
    overlay.moveTo({5, 4});
    overlay.redrawOnto(&frame, {0, 0});
    // The pointer is still on the frame when its shape goes, so the next redraw has to erase
    // without painting.
    overlay.setShape(QImage(), {});
    overlay.redrawOnto(&frame, {0, 0});
    EXPECT_FALSE(overlay.visible());
    EXPECT_TRUE(red(frame).empty());
}

TEST_F(PointerOverlayTest, AHalfTransparentPointerBlendsWithTheScreen) {
    QImage shape(1, 1, QImage::Format_ARGB32);
    shape.fill(qRgba(255, 255, 255, 128));
    overlay.setShape(shape, {0, 0});
    overlay.moveTo({2, 2});
    QImage frame = grey();
    overlay.drawOnto(&frame, {0, 0});
    const QColor c = frame.pixelColor(2, 2);
    // Alpha 128 of 255 gives 90 + 165 × 128 / 255 ≈ 172.8, against 172 from the integer halving;
    // the tolerance covers rounding.
    EXPECT_NEAR(c.red(), (255 + 90) / 2, 2);
    EXPECT_EQ(frame.pixel(3, 2), qRgb(90, 90, 90));
}

} // namespace
} // namespace pictavo
