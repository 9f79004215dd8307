#include "panels/RadialMenu.h"
#include "LookGrab.h"
#include "HotKeyCenterTestSupport.h"
#include "foundation/Settings.h"
#include "foundation/geometry/Geometry.h"
#include "panels/HUDTile.h"
#include "panels/HotKeyCenter.h"
#include "panels/ShakeHUDView.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenSpace.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The primary screen's visible frame in screen space.
QRectF radialTestVisible() {
    return ScreenSpace::toScreen(QRectF(QGuiApplication::primaryScreen()->availableGeometry()),
                                 Geometry::primaryScreenHeight());
}

struct RadialMenuFixture {
    test::HotKeyEffectsRecorder rec;
    test::HotKeyFakeClock clock;
    RadialMenu menu{clock.scheduler()};

    RadialMenuFixture() {
        Settings::shared().setShortcuts({});
        Settings::shared().defaults().remove("hud.peer.h");
    }
    ~RadialMenuFixture() {
        Settings::shared().setShortcuts({});
        Settings::shared().defaults().remove("hud.peer.h");
    }
    QPointF centre() const { return radialTestVisible().center(); }
};

// Saves a widget's picture for a person to look at (outside the repository).
void radialGrab(QWidget *w, const QString &name) {
    test::saveLookGrab(w->grab(), "hud", name);
}

} // namespace

TEST(RadialMenu, EachFormHasItsSize) {
    const struct {
        const char *name;
        bool recording;
        bool shortcut;
        int form; // 0 pointer, 1 Control Center, 2 hold
        QSize size;
    } cases[] = {
        {"pointer", false, false, 0, {376, 160}},
        {"pointer-shortcut", false, true, 0, {376, 184}},
        {"control-center", false, false, 1, {728, 92}},
        {"recording", true, false, 0, {200, 92}},
        {"hold", false, false, 2, {582, 74}}, // 582.4 × 73.6 points on whole pixels
    };
    for (const auto &c : cases) {
        RadialMenuFixture f;
        f.rec.recording = c.recording;
        if (c.shortcut)
            Settings::shared().setShortcuts({{"captureArea", {96, 0x120000}}});
        if (c.form == 0)
            f.menu.show(f.centre(), false);
        else if (c.form == 1)
            f.menu.showForControlCenter(std::nullopt);
        else
            f.menu.showForModifier();
        ASSERT_TRUE(f.menu.isVisible()) << c.name;
        EXPECT_EQ(f.menu.panel()->size(), c.size) << c.name;
        radialGrab(f.menu.panel(), QString::fromLatin1(c.name));
        f.menu.dismiss();
    }
}

TEST(RadialMenu, PlacementOnTheScreen) {
    RadialMenuFixture f;
    const QRectF vf = radialTestVisible();
    f.menu.show(QPointF(vf.right() - 10, vf.center().y()), true);
    auto frame = f.menu.debugPanelFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->right(), vf.right()); // flush with the right edge
    EXPECT_EQ(frame->center().y(), std::round(vf.center().y() - 80) + 80);
    f.menu.dismiss();
    EXPECT_EQ(f.menu.debugPanelFrame(), std::nullopt);

    f.menu.mouseLocation = [&] { return vf.center(); };
    f.menu.showForModifier();
    frame = f.menu.debugPanelFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bottom(), vf.bottom() - 8); // 8 under the top (screen space: y up)
    EXPECT_NEAR(frame->center().x(), vf.center().x(), 1);
    // In the window system's own coordinates too: 8 pixels below the available area's top.
    EXPECT_EQ(f.menu.panel()->geometry().top(),
              QGuiApplication::primaryScreen()->availableGeometry().top() + 8);
}

TEST(RadialMenu, NothingOpensDuringASelectionAndSecondOpeningsAreIgnored) {
    RadialMenuFixture f;
    f.rec.selectionOpen = true;
    f.menu.show(f.centre(), false);
    f.menu.showForModifier();
    f.menu.showForControlCenter(std::nullopt);
    EXPECT_FALSE(f.menu.isVisible());
    f.rec.selectionOpen = false;
    f.menu.show(f.centre(), false);
    const QRectF first = *f.menu.debugPanelFrame();
    f.menu.show(f.centre() + QPointF(100, 100), false);
    EXPECT_EQ(*f.menu.debugPanelFrame(), first);
}

TEST(RadialMenu, TilesRunTheirActionAfterTheHUDCloses) {
    RadialMenuFixture f;
    f.menu.show(f.centre(), false);
    ShakeHUDView *hud = f.menu.hud();
    ASSERT_EQ(hud->tiles().size(), 8u);
    HUDTile *window = hud->tiles()[1];

    // Pressed on the tile, released outside it: nothing runs, the highlight clears.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_GT(window->fill(), 0);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(-20, 10));
    EXPECT_EQ(window->fill(), 0);
    f.clock.advance(1);
    EXPECT_TRUE(f.rec.calls.empty());
    EXPECT_TRUE(f.menu.isVisible());

    // Released inside: the HUD closes and the action follows 0.05 s later, once.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(f.menu.isVisible());
    f.clock.advance(0.04);
    EXPECT_TRUE(f.rec.calls.empty());
    f.clock.advance(0.02);
    EXPECT_EQ(f.rec.calls, std::vector<std::string>{"captureWindow"});
    f.clock.advance(1);
    EXPECT_EQ(f.rec.calls.size(), 1u);

    // A press on the background between tiles closes without an action.
    f.menu.show(f.centre(), false);
    QTest::mouseClick(f.menu.hud(), Qt::LeftButton, {}, QPoint(100, 91));
    EXPECT_FALSE(f.menu.isVisible());
    f.clock.advance(1);
    EXPECT_EQ(f.rec.calls.size(), 1u);

    // Escape closes too.
    f.menu.show(f.centre(), true);
    QTest::keyClick(f.menu.panel(), Qt::Key_Escape);
    EXPECT_FALSE(f.menu.isVisible());
}

TEST(RadialMenu, EveryTileNamesItsActionAndShowsItsShortcut) {
    RadialMenuFixture f;
    Settings::shared().setShortcuts({{"captureArea", {96, 0x120000}}});
    f.menu.show(f.centre(), false);
    const auto &tiles = f.menu.hud()->tiles();
    const std::vector<std::string> expected{
        "captureArea",      "captureWindow",   "captureFullscreen",    "scrollCapture",
        "captureWithTimer", "toggleRecording", "toggleRecording(gif)", "captureOCR"};
    EXPECT_EQ(tiles[0]->shortcutLabel()->text(), QStringLiteral("Ctrl+Shift+F5"));
    for (std::size_t i = 1; i < tiles.size(); ++i)
        EXPECT_TRUE(tiles[i]->shortcutLabel()->text().isEmpty()) << i;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        f.rec.calls.clear();
        if (!f.menu.isVisible())
            f.menu.show(f.centre(), false);
        QTest::mouseClick(f.menu.hud()->tiles()[i], Qt::LeftButton, {}, QPoint(20, 20));
        f.clock.advance(0.1);
        EXPECT_EQ(f.rec.calls, std::vector<std::string>{expected[i]}) << i;
    }
    // Without shortcuts the titles sit 9 above the tile's bottom, with them 21.
    Settings::shared().setShortcuts({});
    NotificationCenter::shared().post(HotKeyCenter::changedNotification);
    f.menu.show(f.centre(), false);
    HUDTile *tile = f.menu.hud()->tiles()[0];
    EXPECT_EQ(tile->height(), 64);
    EXPECT_EQ(tile->height() - tile->label()->geometry().bottom() - 1, 9);
    EXPECT_EQ(tile->shortcutLabel(), nullptr);
}

TEST(RadialMenu, ShortcutChangesRebuildOnlyAClosedHUD) {
    RadialMenuFixture f;
    f.menu.show(f.centre(), false);
    ShakeHUDView *open = f.menu.hud();
    Settings::shared().setShortcuts({{"captureArea", {96, 0x120000}}});
    NotificationCenter::shared().post(HotKeyCenter::changedNotification);
    EXPECT_EQ(f.menu.hud(), open); // the open HUD keeps its labels
    f.menu.dismiss();
    f.menu.show(f.centre(), false);
    EXPECT_EQ(f.menu.hud(), open); // same form: the kept view is reused
    f.menu.dismiss();
    NotificationCenter::shared().post(HotKeyCenter::changedNotification);
    EXPECT_EQ(f.menu.hud(), nullptr);
    f.menu.show(f.centre(), false);
    EXPECT_EQ(f.menu.hud()->tiles()[0]->shortcutLabel()->text(), QStringLiteral("Ctrl+Shift+F5"));
}

TEST(RadialMenu, TheStopTileShowsTheElapsedRecordingTime) {
    RadialMenuFixture f;
    f.rec.recording = true;
    f.rec.startedAt = QDateTime::currentDateTime().addMSecs(-65020);
    f.menu.show(f.centre(), false);
    ShakeHUDView *hud = f.menu.hud();
    ASSERT_TRUE(hud->recording());
    ASSERT_EQ(hud->tiles().size(), 1u);
    // 65 s when the tile was made; a loaded machine may take past the next whole second before
    // the label is read, and the tile's own timer then shows 66.
    const qint64 now = f.rec.startedAt->msecsTo(QDateTime::currentDateTime()) / 1000;
    const QString label = hud->stopTimeLabel()->text();
    EXPECT_TRUE(label == QStringLiteral("01:05") || (now > 65 && label == QStringLiteral("01:06")))
        << label.toStdString();
    EXPECT_TRUE(hud->timerRunning());
    EXPECT_LT(hud->tiles()[0]->geometry().right(), hud->width() / 2);
    // Past 99 minutes the minutes keep counting: the running timer picks up the new start.
    f.rec.startedAt = QDateTime::currentDateTime().addMSecs(-6000000);
    test::eventuallyTrue(
        [&] { return hud->stopTimeLabel()->text().startsWith("100:0") || !hud->timerRunning(); },
        10000);
    // The HUD closes on any press outside it, and on the shared X server of a test run another
    // test's xdotool clicks are such presses.
    if (!hud->timerRunning())
        GTEST_SKIP() << "a press from another X client closed the HUD during the wait";
    const qint64 later = f.rec.startedAt->msecsTo(QDateTime::currentDateTime()) / 1000;
    const QString shown = hud->stopTimeLabel()->text();
    EXPECT_TRUE(shown == QStringLiteral("100:%1").arg(later - 6000, 2, 10, QChar('0')) ||
                shown == QStringLiteral("100:%1").arg(later - 6001, 2, 10, QChar('0')))
        << shown.toStdString() << " after " << later << " s, timer running " << hud->timerRunning();
    radialGrab(f.menu.panel(), QStringLiteral("recording-running"));
    QTest::mouseClick(hud->tiles()[0], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(hud->timerRunning());
    f.clock.advance(0.1);
    EXPECT_EQ(f.rec.calls, std::vector<std::string>{"toggleRecording"});
}

TEST(RadialMenu, DismissRunsItsActionAtOnceWhenHidden) {
    RadialMenuFixture f;
    int ran = 0;
    f.menu.dismiss([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    f.menu.show(f.centre(), false);
    f.menu.dismiss([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    f.clock.advance(0.05);
    EXPECT_EQ(ran, 2);
}

// The warm-up builds the panel unseen. Where a window at opacity 0 stays unseen (X11 with a
// compositor) it is ordered front so for 0.2 s; elsewhere it is never shown (it flashed whole
// on X11 without a compositor, and took the keyboard focus on Wayland), only its native window
// made. Either way the first opening shows it, opaque.
TEST(RadialMenu, PrewarmBuildsThePanelWithoutShowingIt) {
    for (const bool unseen : {true, false}) {
        SCOPED_TRACE(unseen ? "opacity hides windows" : "opacity is not honoured");
        RadialMenuFixture f;
        f.menu.transparentStaysUnseen = [unseen] { return unseen; };
        f.menu.prewarm();
        ASSERT_NE(f.menu.panel(), nullptr);
        EXPECT_FALSE(f.menu.isVisible());
        EXPECT_EQ(f.menu.debugPanelFrame(), std::nullopt);
        EXPECT_EQ(f.menu.panel()->isVisible(), unseen);
        EXPECT_EQ(f.menu.panel()->windowOpacity(), unseen ? 0 : 1);
        EXPECT_TRUE(f.menu.panel()->testAttribute(Qt::WA_WState_Created));
        f.clock.advance(0.2);
        EXPECT_FALSE(f.menu.panel()->isVisible());
        EXPECT_EQ(f.menu.panel()->windowOpacity(), 1);
        f.menu.show(f.centre(), false);
        EXPECT_TRUE(f.menu.panel()->isVisible());
        EXPECT_EQ(f.menu.panel()->windowOpacity(), 1);
        f.menu.dismiss();
    }
}

TEST(RadialMenu, ControlCenterFormWaitsForTheSiblingOrFallsBack) {
    const QVariantMap peerOnScreen{{"app", "tarnvale"}, {"visible", true}, {"x", 200.4},
                                   {"y", 150.0},        {"w", 400.0},      {"h", 100.0}};
    { // No answer: on screen after 0.7 s, vertically centred.
        RadialMenuFixture f;
        Settings::shared().defaults().setDouble("hud.peer.h", 100);
        f.menu.showForControlCenter(std::nullopt);
        EXPECT_TRUE(f.menu.ccWaitingPeer());
        EXPECT_FALSE(f.menu.panel()->isVisible());
        f.clock.advance(0.69);
        EXPECT_FALSE(f.menu.panel()->isVisible());
        f.clock.advance(0.02);
        EXPECT_TRUE(f.menu.panel()->isVisible());
        EXPECT_NEAR(f.menu.debugPanelFrame()->center().y(), radialTestVisible().center().y(), 1);
    }
    { // An answer at 0.3 s: 0.08 s later above the sibling; the fallback never fires.
        RadialMenuFixture f;
        Settings::shared().defaults().setDouble("hud.peer.h", 100);
        f.menu.showForControlCenter(std::nullopt);
        f.clock.advance(0.3);
        f.menu.receiveLayout(peerOnScreen);
        f.clock.advance(0.07);
        EXPECT_FALSE(f.menu.panel()->isVisible());
        f.clock.advance(0.02);
        EXPECT_TRUE(f.menu.panel()->isVisible());
        EXPECT_FALSE(f.menu.ccWaitingPeer());
        EXPECT_EQ(f.menu.debugPanelFrame()->topLeft(), QPointF(200, 258));
        f.menu.panel()->move(f.menu.panel()->pos() + QPoint(3, 0)); // a fallback would move it
        f.clock.advance(1);
        EXPECT_EQ(f.menu.debugPanelFrame()->topLeft(), QPointF(203, 258));
    }
    { // Ignored: own announcements, hidden siblings, missing numbers; the height is kept.
        RadialMenuFixture f;
        f.menu.showForControlCenter(std::nullopt);
        const QPointF before = f.menu.debugPanelFrame()->topLeft();
        QVariantMap own = peerOnScreen, hidden = peerOnScreen, partial = peerOnScreen,
                    text = peerOnScreen;
        own["app"] = "pictavo";
        hidden["visible"] = false;
        partial.remove("h");
        text["x"] = "200";
        for (const QVariantMap &m : {own, hidden, partial, text})
            f.menu.receiveLayout(m);
        f.clock.advance(0.2);
        EXPECT_EQ(f.menu.debugPanelFrame()->topLeft(), before);
        EXPECT_FALSE(Settings::shared().defaults().number("hud.peer.h"));
        // A sibling on no screen of the HUD's only stores its height.
        QVariantMap far = peerOnScreen;
        far["x"] = 50000.0;
        far["h"] = 120.0;
        f.menu.receiveLayout(far);
        f.clock.advance(0.2);
        EXPECT_EQ(f.menu.debugPanelFrame()->topLeft(), before);
        EXPECT_EQ(Settings::shared().defaults().number("hud.peer.h"), 120.0);
        // Visible given as a number counts.
        QVariantMap numeric = peerOnScreen;
        numeric["visible"] = 1;
        f.menu.receiveLayout(numeric);
        f.clock.advance(0.1);
        EXPECT_EQ(f.menu.debugPanelFrame()->topLeft(), QPointF(200, 258));
    }
}

TEST(RadialMenu, HotKeyActionsCloseTheHUDFirst) {
    test::HotKeyEffectsRecorder rec;
    RadialMenu &menu = RadialMenu::shared();
    menu.show(radialTestVisible().center(), false);
    ASSERT_TRUE(menu.isVisible());
    HotKeyCenterActions::perform(ShortcutAction::captureArea);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(rec.calls.empty()); // after the closing delay, not at once
    EXPECT_TRUE(test::eventuallyTrue([&] { return !rec.calls.empty(); }, 1000));
    EXPECT_EQ(rec.calls, std::vector<std::string>{"captureArea"});

    // showHUDMenu toggles the HUD at the pointer and runs nothing else.
    HotKeyCenterActions::perform(ShortcutAction::showHUDMenu);
    EXPECT_TRUE(menu.isVisible());
    HotKeyCenterActions::perform(ShortcutAction::showHUDMenu);
    EXPECT_FALSE(menu.isVisible());
    test::eventuallyTrue([] { return false; }, 100);
    EXPECT_EQ(rec.calls.size(), 1u);

    // With the HUD hidden an action runs at once; unset effects only log.
    HotKeyCenterActions::perform(ShortcutAction::blankCanvas);
    EXPECT_EQ(rec.calls.back(), "newBlankCanvas");
    HotKeyCenterActions::install({});
    HotKeyCenterActions::perform(ShortcutAction::captureOCR);
}
