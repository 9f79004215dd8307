// Captures of a real X display, checked against ImageMagick's independent grab. These run on
// the xcb platform (the `.xcb` ctest entries) and skip elsewhere.
#include "capture/CaptureEngine.h"

#include "X11TestSupport.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "foundation/geometry/Geometry.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>

using namespace pictavo;

namespace {

// Has to stand in the test body itself, since GTEST_SKIP returns from the function it is in. It
// comes first, before anything talks to the X server.
#define REQUIRE_X11()                                                                              \
    if (!test::onX11())                                                                            \
    GTEST_SKIP() << "needs the xcb platform"

// Takes display coordinates and builds a crop such as 120x90+150+150. The PNG arrives on standard
// output, and "+repage" drops the crop's offset. A null image means the program gave no output,
// which the caller takes as a reason to skip.
QImage importCrop(const QRect &r) {
    const auto png = test::runProgram(
        "import", {"-window", "root", "-crop",
                   QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                   "+repage", "png:-"});
    return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32) : QImage();
}

// Returns -1 when the sizes differ, so comparing the result with 0 catches that as well. Only the
// colour is compared; the top byte is masked out.
int differingPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    return n;
}

// The tests think in display space, with y down from the top, while captureRect takes y up from
// the bottom. On a screen 1080 high, y 150 and height 90 become 1080 - 150 - 90 = 840.
QRectF screenRectOf(const QRectF &displayRect) {
    return ScreenSpace::toScreen(displayRect, Geometry::primaryScreenHeight());
}

// The setting is shared by the whole process. The destructor turns it off whatever it was before,
// also when a failed ASSERT leaves the test early.
struct CursorSetting {
    explicit CursorSetting(bool on) {
        Settings::shared().setBool(SettingsKeys::showCursorInScreenshots.key, on);
    }
    ~CursorSetting() {
        Settings::shared().setBool(SettingsKeys::showCursorInScreenshots.key, false);
    }
};

} // namespace

TEST(CaptureEngineX11, RectangleEqualsImportPixelForPixel) {
    REQUIRE_X11();
    CaptureEngine::setContentSourceForTesting({});
    test::PatternWindow window(QRect(100, 120, 300, 200), test::testPattern({300, 200}));
    // One region lies inside the window, one is the window itself, and the last reaches over its
    // corner at (400, 320), so 10 x 10 pixels are pattern and the rest is whatever lies around it.
    struct Case {
        QRect region; // display space
    } cases[] = {{{150, 150, 120, 90}}, {{100, 120, 300, 200}}, {{390, 310, 30, 25}}};
    for (const Case &c : cases) {
        const QImage ours = CaptureEngine::captureRect(screenRectOf(c.region));
        const QImage theirs = importCrop(c.region);
        if (theirs.isNull())
            GTEST_SKIP() << "ImageMagick's import is not installed";
        EXPECT_EQ(ours.size(), c.region.size());
        EXPECT_EQ(differingPixels(ours, theirs), 0) << c.region.x() << "," << c.region.y();
    }
}

// A grab made ready beforehand gives the pixels an unprepared grab gives, whether the prepared
// rectangle is the one grabbed, another size, or reaches past the screen's edge.
TEST(CaptureEngineX11, PreparedGrabsGiveTheSamePixels) {
    REQUIRE_X11();
    CaptureEngine::setContentSourceForTesting({});
    test::PatternWindow window(QRect(100, 120, 300, 200), test::testPattern({300, 200}));
    const QRect region(120, 130, 240, 150);
    const QRect corner(100, 120, 30, 20);
    // Both reference shots are taken before the first prepareRect call, so they show what an
    // unprepared grab gives.
    const QImage plain = CaptureEngine::captureRect(screenRectOf(region));
    const QImage plainCorner = CaptureEngine::captureRect(screenRectOf(corner));
    ASSERT_EQ(plain.size(), region.size());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The last rectangle starts 20 pixels left of the last column and is 200 wide, so only 21 of
    // its columns are on the screen.
    struct Case {
        const char *name;
        QRect prepared; // display space
    } cases[] = {{"the same rectangle", region},
                 {"a smaller one", QRect(150, 150, 40, 30)},
                 {"one past the edge", QRect(screen.right() - 20, 10, 200, 100)}};
    for (const Case &c : cases) {
        CaptureEngine::prepareRect(screenRectOf(c.prepared));
        const QImage shot = CaptureEngine::captureRect(screenRectOf(region));
        EXPECT_EQ(shot.size(), region.size()) << c.name;
        EXPECT_EQ(differingPixels(shot, plain), 0) << c.name;
    }
    // Used once: a later grab of another size is not handed the prepared memory.
    CaptureEngine::prepareRect(screenRectOf(region));
    // This grab only uses up what was prepared, and its picture is dropped. The next one is 30 x
    // 20 against 240 x 150, so memory handed on by mistake would show as a wrong size or wrong
    // pixels.
    CaptureEngine::captureRect(screenRectOf(region));
    EXPECT_EQ(differingPixels(CaptureEngine::captureRect(screenRectOf(corner)), plainCorner), 0);
}

TEST(CaptureEngineX11, DisplayUnderThePointer) {
    REQUIRE_X11();
    CaptureEngine::setContentSourceForTesting({});
    const QScreen *primary = QGuiApplication::primaryScreen();
    // The size in points is the screen's geometry, the image is in device pixels: 1920 x 1080 at a
    // ratio of 2 gives 3840 x 2160. The pointer has to be on the primary screen for this to hold.
    const CapturedImage whole = CaptureEngine::captureDisplayUnderMouse();
    EXPECT_EQ(whole.pointSize, QSizeF(primary->geometry().size()));
    EXPECT_EQ(whole.cgImage.size(), primary->geometry().size() * primary->devicePixelRatio());
    EXPECT_FALSE(whole.editable);
    EXPECT_FALSE(whole.sourceURL);

    const auto frozen = CaptureEngine::captureDisplayUnderMouseWithScreen();
    ASSERT_TRUE(frozen);
    EXPECT_EQ(frozen->second, primary);
    EXPECT_EQ(frozen->first.cgImage.size(), whole.cgImage.size());
}

// The pointer is drawn with its hot spot where the pointer is.
TEST(CaptureEngineX11, CursorLandsAtTheHotSpot) {
    REQUIRE_X11();
    CaptureEngine::setContentSourceForTesting({});
    // One flat colour fills the area around the pointer, so any other colour in the shot must come
    // from the pointer image.
    const QRgb fill = qRgb(20, 160, 90);
    QImage solid(200, 200, QImage::Format_RGB32);
    solid.fill(fill);
    test::PatternWindow window(QRect(400, 400, 200, 200), solid);
    if (!test::runProgram("xdotool", {"mousemove", "500", "500"}))
        GTEST_SKIP() << "xdotool is not installed";
    // The server may take a moment to report the pointer at its new place.
    auto overlay = CaptureEngine::currentCursorOverlay();
    // Waits at most 40 times 50 ms, two seconds in all. An overlay at (0, 0) is taken as one from
    // before the move.
    for (int i = 0; i < 40 && (!overlay || overlay->rect.topLeft() == QPointF()); ++i) {
        QTest::qWait(50);
        overlay = CaptureEngine::currentCursorOverlay();
    }
    ASSERT_TRUE(overlay);
    const auto cursor = ScreenCapture::cursor();
    ASSERT_TRUE(cursor);
    // The image's corner lies up and left of the pointer by the hot spot: with a hot spot of (3,
    // 2) it is at (497, 498).
    EXPECT_EQ(overlay->rect.topLeft(), QPointF(500, 500) - QPointF(cursor->hotSpot));

    CursorSetting on(true);
    const QRect region(450, 450, 100, 100);
    const QImage shot = CaptureEngine::captureRect(screenRectOf(region));
    // The same corner counted from the shot's own corner: 500 - 450 = 50 on each axis, less the
    // hot spot, so (47, 48) for (3, 2).
    const QPoint origin = QPoint(500, 500) - cursor->hotSpot - region.topLeft();
    int opaque = 0;
    for (int y = 0; y < cursor->image.height(); ++y)
        for (int x = 0; x < cursor->image.width(); ++x) {
            // Only fully opaque pixels keep their exact colour; partly transparent ones are mixed
            // with the background. Pixels past the shot's edge cannot be read and are left out
            // too.
            const QRgb c = cursor->image.pixel(x, y);
            if (qAlpha(c) != 255 || !shot.rect().contains(origin + QPoint(x, y)))
                continue;
            ++opaque;
            EXPECT_EQ(shot.pixel(origin + QPoint(x, y)) & 0xffffff, c & 0xffffff) << x << "," << y;
        }
    // Without this check the loop would also pass for a pointer image that had no opaque pixel to
    // compare.
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(shot.pixel(0, 0), fill | 0xff000000);
    EXPECT_EQ(shot.pixel(99, 99), fill | 0xff000000);

    // Off again: the plain pixels.
    Settings::shared().setBool(SettingsKeys::showCursorInScreenshots.key, false);
    const QImage plain = CaptureEngine::captureRect(screenRectOf(region));
    EXPECT_EQ(plain.pixel(origin + cursor->hotSpot), fill | 0xff000000);

    // A recording's grabber, on a thread of its own, asks for the area and the pointer at once:
    // the same plain pixels and the same pointer as asked for one after the other.
    QImage together;
    std::optional<ScreenCapture::Cursor> pointerTogether;
    // A failed ASSERT in here only leaves the lambda, so the test checks the picture again after
    // the join. The join also makes the thread's results ready to read without a lock.
    std::thread recordingThread([&] {
        std::string error;
        auto grabber = ScreenCapture::RegionGrabber::open(&error);
        ASSERT_TRUE(grabber) << error;
        // The grabber takes the region in display space, with no flip as for captureRect. The
        // pointer comes back beside the picture and is not painted into it.
        together = grabber->grab(region, &error, &pointerTogether);
        EXPECT_TRUE(error.empty()) << error;
    });
    recordingThread.join();
    ASSERT_FALSE(together.isNull());
    EXPECT_EQ(together.size(), region.size());
    EXPECT_EQ(together.pixel(origin + cursor->hotSpot), fill | 0xff000000);
    ASSERT_TRUE(pointerTogether);
    // The position is where the pointer points, not the corner of its image.
    EXPECT_EQ(pointerTogether->position, QPoint(500, 500));
    EXPECT_EQ(pointerTogether->hotSpot, cursor->hotSpot);
    EXPECT_EQ(pointerTogether->image, cursor->image);
}

namespace {

// Creates the atom if the server does not know it yet, since the only-if-exists argument is 0. The
// reply belongs to the caller and has to be freed; without one the result is XCB_ATOM_NONE, and
// freeing null does nothing.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

} // namespace

// A window manager that exits leaves its client lists on the root: they no longer name the
// windows on the screen, and a window opened since is still found.
TEST(CaptureEngineX11, ListsOfAWindowManagerThatIsGoneAreNotTrusted) {
    REQUIRE_X11();
    // A connection of the test's own, apart from the one Qt uses, writes the leftovers to the root
    // window.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t stacking = internAtom(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t gone = 0x3fffff0; // no window of this server
    // Both properties name the same missing window: the list has it as its only entry, and the
    // check property points to a manager that no longer exists.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, stacking, XCB_ATOM_WINDOW, 32, 1, &gone);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, check, XCB_ATOM_WINDOW, 32, 1, &gone);
    // Requests wait in a buffer, so they are sent now, before the window is opened and listed.
    xcb_flush(c);
    test::PatternWindow window(QRect(640, 120, 120, 90), test::testPattern({120, 90}, 5), false);
    const CaptureWindow *found = nullptr;
    // Declared outside the loop because the found pointer refers to an entry in it. The loop ends
    // once a window is found, so the content is not replaced under that pointer.
    ShareableContent content;
    for (int waited = 0; !found && waited <= 5000; waited += 100) {
        if (waited)
            QTest::qWait(100);
        // Content is kept for three seconds, so the source is set anew in each round to have the
        // windows listed again.
        CaptureEngine::setContentSourceForTesting({});
        content = CaptureEngine::content();
        for (const auto &w : content.windows)
            if (w.windowID == window.id())
                found = &w;
    }
    // Properties on the root outlive the connection that set them. They are removed before the
    // result is checked, so later tests do not meet them.
    xcb_delete_property(c, root, stacking);
    xcb_delete_property(c, root, check);
    xcb_flush(c);
    xcb_disconnect(c);
    EXPECT_NE(found, nullptr);
}

// Without a compositor a covered window shows what covers it, and the result says so.
TEST(CaptureEngineX11, WindowsAndTheirListing) {
    REQUIRE_X11();
    if (ScreenCapture::compositorRunning())
        GTEST_SKIP() << "a compositor runs on this display";
    // The window spans 700 to 860 across and 100 to 220 down. The blue one opened after it hides
    // its lower right part, from (780, 160) on.
    test::PatternWindow window(QRect(700, 100, 160, 120), test::testPattern({160, 120}, 3), false);
    QImage blue(80, 60, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    test::PatternWindow cover(QRect(780, 160, 80, 60), blue, false);
    CaptureEngine::setContentSourceForTesting({});
    const ShareableContent content = CaptureEngine::content();
    const CaptureWindow *found = nullptr;
    for (const auto &w : content.windows)
        if (w.windowID == window.id())
            found = &w;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->frame, QRectF(700, 100, 160, 120));
    // Starts as true, so the check below passes only if the capture itself reports the window as
    // covered.
    bool uncovered = true;
    const CapturedImage shot = CaptureEngine::captureWindow(*found, std::nullopt, &uncovered);
    EXPECT_FALSE(uncovered);
    EXPECT_EQ(shot.pointSize, QSizeF(160, 120));
    // Pixel (10, 10) is in the open part and shows the pattern. Pixel (150, 110) is at (850, 210)
    // on the screen, under the cover, and shows blue.
    EXPECT_EQ(shot.cgImage.pixel(10, 10), test::testPattern({160, 120}, 3).pixel(10, 10));
    EXPECT_EQ(shot.cgImage.pixel(150, 110), QColor(Qt::blue).rgb());
}
