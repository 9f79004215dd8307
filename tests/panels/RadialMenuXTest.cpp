#include "HotKeyCenterTestSupport.h"
#include "LookGrab.h"
#include "foundation/geometry/Geometry.h"
#include "panels/HUDModifierTap.h"
#include "panels/RadialMenu.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenSpace.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace pictavo;

namespace {

bool hudXReady(std::string *why) {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        *why = "needs an X display (the xcb platform)";
        return false;
    }
    for (const char *tool : {"xdotool", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *why = std::string("needs ") + tool;
            return false;
        }
    return true;
}

} // namespace

TEST(HUDModifierTapX, HoldingCtrlShiftOpensTheHUDUntilRelease) {
    std::string why;
    if (!hudXReady(&why))
        GTEST_SKIP() << why;
    test::HotKeyEffectsRecorder rec;
    RadialMenu &menu = RadialMenu::shared();
    HUDModifierTap &tap = HUDModifierTap::shared();
    tap.start();
    ASSERT_TRUE(tap.isStarted()) << "XInput 2 raw key events are unavailable";

    QProcess hold;
    bool openedDuringHold = false;
    QRect openedAt;
    hold.start(QStringLiteral("xdotool"),
               {QStringLiteral("keydown"), QStringLiteral("ctrl+shift"), QStringLiteral("sleep"),
                QStringLiteral("0.5"), QStringLiteral("keyup"), QStringLiteral("ctrl+shift")});
    test::eventuallyTrue(
        [&] {
            if (menu.isVisible() && !openedDuringHold) {
                openedDuringHold = true;
                openedAt = menu.panel()->geometry();
            }
            return hold.state() == QProcess::NotRunning;
        },
        5000);
    EXPECT_TRUE(openedDuringHold);
    EXPECT_EQ(openedAt.top(), QGuiApplication::primaryScreen()->availableGeometry().top() + 8);
    EXPECT_TRUE(test::eventuallyTrue([&] { return !menu.isVisible(); }, 1000));

    // A wheel notch outside the held HUD closes it while the keys are still held: the keys go
    // down, the HUD opens, the wheel turns, and only once the HUD has closed are they released
    // (a HUD the wheel left open would close only at the release, which never comes first).
    test::hotKeyRun(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5"),
                     QStringLiteral("keydown"), QStringLiteral("ctrl+shift")});
    const bool openedWhileHeld = test::eventuallyTrue([&] { return menu.isVisible(); }, 5000);
    bool closedWhileHeld = false;
    if (openedWhileHeld) {
        test::hotKeyRun(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("5")});
        closedWhileHeld = test::eventuallyTrue([&] { return !menu.isVisible(); }, 5000);
    }
    test::hotKeyRun(QStringLiteral("xdotool"),
                    {QStringLiteral("keyup"), QStringLiteral("ctrl+shift")});
    ASSERT_TRUE(openedWhileHeld) << "holding the keys did not open the HUD";
    EXPECT_TRUE(closedWhileHeld) << "the wheel did not close the HUD while the keys were held";
    EXPECT_TRUE(test::eventuallyTrue([&] { return !menu.isVisible(); }, 1000));

    // A quick tap opens nothing.
    test::hotKeyRun(QStringLiteral("xdotool"),
                    {QStringLiteral("key"), QStringLiteral("ctrl+shift")});
    test::eventuallyTrue([] { return false; }, 400);
    EXPECT_FALSE(menu.isVisible());
    tap.stop();
    EXPECT_TRUE(rec.calls.empty());
}

TEST(RadialMenuX, AClickOutsideClosesTheHUDAndATileClickRunsIt) {
    std::string why;
    if (!hudXReady(&why))
        GTEST_SKIP() << why;
    test::HotKeyEffectsRecorder rec;
    RadialMenu &menu = RadialMenu::shared();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QPointF centre =
        ScreenSpace::toScreen(QPointF(avail.center()), Geometry::primaryScreenHeight());
    auto click = [](QPoint p) {
        test::hotKeyRun(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QString::number(p.x()),
                         QString::number(p.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                         QStringLiteral("click"), QStringLiteral("1")});
    };
    menu.show(centre, false);
    ASSERT_TRUE(test::eventuallyTrue([&] { return menu.panel()->isVisible(); }, 2000));
    test::eventuallyTrue([] { return false; }, 300);
    click(avail.topLeft() + QPoint(20, 20));
    EXPECT_TRUE(test::eventuallyTrue([&] { return !menu.isVisible(); }, 2000));

    menu.show(centre, false);
    test::eventuallyTrue([] { return false; }, 300);
    const QRect panel = menu.panel()->geometry();
    // What the screen shows, for a person to look at (outside the repository).
    test::saveLookGrab(QGuiApplication::primaryScreen()->grabWindow(
                           0, panel.x() - 20, panel.y() - 20, panel.width() + 40,
                           panel.height() + 40),
                       "hud", "screen-pointer");
    click(panel.topLeft() + QPoint(14 + 84 + 4 + 42, 14 + 32)); // the second tile: Window
    EXPECT_TRUE(test::eventuallyTrue([&] { return !rec.calls.empty(); }, 2000));
    EXPECT_EQ(rec.calls, std::vector<std::string>{"captureWindow"});
    EXPECT_FALSE(menu.isVisible());
}

namespace {
// Where a top-level X window stands in the root window's stacking order (bottom first).
int hudStackIndex(xcb_connection_t *c, xcb_window_t root, xcb_window_t w) {
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return -1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    int index = -1;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        if (children[i] == w)
            index = i;
    std::free(tree);
    return index;
}
} // namespace

TEST(RadialMenuX, ACoveredControlCenterPanelComesBackToTheFront) {
    std::string why;
    if (!hudXReady(&why))
        GTEST_SKIP() << why;
    test::HotKeyEffectsRecorder rec;
    RadialMenu &menu = RadialMenu::shared();
    menu.showForControlCenter(std::nullopt);
    ASSERT_TRUE(menu.panel()->isVisible());
    test::eventuallyTrue([] { return false; }, 100);
    // Another window opens over the whole screen before the half-second check.
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint);
    cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
    cover.show();
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto panelId = static_cast<xcb_window_t>(menu.panel()->winId());
    const auto coverId = static_cast<xcb_window_t>(cover.winId());
    test::eventuallyTrue([&] { return hudStackIndex(c, root, coverId) >= 0; }, 1000);
    test::eventuallyTrue([] { return false; }, 100);
    EXPECT_LT(hudStackIndex(c, root, panelId), hudStackIndex(c, root, coverId));
    test::eventuallyTrue([] { return false; }, 600);
    EXPECT_GT(hudStackIndex(c, root, panelId), hudStackIndex(c, root, coverId));
    xcb_disconnect(c);
    menu.dismiss();
}

// Two seconds after every start the HUD is built ahead of its first opening. An X server without
// a compositor draws a window at opacity 0 all the same: there the HUD's window is made but never
// mapped (it used to show whole in the screen's corner for 0.2 s); its first opening maps it.
TEST(RadialMenuX, TheWarmUpShowsNothingWithoutACompositor) {
    std::string why;
    if (!hudXReady(&why))
        GTEST_SKIP() << why;
    if (ScreenCapture::compositorRunning())
        GTEST_SKIP() << "a compositor runs on this display";
    test::HotKeyFakeClock clock;
    RadialMenu menu{clock.scheduler()};
    menu.prewarm();
    ASSERT_NE(menu.panel(), nullptr);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const auto panelId = static_cast<xcb_window_t>(menu.panel()->winId());
    // The window's map state as the server has it; unmapped for one it does not know yet.
    const auto mapState = [&] {
        QCoreApplication::processEvents();
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, panelId), nullptr);
        const int state = a ? a->map_state : XCB_MAP_STATE_UNMAPPED;
        std::free(a);
        return state;
    };
    bool mapped = false;
    // Through the 0.2 s for which the warm-up orders the panel front where it stays unseen.
    for (int step = 0; step < 25; ++step) {
        mapped = mapped || mapState() != XCB_MAP_STATE_UNMAPPED;
        clock.advance(0.01);
    }
    EXPECT_FALSE(mapped) << "the warm-up put the HUD on the screen";
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    menu.show(ScreenSpace::toScreen(QPointF(avail.center()), Geometry::primaryScreenHeight()),
              false);
    EXPECT_TRUE(test::eventuallyTrue([&] { return mapState() == XCB_MAP_STATE_VIEWABLE; }, 5000));
    menu.dismiss();
    xcb_disconnect(c);
}
