// Checks that change the X server (extra monitors, a compositing manager, pointer movement) run
// on a server of their own: each `OnOwnServer` test starts Xvfb, prepares it, and runs its
// `InsideOwnServer` twin in a child process of this binary on that server.
#include "X11TestSupport.h"
#include "capture/CaptureEngine.h"
#include "capture/ShakeDetector.h"
#include "foundation/geometry/Geometry.h"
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

using namespace pictavo;

namespace {

#define INSIDE_ONLY()                                                                              \
    if (!test::insideOwnXServer())                                                                 \
    GTEST_SKIP() << "runs inside its own X server only"

#define DRIVER_ONLY(server)                                                                        \
    if (test::insideOwnXServer())                                                                  \
        GTEST_SKIP() << "driver";                                                                  \
    if (!(server).ok())                                                                            \
    GTEST_SKIP() << "Xvfb is not installed"

QImage importCrop(const QRect &r) {
    const auto png = test::runProgram(
        "import", {"-window", "root", "-crop",
                   QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                   "+repage", "png:-"});
    return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32) : QImage();
}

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
    ASSERT_TRUE(server.run("xrandr", {"--setmonitor", "left", "960/254x1080/286+0+0", "screen"}));
    ASSERT_TRUE(server.run("xrandr", {"--setmonitor", "right", "960/254x1080/286+960+0", "none"}));
    QString out;
    EXPECT_TRUE(server.runTest("InsideOwnServer.SecondMonitor", &out)) << out.toStdString();
}

TEST(InsideOwnServer, SecondMonitor) {
    INSIDE_ONLY();
    CaptureEngine::setContentSourceForTesting({});
    const ShareableContent content = CaptureEngine::content();
    ASSERT_EQ(content.displays.size(), 2u);
    EXPECT_EQ(content.displays[0].name.toStdString(), "left");
    EXPECT_EQ(content.displays[1].name.toStdString(), "right");
    EXPECT_EQ(content.displays[1].bounds, QRectF(960, 0, 960, 1080));

    test::PatternWindow window(QRect(1000, 100, 200, 150), test::testPattern({200, 150}, 5));
    const QRectF region(1010, 120, 150, 100); // display space, on the right monitor
    const CaptureDisplay *d = CaptureEngine::display(region.center(), content);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name.toStdString(), "right");
    EXPECT_EQ(CaptureEngine::sourceRect(region, *d), QRectF(50, 120, 150, 100));
    EXPECT_EQ(CaptureEngine::scale(*d), 1.0); // a QScreen shows it

    const QImage ours =
        CaptureEngine::captureRect(ScreenSpace::toScreen(region, Geometry::primaryScreenHeight()));
    const QImage theirs = importCrop(region.toRect());
    ASSERT_FALSE(theirs.isNull());
    ASSERT_EQ(ours.size(), theirs.size());
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            differing += (ours.pixel(x, y) & 0xffffff) != (theirs.pixel(x, y) & 0xffffff);
    EXPECT_EQ(differing, 0);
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
    for (int i = 0; i < 100 && !ScreenCapture::compositorRunning(); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(ScreenCapture::compositorRunning());
    const QImage pattern = test::testPattern({240, 160}, 9);
    test::PatternWindow window(QRect(300, 200, 240, 160), pattern, false);
    QImage red(120, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    test::PatternWindow cover(QRect(400, 250, 120, 100), red, false);
    QThread::msleep(200);

    CaptureEngine::setContentSourceForTesting({});
    const ShareableContent content = CaptureEngine::content();
    const CaptureWindow *found = nullptr;
    for (const auto &w : content.windows)
        if (w.windowID == window.id())
            found = &w;
    ASSERT_NE(found, nullptr);
    bool uncovered = false;
    const CapturedImage shot = CaptureEngine::captureWindow(*found, std::nullopt, &uncovered);
    EXPECT_TRUE(uncovered);
    ASSERT_EQ(shot.cgImage.size(), pattern.size());
    int differing = 0;
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            differing += (shot.cgImage.pixel(x, y) & 0xffffff) != (pattern.pixel(x, y) & 0xffffff);
    EXPECT_EQ(differing, 0);
    // The screen itself shows the cover there.
    const QImage screen = importCrop(QRect(450, 300, 1, 1));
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
    for (int swing = 0; swing < 8; ++swing)
        for (int step = 0; step < 5; ++step) {
            // Relative moves go through XTest, as a real mouse would (an absolute move warps
            // the pointer, which no device reports).
            args << "sleep"
                 << "0.01"
                 << "mousemove_relative"
                 << "--" << QString::number(swing % 2 == 0 ? 40 : -40) << "0";
        }
    int motions = 0;
    const int token =
        PointerHook::shared().subscribe([&](const PointerHook::Event &) { ++motions; });
    QProcess xdotool;
    xdotool.start("xdotool", args);
    ASSERT_TRUE(xdotool.waitForStarted(3000)) << "xdotool is not installed";
    while (xdotool.state() != QProcess::NotRunning)
        pump(10);
    pump(150);
    PointerHook::shared().unsubscribe(token);
    EXPECT_GT(motions, 20);
    EXPECT_EQ(fired, 1);
}
