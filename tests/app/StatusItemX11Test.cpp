#include "app/status/StatusItem.h"
#include "LookGrab.h"
#include "TimerMark.h"
#include "foundation/Localization.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace pictavo {
namespace {

void waitInTray(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

bool waitInTrayUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        waitInTray(20);
    }
    return done();
}

// Opens the menu and waits until it stays open: a popup opened just after the last one closed can
// be closed again by that close's late events on the X server.
bool openMenuSteadily(StatusItem &item) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        item.popMenu();
        if (!waitInTrayUntil([&] { return item.menu()->isVisible(); }, 1000))
            continue;
        waitInTray(250);
        if (item.menu()->isVisible())
            return true;
    }
    return false;
}

void xdotool(const QStringList &args) {
    QProcess::execute(QStringLiteral("xdotool"), args);
}

// The icon in a real tray (trayer on the X server), clicked with xdotool: a single click opens
// the menu only after the double-click interval, a double click shows the last editor and no
// menu, a right click opens the menu at once. The menus are grabbed to /tmp.
TEST(StatusItemX11, TrayClicksOpenTheMenuOrTheEditor) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs trayer and xdotool";
    QProcess tray;
    tray.start(QStringLiteral("trayer"),
               {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                "--transparent", "false", "--tint", "0x303030"});
    ASSERT_TRUE(tray.waitForStarted(3000));
    ASSERT_TRUE(waitInTrayUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));

    L10n::shared().setLanguage(AppLanguage::ja);
    int lastShown = 0;
    StatusItem::Hooks hooks;
    hooks.showLastEditor = [&] { ++lastShown; };
    hooks.perform = [](StatusMenuModel::Command) {};
    hooks.recentCaptures = [](int) { return std::vector<std::filesystem::path>(); };
    hooks.isRecording = [] { return false; };
    hooks.shortcuts = [] {
        return std::map<std::string, KeyCombo>{
            {"captureWindow", {0, KeyCombo::controlFlag | KeyCombo::shiftFlag}}};
    };
    StatusItem item(hooks);
    item.show();
    // The icon reports its place once the tray has embedded it.
    ASSERT_TRUE(waitInTrayUntil(
        [&] { return item.tray().geometry().isValid() && item.tray().geometry().x() > 0; }, 5000));
    const QPoint centre = item.tray().geometry().center();
    const QString x = QString::number(centre.x()), y = QString::number(centre.y());
    const int interval = QApplication::doubleClickInterval();

    // What the clicks do is told by the order of the program's own timers against marks of the
    // test's, started as the tray reports each click, not by how long the test slept: a busy
    // machine delays both alike. A mark of half the double-click interval, due before the menu's
    // own timer, must have fired when a single click's menu shows, and must not have (or not yet
    // be started) when a right click's shows.
    std::optional<test::TimerMark> sinceClick;
    std::optional<bool> markedAtShow;
    QObject::connect(&item.tray(), &QSystemTrayIcon::activated, item.menu(),
                     [&](QSystemTrayIcon::ActivationReason) {
                         sinceClick.emplace(std::chrono::milliseconds(interval / 2));
                     });
    QObject::connect(item.menu(), &QMenu::aboutToShow, item.menu(), [&] {
        if (!markedAtShow)
            markedAtShow = sinceClick && sinceClick->fired();
    });
    const int hangMs = 20000;

    xdotool({"mousemove", x, y, "click", "1"});
    ASSERT_TRUE(waitInTrayUntil([&] { return item.menu()->isVisible(); }, hangMs))
        << "a single click opened no menu";
    ASSERT_TRUE(markedAtShow.has_value());
    EXPECT_TRUE(*markedAtShow) << "the menu did not wait for a second click";
    waitInTray(300);
    int items = 0;
    for (QAction *a : item.menu()->actions())
        items += !a->isSeparator();
    EXPECT_EQ(items, 20);
    test::saveLookGrab(item.menu()->grab(), "status-menu", "ja");
    item.menu()->hide();
    waitInTray(300);

    // A double click shows the last editor; no menu follows it, checked once a mark of the
    // whole interval and more, started after the editor was asked for, has fired.
    markedAtShow.reset();
    xdotool({"mousemove", x, y, "click", "--repeat", "2", "--delay", "60", "1"});
    ASSERT_TRUE(waitInTrayUntil([&] { return lastShown > 0; }, hangMs))
        << "a double click did not show the last editor";
    {
        const test::TimerMark pastTheInterval(std::chrono::milliseconds(interval + 100));
        waitInTrayUntil([&] { return pastTheInterval.fired(); }, hangMs);
    }
    EXPECT_EQ(lastShown, 1);
    EXPECT_FALSE(markedAtShow.has_value()) << "a double click opened a menu";
    EXPECT_FALSE(item.menu()->isVisible()) << "a double click opened a menu";

    // The tray opens a right click's menu itself, before it reports the click.
    sinceClick.reset();
    xdotool({"mousemove", x, y, "click", "3"});
    ASSERT_TRUE(waitInTrayUntil([&] { return item.menu()->isVisible(); }, hangMs))
        << "a right click opened no menu";
    ASSERT_TRUE(markedAtShow.has_value());
    EXPECT_FALSE(*markedAtShow) << "a right click's menu waited as a single click's does";
    item.menu()->hide();
    waitInTray(200);

    L10n::shared().setLanguage(AppLanguage::en);
    waitInTray(100);
    item.popMenu();
    EXPECT_TRUE(waitInTrayUntil([&] { return item.menu()->isVisible(); }, 1000));
    waitInTray(300);
    test::saveLookGrab(item.menu()->grab(), "status-menu", "en");
    item.menu()->hide();
    tray.kill();
    tray.waitForFinished(2000);
}

// The menu shows Quit's own keys, Ctrl+Q, and pressing them while it is open quits; Super+Q, the
// chord the old label named, does nothing.
TEST(StatusItemX11, CtrlQInTheOpenMenuQuits) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs xdotool";
    L10n::shared().setLanguage(AppLanguage::en);
    std::vector<StatusMenuModel::Command> performed;
    StatusItem::Hooks hooks;
    hooks.perform = [&](StatusMenuModel::Command c) { performed.push_back(c); };
    hooks.recentCaptures = [](int) { return std::vector<std::filesystem::path>(); };
    hooks.isRecording = [] { return false; };
    hooks.shortcuts = [] { return std::map<std::string, KeyCombo>(); };
    StatusItem item(hooks);
    QAction *quit = item.action(StatusMenuModel::Command::quit);
    ASSERT_TRUE(quit);
    EXPECT_TRUE(quit->text().endsWith(QStringLiteral("\tCtrl+Q")) ||
                quit->shortcut().toString() == "Ctrl+Q")
        << quit->text().toStdString();

    for (const char *keys : {"super+q", "q", "ctrl+q"}) {
        ASSERT_TRUE(openMenuSteadily(item)) << keys;
        xdotool({"key", keys});
        waitInTray(300);
        if (std::string(keys) != "ctrl+q") {
            EXPECT_TRUE(performed.empty()) << keys;
            item.menu()->hide();
            waitInTray(100);
        }
    }
    // A busy machine may take longer than the pause above to deliver the chord.
    waitInTrayUntil([&] { return !performed.empty(); }, 3000);
    EXPECT_EQ(performed, std::vector<StatusMenuModel::Command>{StatusMenuModel::Command::quit});
    EXPECT_FALSE(item.menu()->isVisible());
}

} // namespace
} // namespace pictavo
