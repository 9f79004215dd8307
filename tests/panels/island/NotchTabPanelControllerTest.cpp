/*
 * Drives the panel's controller with direct calls and hand-sent Qt events, then reads back its
 * state, its window and the number of dismissals. A table replays show, hide, close and drag steps
 * on a fresh fixture and pins where they lead; the later tests follow the fade, the Escape key,
 * loss of the keyboard and screen changes. Two rules run through them: a close or an accepted drop
 * tells onDismissed once while the host's own hide stays silent, and a hide during a drag waits
 * for the drag's end.
 */
#include "panels/island/NotchTabPanelController.h"
#include "../../support/EventuallyTrue.h"
#include "panels/island/NotchTabPanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#if __has_include(<qpa/qplatformnativeinterface.h>)
#include <qpa/qplatformnativeinterface.h>
// Set when Qt's private platform header is found. It picks which of the two bodies of
// AScreenPluggedInOrOutCloses is built, so the other tests need no private headers.
#define PICTAVO_NOTCH_QPA 1
#endif
#include <string>
#include <vector>

namespace pictavo {
namespace {

// Whole numbers, so toRect() gives the same rectangle without rounding when the window's geometry
// is compared.
const QRectF tabFrame(200, 0, 640, 420);

struct Fixture {
    NotchTabPanelController controller;
    int dismissed = 0;
    Fixture() {
        // The callback holds this fixture's address, so a Fixture must stay where it was built: a
        // copied callback would still count into the old object.
        controller.onDismissed = [this] { ++dismissed; };
    }
    // The null check comes first because one table row never calls show, and a window may not have
    // been made by then.
    bool onScreen() const { return controller.panel() && controller.panel()->isVisible(); }
};

// One row of the panel's transitions: the steps from a fresh controller, and where they lead.
struct Transition {
    std::string name;
    std::function<void(NotchTabPanelController &)> steps;
    bool showing;
    bool dragging;
    // A hide that came during a drag and has not been carried out yet.
    bool hidePending;
    // The real window's visibility, kept apart from showing because the two part ways in "hide
    // while dragging": the controller already counts as hidden while its window is still up.
    bool onScreen;
    // Calls to onDismissed over the whole row: 1 where a close or an accepted drop ended the
    // showing, 0 where the host hid the panel or it is still up.
    int dismissed;
};

TEST(NotchTabPanelController, TransitionsLeadWhereTheTableSays) {
    // The values after the steps follow the field order of Transition: showing, dragging,
    // hidePending, onScreen, dismissed. Four of them are bools, so a swapped pair would compile
    // without complaint.
    const std::vector<Transition> table = {
        {"show", [](auto &c) { c.show(tabFrame); }, true, false, false, true, 0},
        {"close",
         [](auto &c) {
             c.show(tabFrame);
             c.close();
         },
         false, false, false, false, 1},
        {"hide",
         [](auto &c) {
             c.show(tabFrame);
             c.hide();
         },
         false, false, false, false, 0},
        {"close while hidden", [](auto &c) { c.close(); }, false, false, false, false, 0},
        {"hide after close",
         [](auto &c) {
             c.show(tabFrame);
             c.close();
             c.hide();
         },
         false, false, false, false, 1},
        {"drag begun",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
         },
         true, true, false, true, 0},
        {"show while dragging",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             c.show(tabFrame);
         },
         true, true, false, true, 0},
        {"dropped",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             c.dragEnded(true);
         },
         false, false, false, false, 1},
        {"cancelled",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             c.dragEnded(false);
         },
         true, false, false, true, 0},
        {"hide while dragging",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             // The hide is noted, not done: showing turns false at once, but the window and the
             // drag go on until dragEnded.
             c.hide();
         },
         false, true, true, true, 0},
        {"pending hide, dropped",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             c.hide();
             // The waiting hide wins over the drop. A drop alone would dismiss and count 1, as in
             // "dropped", but the host has already asked for the panel to go, so it is told
             // nothing.
             c.dragEnded(true);
         },
         false, false, false, false, 0},
        {"pending hide, cancelled",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             c.hide();
             c.dragEnded(false);
         },
         false, false, false, false, 0},
        {"close while dragging, then dropped",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             // Both the close and the later drop could tell the host; the row pins that the two
             // together count 1, not 2.
             c.close();
             c.dragEnded(true);
         },
         false, false, false, false, 1},
        // A show takes a waiting hide back: the drag's end then leaves the panel up.
        {"pending hide, shown again, cancelled",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             c.hide();
             c.show(tabFrame);
             c.dragEnded(false);
         },
         true, false, false, true, 0},
        {"pending hide, shown again, dropped",
         [](auto &c) {
             c.show(tabFrame);
             c.dragBegan();
             c.hide();
             c.show(tabFrame);
             // With the waiting hide taken back, the drop is an ordinary one again and counts 1,
             // against 0 in "pending hide, dropped".
             c.dragEnded(true);
         },
         false, false, false, false, 1},
    };
    for (const Transition &t : table) {
        SCOPED_TRACE(t.name);
        // A new controller for every row, so neither the state nor the count carries over from the
        // row before.
        Fixture f;
        t.steps(f.controller);
        EXPECT_EQ(f.controller.isShowing(), t.showing);
        EXPECT_EQ(f.controller.isDragInProgress(), t.dragging);
        EXPECT_EQ(f.controller.isHostHidePending(), t.hidePending);
        EXPECT_EQ(f.onScreen(), t.onScreen);
        EXPECT_EQ(f.dismissed, t.dismissed);
        // The observers live while the panel is on screen.
        EXPECT_EQ(f.controller.escapeFilterInstalled(), t.onScreen);
    }
}

TEST(NotchTabPanelController, ShowsTitledAtTheGivenFrameAndFadesIn) {
    Fixture f;
    f.controller.show(tabFrame);
    NotchTabPanel *panel = f.controller.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QString("Pictavo notch tab"));
    EXPECT_EQ(panel->geometry(), tabFrame.toRect());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    // The fade works on the content widget's opacity effect, not on the window's own opacity.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(f.controller.content()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // Read before the event loop runs again, so the animation has had no time to get far from its
    // start.
    EXPECT_LT(fade->opacity(), 0.5);
    ASSERT_EVENTUALLY_EQ(fade->opacity(), 1.0, 1000);

    // A second show moves the same window and fades again from the start.
    f.controller.show(QRectF(10, 20, 640, 420));
    EXPECT_EQ(f.controller.panel(), panel);
    EXPECT_EQ(panel->geometry(), QRect(10, 20, 640, 420));
    // Read through the pointer taken after the first show, so this also relies on the second show
    // keeping the same effect object and resetting its opacity.
    EXPECT_LT(fade->opacity(), 0.5);
}

TEST(NotchTabPanelController, EscapeClosesOnceAndIsSwallowedOnlyWhileShowing) {
    Fixture f;
    QWidget other;
    other.show();
    int passed = 0;
    struct Counter : QObject {
        int *n;
        bool eventFilter(QObject *, QEvent *e) override {
            // A key click sends a press and a release; counting presses alone makes one click
            // count as one.
            if (e->type() == QEvent::KeyPress)
                ++*n;
            return false;
        }
    } counter;
    counter.n = &passed;
    other.installEventFilter(&counter);

    // Two shows: one filter, so one close and one dismissal.
    f.controller.show(tabFrame);
    f.controller.show(tabFrame);
    // The key goes to another widget, not to the panel, so the controller has to catch it with a
    // filter that sees the whole application's events.
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(f.dismissed, 1);
    EXPECT_FALSE(f.controller.isShowing());
    // Application filters run before a widget's own, so a swallowed Escape never reaches the
    // counter.
    EXPECT_EQ(passed, 0);

    // The panel is closed and its filter gone, so the same key now passes through: passed goes
    // from 0 to 1 and dismissed stays at 1.
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(f.dismissed, 1);
    EXPECT_EQ(passed, 1);
}

TEST(NotchTabPanelController, TwoShowsLeaveOneObserverOfEachKindAndCloseLeavesNone) {
    Fixture f;
    f.controller.show(tabFrame);
    f.controller.show(tabFrame);
    EXPECT_TRUE(f.controller.escapeFilterInstalled());
    EXPECT_TRUE(f.controller.resignObserverInstalled());
    // Screens added and removed, and each screen's geometry.
    EXPECT_EQ(f.controller.screenObserverCount(), 2 + QGuiApplication::screens().size());

    f.controller.close();
    EXPECT_FALSE(f.controller.escapeFilterInstalled());
    EXPECT_FALSE(f.controller.resignObserverInstalled());
    EXPECT_EQ(f.controller.screenObserverCount(), 0u);
    // A geometry change after the close reaches no observer: still one dismissal.
    emit QGuiApplication::primaryScreen()->geometryChanged(QRect(0, 0, 100, 100));
    // Delivers whatever was posted, so a close put off to the event loop would show in the count
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dismissed, 1);
}

TEST(NotchTabPanelController, LosingTheKeyboardClosesUnlessAThumbnailIsDragged) {
    Fixture f;
    f.controller.show(tabFrame);
    f.controller.dragBegan();
    // The signal is sent by hand, so the test depends on no window manager moving the real focus.
    emit f.controller.panel()->deactivated();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.controller.isShowing());

    // A cancelled drag leaves the panel up and ends the exemption, so the next deactivation closes
    // it and gives the one dismissal counted below.
    f.controller.dragEnded(false);
    emit f.controller.panel()->deactivated();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.controller.isShowing());
    EXPECT_EQ(f.dismissed, 1);
}

TEST(NotchTabPanelController, AScreenGeometryChangeCloses) {
    Fixture f;
    f.controller.show(tabFrame);
    emit QGuiApplication::primaryScreen()->geometryChanged(QRect(0, 0, 100, 100));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.controller.isShowing());
    EXPECT_EQ(f.dismissed, 1);
    // Closing hides the window and keeps it, so panel() can still be asked here.
    EXPECT_FALSE(f.controller.panel()->isVisible());
}

#ifdef PICTAVO_NOTCH_QPA
// The offscreen platform's own screen configuration, changed while the program runs: its screens
// come and go as a display plugged in or out would.
class OffscreenScreens {
public:
    OffscreenScreens() {
        native_ = QGuiApplication::platformNativeInterface();
        // Without the interface both function pointers stay null, usable() is false and the
        // destructor changes nothing.
        if (!native_)
            return;
        // The platform hands out its functions as plain pointers looked up by name, so Get and Set
        // must match the plugin's real signatures: the cast checks nothing.
        get_ = reinterpret_cast<Get>(native_->nativeResourceForIntegration("configuration"));
        set_ = reinterpret_cast<Set>(native_->nativeResourceForIntegration("setConfiguration"));
        if (get_)
            original_ = get_(native_);
    }
    // Puts the first configuration back even when an ASSERT leaves the test early, so later tests
    // don't inherit the extra screen.
    ~OffscreenScreens() {
        if (usable())
            set_(original_, native_);
    }
    bool usable() const { return get_ && set_; }
    void addSecond() {
        // Starts from the original configuration and not the current one, so calling this twice
        // still gives one extra screen.
        QJsonObject config = original_;
        QJsonArray screens = config[QStringLiteral("screens")].toArray();
        screens.append(QJsonObject{
            {"name", "notch-second"}, {"x", 4000}, {"y", 0}, {"width", 1280}, {"height", 800}});
        config[QStringLiteral("screens")] = screens;
        set_(config, native_);
    }
    void restore() { set_(original_, native_); }

private:
    using Get = QJsonObject (*)(QPlatformNativeInterface *);
    using Set = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    QPlatformNativeInterface *native_ = nullptr;
    Get get_ = nullptr;
    Set set_ = nullptr;
    QJsonObject original_;
};

TEST(NotchTabPanelController, AScreenPluggedInOrOutCloses) {
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        GTEST_SKIP() << "screens come and go only on the offscreen platform";
    OffscreenScreens screens;
    ASSERT_TRUE(screens.usable());
    const qsizetype before = QGuiApplication::screens().size();
    Fixture f;

    f.controller.show(tabFrame);
    screens.addSecond();
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::screens().size(), before + 1);
    EXPECT_FALSE(f.controller.isShowing());
    EXPECT_FALSE(f.controller.panel()->isVisible());
    EXPECT_EQ(f.dismissed, 1);

    // The close dropped the observers, so this show has to install them again, now with two
    // screens present, for the removal to be noticed.
    f.controller.show(tabFrame);
    screens.restore();
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::screens().size(), before);
    EXPECT_FALSE(f.controller.isShowing());
    EXPECT_EQ(f.dismissed, 2);

    // Hidden, nothing listens: no dismissal for a change the panel never saw.
    screens.addSecond();
    screens.restore();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dismissed, 2);
}
#else
// Keeps the test's name in the results, reported as skipped, when the platform header is absent.
TEST(NotchTabPanelController, AScreenPluggedInOrOutCloses) {
    GTEST_SKIP() << "Qt's platform headers (qt6-base-private-dev) are not installed";
}
#endif

} // namespace
} // namespace pictavo
