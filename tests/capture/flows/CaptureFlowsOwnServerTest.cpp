// Selections on an X server of the test's own: two monitors, and a frozen screen at twice the
// pixels per point. Each `FlowsOnOwnServer` test prepares Xvfb and runs its `FlowsInsideOwnServer`
// twin there.
#include "capture/flows/CaptureCoordinator.h"

#include "../X11TestSupport.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/OverlayWindow.h"
#include "capture/flows/SelectionView.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "FlowsWait.h"

using namespace pictavo;

namespace {

#define FLOWS_INSIDE_ONLY()                                                                        \
    if (!test::insideOwnXServer())                                                                 \
    GTEST_SKIP() << "runs inside its own X server only"

#define FLOWS_DRIVER_ONLY(server)                                                                  \
    if (test::insideOwnXServer())                                                                  \
        GTEST_SKIP() << "driver";                                                                  \
    if (!(server).ok())                                                                            \
    GTEST_SKIP() << "Xvfb is not installed"

struct FlowsRecorder {
    std::vector<CapturedImage> cards;
    FlowsRecorder() {
        CaptureCoordinator::shared().resetForTesting();
        Settings::shared().setBool(SettingsKeys::playSounds.key, false);
        auto &hooks = CaptureFlowHooks::shared();
        hooks = CaptureFlowHooks{};
        hooks.toast = [](const QString &, double) {};
        hooks.showQuickAccess = [this](const CapturedImage &c) { cards.push_back(c); };
    }
    ~FlowsRecorder() { CaptureFlowHooks::shared() = CaptureFlowHooks{}; }
};

} // namespace

TEST(FlowsOnOwnServer, TwoMonitors) {
    test::OwnXServer server;
    FLOWS_DRIVER_ONLY(server);
    ASSERT_TRUE(server.run("xrandr", {"--setmonitor", "left", "960/254x1080/286+0+0", "screen"}));
    ASSERT_TRUE(server.run("xrandr", {"--setmonitor", "right", "960/254x1080/286+960+0", "none"}));
    QString out;
    EXPECT_TRUE(server.runTest("FlowsInsideOwnServer.TwoMonitors", &out)) << out.toStdString();
}

TEST(FlowsInsideOwnServer, TwoMonitors) {
    FLOWS_INSIDE_ONLY();
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    FlowsRecorder recorder;
    test::PatternWindow pattern(QRect(0, 0, 1920, 1080), test::testPattern({1920, 1080}, 8));
    test::runProgram("xdotool", {"mousemove", "1300", "500"});
    QTest::qWait(200);
    CaptureCoordinator::shared().captureArea();
    SelectionSession *session = CaptureCoordinator::shared().session();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->overlays().size(), 2u);
    EXPECT_EQ(session->overlays()[1]->screenFrame(), QRectF(960, 0, 960, 1080));
    // The overlay under the pointer has the keyboard; each reaches 2 points past its screen.
    EXPECT_EQ(QWidget::keyboardGrabber(), session->overlays()[1]->view());
    EXPECT_EQ(session->overlays()[1]->geometry(), QRect(958, -2, 964, 1084));

    // A drag on the right monitor that runs past its left edge is cut at that edge.
    QProcess drag;
    drag.start("xdotool", {"mousedown", "1", "mousemove", "1100", "700", "mousemove", "900", "800",
                           "sleep", "0.3", "mouseup", "1"});
    FLOWS_WAIT((recorder.cards.size()) == (size_t(1)), 5000);
    EXPECT_EQ(recorder.cards[0].cgImage.size(), QSize(1300 - 960, 300));
    EXPECT_EQ(recorder.cards[0].cgImage.pixel(0, 0) & 0xffffff,
              test::testPattern({1920, 1080}, 8).pixel(960, 500) & 0xffffff);

    // Just past the seam the left overlay's frame still holds the pointer: it is the first
    // such overlay and takes the keyboard.
    test::runProgram("xdotool", {"mousemove", "961", "500"});
    QTest::qWait(200);
    CaptureCoordinator::shared().captureArea();
    session = CaptureCoordinator::shared().session();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), session->overlays()[0]->view());
    test::runProgram("xdotool", {"key", "Escape"});
    FLOWS_WAIT(CaptureCoordinator::shared().session() == nullptr, 3000);

    // Escape with the keyboard on the right monitor ends both overlays.
    test::runProgram("xdotool", {"mousemove", "1300", "500"});
    QTest::qWait(200);
    CaptureCoordinator::shared().captureArea();
    QTest::qWait(200);
    test::runProgram("xdotool", {"key", "Escape"});
    FLOWS_WAIT(CaptureCoordinator::shared().session() == nullptr, 3000);
    EXPECT_EQ(recorder.cards.size(), 1u);
}

TEST(FlowsOnOwnServer, FrozenAtDoubleScale) {
    test::OwnXServer server;
    FLOWS_DRIVER_ONLY(server);
    QString out;
    EXPECT_TRUE(
        server.runTest("FlowsInsideOwnServer.FrozenAtDoubleScale", &out, {"QT_SCALE_FACTOR=2"}))
        << out.toStdString();
}

TEST(FlowsInsideOwnServer, FrozenAtDoubleScale) {
    FLOWS_INSIDE_ONLY();
    if (QGuiApplication::primaryScreen()->devicePixelRatio() != 2)
        GTEST_SKIP() << "QT_SCALE_FACTOR not in effect";
    FlowsRecorder recorder;
    Settings::shared().setBool(SettingsKeys::freezeScreen.key, true);
    const QImage pattern = test::testPattern({1920, 1080}, 9);
    test::PatternWindow background(QRect(0, 0, 1920, 1080), pattern);
    QTest::qWait(200);
    test::runProgram("xdotool", {"mousemove", "200", "200"});
    CaptureCoordinator::shared().captureArea();
    FLOWS_WAIT(CaptureCoordinator::shared().session() != nullptr, 3000);

    // Mapped after the photograph: not in the capture.
    QImage red(400, 400, QImage::Format_RGB32);
    red.fill(Qt::red);
    test::PatternWindow late(QRect(150, 150, 400, 400), red);
    QTest::qWait(200);
    // Without a window manager the newest window is on top: the overlay goes back above it, as a
    // window manager keeps it.
    for (OverlayWindow *overlay : CaptureCoordinator::shared().session()->overlays())
        overlay->raise();
    QTest::qWait(200);
    // 100 x 50 points from (100, 100) points: X pixels (200, 200) to (400, 300).
    test::runProgram("xdotool", {"mousemove", "200", "200", "mousedown", "1", "mousemove", "300",
                                 "250", "mousemove", "400", "300", "sleep", "0.2", "mouseup", "1"});
    FLOWS_WAIT((recorder.cards.size()) == (size_t(1)), 5000);
    const CapturedImage &capture = recorder.cards[0];
    EXPECT_EQ(capture.cgImage.size(), QSize(200, 100));
    EXPECT_EQ(capture.pointSize, QSizeF(100, 50));
    const QImage expected = pattern.copy(200, 200, 200, 100).convertToFormat(QImage::Format_RGB32);
    const QImage got = capture.cgImage.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            differing += (got.pixel(x, y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff);
    EXPECT_EQ(differing, 0);
    Settings::shared().setBool(SettingsKeys::freezeScreen.key, false);
}
