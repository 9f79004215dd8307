// The self-timer on a real X server with a real tray (trayer): after the area is dragged with
// xdotool the program's windows leave the screen for the countdown and come back with the
// capture, while the tray icon stays in the tray throughout.
#include "app/CaptureWiring.h"
#include "app/status/StatusItem.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCoordinator.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Keeps the event loop running for at least `ms`, even when no events are pending. The short sleep
// keeps the wait from taking a whole processor core.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Asks before each 20 ms slice and once more after the deadline, so a condition that comes true
// during the last slice still counts.
bool spinUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        spin(20);
    }
    return done();
}

// Qt's window for the embedded icon is a private class with no public header, so it is found by
// its class name. The result is null while no such window exists, which is why the callers test it
// before using it.
QWidget *trayIconWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QSystemTrayIconSys"))
            return w;
    return nullptr;
}

TEST(TimedCaptureX11, OwnWindowsLeaveForTheCountdownTheTrayIconStays) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs trayer and xdotool";
    QProcess tray;
    tray.start(QStringLiteral("trayer"),
               {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
    ASSERT_TRUE(tray.waitForStarted(3000));
    ASSERT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    StatusItem::Hooks hooks;
    hooks.showLastEditor = [] {};
    hooks.perform = [](StatusMenuModel::Command) {};
    hooks.recentCaptures = [](int) { return std::vector<std::filesystem::path>(); };
    hooks.isRecording = [] { return false; };
    hooks.shortcuts = [] { return std::map<std::string, KeyCombo>(); };
    StatusItem item(hooks);
    item.show();
    ASSERT_TRUE(spinUntil(
        [&] { return item.tray().geometry().isValid() && item.tray().geometry().x() > 0; }, 5000));
    ASSERT_NE(trayIconWindow(), nullptr);

    QWidget window;
    window.setWindowTitle(QStringLiteral("an editor"));
    window.setGeometry(600, 400, 300, 200);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.isVisible(); }, 2000));

    // Installed before the two hooks below are replaced, so that the test's own versions are the
    // ones left in place.
    CaptureWiring::installCaptureFlowHooks();
    std::vector<CapturedImage> cards;
    CaptureFlowHooks::shared().showQuickAccess = [&](const CapturedImage &c) {
        cards.push_back(c);
    };
    CaptureFlowHooks::shared().playCaptureSound = [] {};
    Settings::shared().setInt(SettingsKeys::selfTimerSeconds.key, 1);
    // The coordinator is shared by the whole process, so its state is reset before this capture
    // begins.
    CaptureCoordinator::shared().resetForTesting();
    CaptureCoordinator::shared().captureWithTimer();
    ASSERT_TRUE(spinUntil([] { return CaptureCoordinator::shared().session() != nullptr; }, 3000));
    spin(300);
    // The drag runs from (100, 100) to (300, 200), which gives the 200 x 100 picture checked
    // below. `execute` blocks until xdotool ends, so the program handles the mouse events only in
    // the wait that follows.
    QProcess::execute(QStringLiteral("xdotool"),
                      {"mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "150",
                       "mousemove", "300", "200", "sleep", "0.2", "mouseup", "1"});

    // The countdown: the window is away, the icon is not.
    ASSERT_TRUE(spinUntil([&] { return !window.isVisible(); }, 3000));
    EXPECT_TRUE(trayIconWindow() && trayIconWindow()->isVisible());
    // The limit of 5 seconds leaves ample room for the countdown, set to 1 second above.
    ASSERT_TRUE(spinUntil([&] { return !cards.empty(); }, 5000));
    // There is no further wait here: the window must already be back by the time the card is seen.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(cards[0].cgImage.size(), QSize(200, 100));
    EXPECT_TRUE(trayIconWindow() && trayIconWindow()->isVisible());
    EXPECT_TRUE(item.tray().geometry().isValid() && item.tray().geometry().x() > 0);

    // The shared hooks outlive this test, and one of them holds a reference to the local `cards`.
    // Putting empty hooks back keeps a later capture from writing into a vector that is gone.
    CaptureFlowHooks::shared() = CaptureFlowHooks{};
    tray.kill();
    tray.waitForFinished(2000);
}

} // namespace
} // namespace pictavo
