// Checks that change the X server (extra monitors, a compositing manager, pointer movement) run
// on a server of their own: each `OnOwnServer` test starts Xvfb, prepares it, and runs its
// `InsideOwnServer` twin in a child process of this binary on that server.
#include "X11TestSupport.h"
#include "capture/CaptureEngine.h"
#include "capture/ShakeDetector.h"
#include "foundation/geometry/Geometry.h"
#include "platform/KeyHook.h"
#include "platform/PointerHook.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenSpace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace pictavo;

namespace {

// GTEST_SKIP returns from the function it stands in, so this has to be a macro: as a helper
// function it would only leave the helper and the test body would run on. It guards the twins,
// which need the prepared server and would otherwise run on the shared display.
#define INSIDE_ONLY()                                                                              \
    if (!test::insideOwnXServer())                                                                 \
    GTEST_SKIP() << "runs inside its own X server only"

// Needs a server object declared before it. In the child process the driver is skipped, so a child
// does not start drivers of its own; in the parent a server that is not ok skips the test rather
// than failing it. It expands to two statements, so it cannot serve as the unbraced body of an if.
#define DRIVER_ONLY(server)                                                                        \
    if (test::insideOwnXServer())                                                                  \
        GTEST_SKIP() << "driver";                                                                  \
    if (!(server).ok())                                                                            \
    GTEST_SKIP() << "Xvfb is not installed"

// Reference picture taken by a separate program, so a capture is not compared with itself. The
// rectangle is in X pixels of the root window: QRect(1010, 120, 150, 100) becomes
// "150x100+1010+120". The result is a null image when the program gives no output, which callers
// check before reading pixels.
QImage ownImportCrop(const QRect &r) {
    const auto png = test::runProgram(
        "import", {"-window", "root", "-crop",
                   QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                   "+repage", "png:-"});
    return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32) : QImage();
}

// Runs the event loop for at least the given number of milliseconds. The short sleep keeps the
// loop from spinning at full load when no events are pending.
void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

} // namespace

TEST(OnOwnServer, SecondMonitor) {
    test::OwnXServer server;
    DRIVER_ONLY(server);
    // The geometry reads width/mm x height/mm + x + y. The two monitors split one 1920 pixel wide
    // screen at x = 960; the left one takes the real output "screen", the right one is defined
    // with no output at all.
    ASSERT_TRUE(server.run("xrandr", {"--setmonitor", "left", "960/254x1080/286+0+0", "screen"}));
    ASSERT_TRUE(server.run("xrandr", {"--setmonitor", "right", "960/254x1080/286+960+0", "none"}));
    QString out;
    // The child's output is printed with the failure, since its individual expectations fail in
    // another process.
    EXPECT_TRUE(server.runTest("InsideOwnServer.SecondMonitor", &out)) << out.toStdString();
}

TEST(InsideOwnServer, SecondMonitor) {
    INSIDE_ONLY();
    // Drops the cached listing, so that the next content() call asks this server.
    CaptureEngine::setContentSourceForTesting({});
    const ShareableContent content = CaptureEngine::content();
    ASSERT_EQ(content.displays.size(), 2u);
    EXPECT_EQ(content.displays[0].name.toStdString(), "left");
    EXPECT_EQ(content.displays[1].name.toStdString(), "right");
    EXPECT_EQ(content.displays[1].bounds, QRectF(960, 0, 960, 1080));

    test::PatternWindow window(QRect(1000, 100, 200, 150), test::testPattern({200, 150}, 5));
    const QRectF region(1010, 120, 150, 100); // display space, on the right monitor
    // The display is looked up by the region's centre, (1085, 170), which lies right of the split
    // at 960.
    const CaptureDisplay *d = CaptureEngine::display(region.center(), content);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name.toStdString(), "right");
    // The source rectangle is relative to the display's own origin: 1010 - 960 = 50 across, while
    // y stays 120 because both monitors start at the top.
    EXPECT_EQ(CaptureEngine::sourceRect(region, *d), QRectF(50, 120, 150, 100));
    EXPECT_EQ(CaptureEngine::scale(*d), 1.0); // a QScreen shows it

    // captureRect takes screen space, so the display space rectangle is converted with the primary
    // screen's height first.
    const QImage ours =
        CaptureEngine::captureRect(ScreenSpace::toScreen(region, Geometry::primaryScreenHeight()));
    const QImage theirs = ownImportCrop(region.toRect());
    ASSERT_FALSE(theirs.isNull());
    // Must stop the test on a mismatch: the loop below reads both images with the same
    // coordinates.
    ASSERT_EQ(ours.size(), theirs.size());
    int differing = 0;
    // The mask leaves out the alpha byte, so only colour is compared.
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            differing += (ours.pixel(x, y) & 0xffffff) != (theirs.pixel(x, y) & 0xffffff);
    EXPECT_EQ(differing, 0);
    // The region starts 10 pixels right of and 20 below the window's corner at (1000, 100), hence
    // pattern pixel (10, 20). This ties the result to the known pattern, not just to the other
    // tool.
    EXPECT_EQ(ours.pixel(0, 0), test::testPattern({200, 150}, 5).pixel(10, 20));
}

TEST(OnOwnServer, CompositedWindowCapturesUncovered) {
    test::OwnXServer server;
    DRIVER_ONLY(server);
    if (!server.spawn("xcompmgr", {}))
        GTEST_SKIP() << "xcompmgr is not installed";
    QString out;
    EXPECT_TRUE(server.runTest("InsideOwnServer.CompositedWindowCapturesUncovered", &out))
        << out.toStdString();
}

TEST(InsideOwnServer, CompositedWindowCapturesUncovered) {
    INSIDE_ONLY();
    // The compositor was only just spawned, so it gets up to 100 x 20 ms, about two seconds, to
    // announce itself.
    for (int i = 0; i < 100 && !ScreenCapture::compositorRunning(); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(ScreenCapture::compositorRunning());
    const QImage pattern = test::testPattern({240, 160}, 9);
    test::PatternWindow window(QRect(300, 200, 240, 160), pattern, false);
    QImage red(120, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Created after the pattern window, so it stacks above it, and it lies wholly inside: x 400 to
    // 520 within 300 to 540, y 250 to 350 within 200 to 360.
    test::PatternWindow cover(QRect(400, 250, 120, 100), red, false);
    QThread::msleep(200);

    CaptureEngine::setContentSourceForTesting({});
    const ShareableContent content = CaptureEngine::content();
    // Points into content.windows, so content must stay alive and unchanged while it is used.
    const CaptureWindow *found = nullptr;
    for (const auto &w : content.windows)
        if (w.windowID == window.id())
            found = &w;
    ASSERT_NE(found, nullptr);
    bool uncovered = false;
    const CapturedImage shot = CaptureEngine::captureWindow(*found, std::nullopt, &uncovered);
    EXPECT_TRUE(uncovered);
    ASSERT_EQ(shot.cgImage.size(), pattern.size());
    EXPECT_EQ(test::seeThroughPixels(shot.cgImage), 0);
    int differing = 0;
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            differing += (shot.cgImage.pixel(x, y) & 0xffffff) != (pattern.pixel(x, y) & 0xffffff);
    // Zero also covers the 120 x 100 pixels behind the red window; a copy of the visible screen
    // would differ there.
    EXPECT_EQ(differing, 0);
    // The screen itself shows the cover there.
    const QImage screen = ownImportCrop(QRect(450, 300, 1, 1));
    if (!screen.isNull()) {
        EXPECT_EQ(screen.pixel(0, 0), QColor(Qt::red).rgb());
    }
}

TEST(OnOwnServer, LiveShakeFiresOnce) {
    test::OwnXServer server;
    DRIVER_ONLY(server);
    QString out;
    EXPECT_TRUE(server.runTest("InsideOwnServer.LiveShakeFiresOnce", &out)) << out.toStdString();
}

TEST(InsideOwnServer, LiveShakeFiresOnce) {
    INSIDE_ONLY();
    ShakeDetector detector;
    int fired = 0;
    detector.onShake = [&] { ++fired; };
    detector.setStrictness(0.5);
    ASSERT_TRUE(detector.start());
    EXPECT_TRUE(detector.start()); // once only
    EXPECT_EQ(ShakeDetector::current(), &detector);

    // Eight quick swings of 200 pixels, in steps of 40 every 10 ms.
    QStringList args{"mousemove", "600", "500"};
    // Even swings go right and odd ones left, so x runs between 600 and 800 and ends where it
    // began. The sleeps add up to 8 x 5 x 10 ms = 400 ms.
    for (int swing = 0; swing < 8; ++swing)
        for (int step = 0; step < 5; ++step) {
            // Relative moves go through XTest, as a real mouse would (an absolute move warps
            // the pointer, which no device reports).
            args << "sleep"
                 << "0.01"
                 << "mousemove_relative"
                 << "--" << QString::number(swing % 2 == 0 ? 40 : -40) << "0";
        }
    // The key hook listens on the same X connection: its raw key events join the pointer's
    // selection instead of replacing it.
    int keys = 0;
    // Subscribed before the input is sent. Only presses count, because xdotool's "key" sends a
    // press and a release.
    const int keyToken = KeyHook::shared().subscribe([&](const KeyHook::Event &e) {
        if (e.press)
            ++keys;
    });
    ASSERT_NE(keyToken, 0);
    args << "key"
         << "a";
    int motions = 0;
    const int token =
        PointerHook::shared().subscribe([&](const PointerHook::Event &) { ++motions; });
    QProcess xdotool;
    xdotool.start("xdotool", args);
    ASSERT_TRUE(xdotool.waitForStarted(3000)) << "xdotool is not installed";
    // Pumping instead of blocking on the process keeps events flowing while the input arrives, and
    // lets QProcess notice that the program has ended.
    while (xdotool.state() != QProcess::NotRunning)
        pump(10);
    // Leaves time for events still under way when xdotool exits.
    pump(150);
    // Both callbacks hold references to local counters, so they are removed before the counters go
    // out of scope.
    PointerHook::shared().unsubscribe(token);
    KeyHook::shared().unsubscribe(keyToken);
    // There are 40 relative moves; the lower bound leaves room for motion reports that are merged.
    EXPECT_GT(motions, 20);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(keys, 1);
}

TEST(OnOwnServer, Wallpaper) {
    test::OwnXServer server;
    DRIVER_ONLY(server);
    QString out;
    EXPECT_TRUE(server.runTest("InsideOwnServer.Wallpaper", &out)) << out.toStdString();
}

namespace {

// Publishes a solid pixmap as the root background, as wallpaper setters do.
void publishRootBackground(QRgb colour) {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The 0 creates the atom if nobody has used it yet, and 13 is the length of the name.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_XROOTPMAP_ID"), nullptr);
    const xcb_pixmap_t pm = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pm, screen->root, screen->width_in_pixels, screen->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // qRgb sets the alpha byte, which a depth 24 pixel has no place for: 0xffc86432 becomes
    // 0xc86432.
    const std::uint32_t fg = colour & 0xffffff;
    xcb_create_gc(c, gc, pm, XCB_GC_FOREGROUND, &fg);
    const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(c, pm, gc, 1, &all);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1,
                        &pm);
    // The pixmap must outlive this connection.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // Waiting for any reply makes the server work through the requests before it, so the property
    // is in place when the function returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::free(atom);
    xcb_disconnect(c);
}

bool markDesktop(const test::PatternWindow &w) {
    return test::runProgram("xprop",
                            {"-id", QString::number(w.id()), "-f", "_NET_WM_WINDOW_TYPE", "32a",
                             "-set", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP"})
        .has_value();
}

} // namespace

TEST(InsideOwnServer, Wallpaper) {
    INSIDE_ONLY();
    CaptureEngine::setContentSourceForTesting({});
    // Has to come first: the pixmap published below stays on the server for good.
    try {
        CaptureEngine::captureWallpaper();
        ADD_FAILURE() << "a bare server has no wallpaper";
    } catch (const CaptureError &e) {
        EXPECT_EQ(e.kind(), CaptureError::Kind::noWallpaperWindow);
    }

    // The background a wallpaper setter published.
    publishRootBackground(qRgb(200, 100, 50));
    CaptureEngine::setContentSourceForTesting({});
    const QImage root = CaptureEngine::captureWallpaper();
    EXPECT_EQ(root.size(), QSize(1920, 1080));
    EXPECT_EQ(root.pixel(960, 540) & 0xffffff, qRgb(200, 100, 50) & 0xffffff);
    EXPECT_EQ(test::seeThroughPixels(root), 0);

    // Desktop windows win over it; the largest of them is taken.
    const QImage big = test::testPattern({400, 300}, 1), small = test::testPattern({300, 200}, 2);
    // The windows do not overlap (x 0 to 400 and 500 to 800), so the choice rests on area, 120,000
    // against 60,000 pixels.
    test::PatternWindow bigWindow(QRect(0, 0, 400, 300), big, false);
    test::PatternWindow smallWindow(QRect(500, 0, 300, 200), small, false);
    if (!markDesktop(bigWindow) || !markDesktop(smallWindow))
        GTEST_SKIP() << "xprop is not installed";
    CaptureEngine::setContentSourceForTesting({});
    const QImage desktop = CaptureEngine::captureWallpaper();
    ASSERT_EQ(desktop.size(), big.size());
    EXPECT_EQ(desktop.pixel(123, 45), big.pixel(123, 45));
}

// A 2x screen: points are half the X pixels, captures have twice as many pixels as points.
TEST(OnOwnServer, DoubleScaleScreen) {
    test::OwnXServer server;
    DRIVER_ONLY(server);
    QString out;
    // The scale factor goes into the child's environment because Qt reads it at startup.
    EXPECT_TRUE(server.runTest("InsideOwnServer.DoubleScaleScreen", &out, {"QT_SCALE_FACTOR=2"}))
        << out.toStdString();
}

TEST(InsideOwnServer, DoubleScaleScreen) {
    INSIDE_ONLY();
    if (QGuiApplication::primaryScreen()->devicePixelRatio() != 2)
        GTEST_SKIP() << "QT_SCALE_FACTOR not in effect";
    const QImage pattern = test::testPattern({800, 600}, 4);
    // The window is placed in X pixels, so its frame in points, checked below, is half of this:
    // (100, 50, 400, 300).
    test::PatternWindow window(QRect(200, 100, 800, 600), pattern, false);
    CaptureEngine::setContentSourceForTesting({});
    const ShareableContent content = CaptureEngine::content();
    ASSERT_FALSE(content.displays.empty());
    EXPECT_EQ(content.displays[0].bounds, QRectF(0, 0, 960, 540));
    EXPECT_EQ(CaptureEngine::scale(content.displays[0]), 2.0);

    const QRectF region(150, 80, 100, 75); // points; pixels (300, 160, 200, 150)
    const QImage ours =
        CaptureEngine::captureRect(ScreenSpace::toScreen(region, Geometry::primaryScreenHeight()));
    EXPECT_EQ(ours.size(), QSize(200, 150));
    const QImage theirs = ownImportCrop(QRect(300, 160, 200, 150));
    ASSERT_EQ(theirs.size(), ours.size());
    EXPECT_EQ(ours.pixel(7, 9) & 0xffffff, theirs.pixel(7, 9) & 0xffffff);
    // The last pixel of the 200 x 150 image; a wrong scale or offset would show most clearly at
    // the far corner.
    EXPECT_EQ(ours.pixel(199, 149) & 0xffffff, theirs.pixel(199, 149) & 0xffffff);

    const CaptureWindow *found = nullptr;
    for (const auto &w : content.windows)
        if (w.windowID == window.id())
            found = &w;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->frame, QRectF(100, 50, 400, 300));
    const CapturedImage shot = CaptureEngine::captureWindow(*found, std::nullopt);
    EXPECT_EQ(shot.pointSize, QSizeF(400, 300));
    EXPECT_EQ(shot.cgImage.size(), QSize(800, 600));
    EXPECT_EQ(shot.cgImage.pixel(321, 123) & 0xffffff, pattern.pixel(321, 123) & 0xffffff);
    // Its PNG says 144 dpi and reads back at the same point size.
    const auto back = CapturedImage::fromPNGData(shot.data("png").value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pointSize, QSizeF(400, 300));
}
