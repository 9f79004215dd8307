/*
 * Checks how the session type is decided, how several outputs are laid out in one desktop picture,
 * and how a rectangle is cut from that picture. The cases use plain values and drawn images in
 * place of a real desktop. `layoutOf` gives the outputs one common scale; `cut` then takes a
 * rectangle in the layout's pixels, which may start below zero, finds it in the picture and fills
 * what lies outside with black. A refused cut gives a null image and an error text.
 */
#include "platform/portal/DesktopPicture.h"
#include "platform/Session.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Portal::Output;

TEST(SessionKind, WaylandWhenTheSessionSaysSoOrAWaylandDisplayIsSet) {
    struct Case {
        const char *type;
        const char *display;
        Session::Kind expected;
    };
    // Either sign is enough for Wayland: the type "wayland" or a display name that is set. An
    // empty name counts as unset, so x11 with "" stays x11.
    const Case cases[] = {
        {nullptr, nullptr, Session::Kind::x11},
        {"x11", nullptr, Session::Kind::x11},
        {"x11", "", Session::Kind::x11},
        {"tty", nullptr, Session::Kind::x11},
        {"wayland", nullptr, Session::Kind::wayland},
        {"wayland", "", Session::Kind::wayland},
        // XWayland sets DISPLAY as well; the display server is still Wayland.
        {nullptr, "wayland-1", Session::Kind::wayland},
        {"x11", "wayland-0", Session::Kind::wayland},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Session::kindFrom(c.type, c.display), c.expected)
            << (c.type ? c.type : "(unset)") << " / " << (c.display ? c.display : "(unset)");
}

TEST(DesktopLayout, AllOutputsShareTheLargestScale) {
    // `picture` surrounds all outputs and `pixelBounds` holds the place of each, in pixels of the
    // common scale. With scales 2 and 1, the second output at 1440, 1920 x 1080 points in size,
    // goes to 2880 with 3840 x 2160 pixels, and the picture is 2880 + 3840 = 6720 wide. At 1.5,
    // 1707 points give 2560.5, which becomes 2561.
    struct Case {
        std::vector<Output> outputs;
        double pixelsPerPoint;
        QRect picture;
        std::vector<QRect> pixelBounds;
    };
    const Case cases[] = {
        {{{"A", QRect(0, 0, 1280, 800), 1, true}},
         1,
         QRect(0, 0, 1280, 800),
         {QRect(0, 0, 1280, 800)}},
        {{{"A", QRect(0, 0, 1280, 800), 2, true}},
         2,
         QRect(0, 0, 2560, 1600),
         {QRect(0, 0, 2560, 1600)}},
        // A scale-2 laptop left of a scale-1 monitor: the picture is drawn at 2 everywhere.
        {{{"A", QRect(0, 0, 1440, 900), 2, true}, {"B", QRect(1440, 0, 1920, 1080), 1, false}},
         2,
         QRect(0, 0, 6720, 2160),
         {QRect(0, 0, 2880, 1800), QRect(2880, 0, 3840, 2160)}},
        // An output left of or above the origin.
        {{{"A", QRect(0, 0, 800, 600), 1, true}, {"B", QRect(-800, -100, 800, 600), 1, false}},
         1,
         QRect(-800, -100, 1600, 700),
         {QRect(0, 0, 800, 600), QRect(-800, -100, 800, 600)}},
        // Fractional scales land on whole pixels.
        {{{"A", QRect(0, 0, 1707, 1067), 1.5, true}},
         1.5,
         QRect(0, 0, 2561, 1601),
         {QRect(0, 0, 2561, 1601)}},
    };
    for (const Case &c : cases) {
        const Portal::DesktopLayout layout = Portal::layoutOf(c.outputs);
        EXPECT_DOUBLE_EQ(layout.pixelsPerPoint, c.pixelsPerPoint);
        EXPECT_EQ(layout.pictureBounds(), c.picture);
        ASSERT_EQ(layout.outputs.size(), c.pixelBounds.size());
        for (std::size_t i = 0; i < c.pixelBounds.size(); ++i)
            EXPECT_EQ(layout.pixelBounds(layout.outputs[i]), c.pixelBounds[i]) << i;
    }
}

// A desktop picture whose every pixel tells where it is: red is x, green is y (mod 256).
QImage coordinates(QSize size) {
    // Blue is 0x80 everywhere, so no pixel is black, not even the one at 0,0; black in a cut can
    // then only come from the filling.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, 0x80));
    return image;
}

TEST(DesktopPictureCut, TakesTheRectangleFromThePictureAndBlacksOutTheRest) {
    const Portal::DesktopLayout layout = Portal::layoutOf(
        {{"A", QRect(0, 0, 200, 100), 1, true}, {"B", QRect(-50, -20, 50, 40), 1, false}});
    const QImage desktop = coordinates(layout.pictureBounds().size()); // 250 x 120, origin -50,-20
    struct Case {
        QRect rect;
        QPoint firstInside; // the rectangle's first pixel inside the picture, cut's coordinates
    };
    const Case cases[] = {
        {QRect(10, 10, 30, 20), QPoint(0, 0)},
        {QRect(-50, -20, 50, 40), QPoint(0, 0)},
        {QRect(190, 90, 30, 30), QPoint(0, 0)},    // past the right and the bottom
        {QRect(-70, -30, 40, 40), QPoint(20, 10)}, // before the picture's left and top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.y());
        std::string error;
        const QImage out = Portal::cut(desktop, layout, c.rect, &error);
        ASSERT_FALSE(out.isNull()) << error;
        ASSERT_EQ(out.size(), c.rect.size());
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                // `at` is a place in the layout; taking off the picture's top left gives the pixel
                // in the image. In the last case pixel 20,10 of the cut lies at -70 + 20, -30 + 10
                // = -50,-20, which is pixel 0,0 of the image.
                const QPoint at = c.rect.topLeft() + QPoint(x, y);
                const QRgb expected = layout.pictureBounds().contains(at)
                                          ? desktop.pixel(at - layout.pictureBounds().topLeft())
                                          : qRgb(0, 0, 0);
                ASSERT_EQ(out.pixel(x, y), expected) << x << "," << y;
            }
        EXPECT_NE(out.pixel(c.firstInside), qRgb(0, 0, 0));
    }
}

TEST(DesktopPictureCut, APictureOfAnotherSizeIsMappedOntoTheLayout) {
    // The desktop rendered its picture at half the layout's pixels: a cut still covers the same
    // part of the desktop.
    const Portal::DesktopLayout layout = Portal::layoutOf({{"A", QRect(0, 0, 200, 100), 2, true}});
    QImage half(200, 100, QImage::Format_RGB32);
    half.fill(Qt::white);
    QPainter(&half).fillRect(QRect(100, 0, 100, 100), Qt::blue);
    std::string error;
    // The layout is 400 pixels wide and the picture 200, so the cut from 180 to 220 shows the
    // picture from 90 to 110, and the colour changes at 100, 20 pixels into the cut. The pixels
    // tested, 5 and 35, keep clear of that edge, where scaling may mix the colours.
    const QImage out = Portal::cut(half, layout, QRect(180, 20, 40, 20), &error);
    ASSERT_EQ(out.size(), QSize(40, 20)) << error;
    EXPECT_EQ(out.pixel(5, 10), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(35, 10), qRgb(0, 0, 255));
}

TEST(DesktopPictureCut, RefusesEmptyRectanglesAndPictures) {
    const Portal::DesktopLayout layout = Portal::layoutOf({{"A", QRect(0, 0, 20, 10), 1, true}});
    struct Case {
        QImage desktop;
        QRect rect;
    };
    // The last rectangle is not empty but far too large: 65536 x 65536 is 2^32 pixels, a product
    // that does not fit in 32 bits.
    const Case cases[] = {
        {coordinates({20, 10}), QRect()},
        {coordinates({20, 10}), QRect(0, 0, 0, 5)},
        {QImage(), QRect(0, 0, 5, 5)},
        {coordinates({20, 10}), QRect(0, 0, 1 << 16, 1 << 16)},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_TRUE(Portal::cut(c.desktop, layout, c.rect, &error).isNull());
        EXPECT_FALSE(error.empty());
    }
    // Picture and rectangle would do here; it is the layout without outputs that has to be
    // refused.
    std::string error;
    EXPECT_TRUE(Portal::cut(coordinates({20, 10}), Portal::layoutOf({}), QRect(0, 0, 5, 5), &error)
                    .isNull());
}

} // namespace
} // namespace pictavo
