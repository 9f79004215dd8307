/*
 * Drives the shortcuts tab of the settings window with xdotool key presses on a real X server, so
 * that recorder, settings, tab and system-wide grabs are checked together. A test clicks a row to
 * begin recording, sends keys, reads the stored combination and then presses the same keys again
 * to see which action runs. Window, settings and hot key center are shared, so the tests reset the
 * settings when they begin and when they finish. Inside the first test the steps build on each
 * other: later ones rely on combinations recorded earlier.
 */
#include "SettingsTestSupport.h"
#include "LookGrab.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "foundation/ToastPanel.h"
#include "platform/KeyNames.h"
#include "settings/KeyRecorder.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/tabs/ShortcutsTab.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Waits until the window is active because xdotool's keys go to whichever window has the focus.
// The cast gives null if the selected page is not the shortcuts tab, so callers assert the result.
ShortcutsTab *recorderShortcutsShown() {
    SettingsWindow &w = SettingsWindow::shared();
    w.show();
    w.debugSelectTab(1);
    test::settingsWaitFor([&] { return w.window()->isVisible() && w.window()->isActiveWindow(); });
    test::settingsSpin(200);
    return dynamic_cast<ShortcutsTab *>(w.view()->page());
}

// Chains all keys into one xdotool run, each with its own "key --clearmodifiers", so they arrive
// in order. The spin afterwards lets this process handle the events before the caller checks
// anything.
void recorderKeys(const QStringList &keys) {
    QStringList args;
    for (const QString &k : keys)
        args << "key"
             << "--clearmodifiers" << k;
    test::settingsRun("xdotool", args);
    test::settingsSpin(250);
}

// Clicks near the right end of the row, 20 pixels in and at half height: (380, 20) on a row of 400
// by 40. The click is delivered by QTest directly to the widget; the window is activated first so
// that the xdotool keys that follow reach it.
void recorderClick(ShortcutsTab *tab, ShortcutAction a) {
    QWidget *row = tab->row(a);
    tab->window()->activateWindow();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 20, row->height() / 2));
    test::settingsSpin(80);
}

// Reads the settings and not the tab, so the tests see what was stored, whatever the row displays.
std::optional<KeyCombo> recorderStored(ShortcutAction a) {
    return Settings::shared().shortcut(a);
}

} // namespace

TEST(KeyRecorderX, RecordsFromTheKeyboard) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    test::settingsResetDefaults();
    test::SettingsActionsSeen seen;
    // Brings the system-wide grabs in line with the settings that were just reset.
    HotKeyCenter::shared().applyAll();
    ShortcutsTab *tab = recorderShortcutsShown();
    ASSERT_TRUE(tab);
    int beeps = 0;
    tab->recorder().beep = [&] { ++beeps; };

    recorderClick(tab, ShortcutAction::captureArea);
    ASSERT_EQ(tab->recorder().recording(), ShortcutAction::captureArea);
    EXPECT_EQ(tab->trailingState(ShortcutAction::captureArea), "recording");
    recorderKeys({"shift+a"});
    // The refused press neither stores anything nor ends the recording, so the next combination is
    // sent without another click.
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(recorderStored(ShortcutAction::captureArea));
    EXPECT_EQ(tab->recorder().recording(), ShortcutAction::captureArea);
    recorderKeys({"ctrl+shift+a"});
    EXPECT_EQ(recorderStored(ShortcutAction::captureArea), (KeyCombo{0, 0x120000}));
    EXPECT_FALSE(tab->recorder().recording());

    recorderClick(tab, ShortcutAction::captureWindow);
    recorderKeys({"super+shift+a"});
    // Same key code 0 as before; the modifiers are Super 0x40000 plus Shift 0x20000.
    EXPECT_EQ(recorderStored(ShortcutAction::captureWindow), (KeyCombo{0, 0x60000}));

    recorderClick(tab, ShortcutAction::captureOCR);
    recorderKeys({"F5"});
    EXPECT_EQ(recorderStored(ShortcutAction::captureOCR), (KeyCombo{96, 0}));

    // A picture of the rows while one records, for review.
    SettingsWindow::shared().view()->pane()->ensureWidgetVisible(
        tab->row(ShortcutAction::captureWindow));
    recorderClick(tab, ShortcutAction::captureWindow);
    test::settingsSpin(400);
    test::saveLookGrab(tab->window()->grab(), "settings", "en-shortcuts-recording");
    // The row already holds Super+Shift+A, so cancelling must leave that in place.
    recorderKeys({"Escape"});
    EXPECT_EQ(recorderStored(ShortcutAction::captureWindow), (KeyCombo{0, 0x60000}));

    // Ctrl+Escape cancels and keeps what was stored.
    recorderClick(tab, ShortcutAction::captureOCR);
    recorderKeys({"ctrl+Escape"});
    EXPECT_FALSE(tab->recorder().recording());
    EXPECT_EQ(recorderStored(ShortcutAction::captureOCR), (KeyCombo{96, 0}));

    // Caps Lock on: only the Ctrl bit is stored.
    recorderClick(tab, ShortcutAction::blankCanvas);
    // The second Caps_Lock turns the lock off again, so the steps that follow do not run with it
    // on.
    recorderKeys({"Caps_Lock", "ctrl+k", "Caps_Lock"});
    const auto k = recorderStored(ShortcutAction::blankCanvas);
    ASSERT_TRUE(k);
    // A lock bit that got through would show here as 0x110000.
    EXPECT_EQ(k->modifiers, 0x100000u);

    // Another action's combination moves over, named in a toast; that action does not run.
    seen.calls.clear();
    // Ctrl+Shift+A has been captureArea's since the start of the test and captureOCR has F5, so
    // this press replaces one combination and takes away the other.
    recorderClick(tab, ShortcutAction::captureOCR);
    recorderKeys({"ctrl+shift+a"});
    EXPECT_EQ(recorderStored(ShortcutAction::captureOCR), (KeyCombo{0, 0x120000}));
    EXPECT_FALSE(recorderStored(ShortcutAction::captureArea));
    // The streamed part is evaluated only when the check fails, that is when the list has an
    // entry, so front() is not called on an empty one.
    EXPECT_TRUE(seen.calls.empty()) << seen.calls.front();
    // Other toasts may be up at the same time, so one panel naming captureArea is enough.
    bool named = false;
    for (QWidget *p : Toast::panels())
        if (auto *panel = dynamic_cast<ToastPanel *>(p))
            named |= panel->text().contains(ShortcutActions::title(ShortcutAction::captureArea));
    EXPECT_TRUE(named);
    // Now that idle, the hot key runs its action.
    recorderKeys({"ctrl+shift+a"});
    // The whole list is compared, so the action must run exactly once and no other may run.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"captureOCR"}));

    // Delete removes and ungrabs: a later press runs nothing.
    const int grabbed = HotKeyCenter::shared().debugRegisteredCount();
    recorderClick(tab, ShortcutAction::captureOCR);
    recorderKeys({"BackSpace"});
    EXPECT_FALSE(recorderStored(ShortcutAction::captureOCR));
    // Compared with the earlier count, not with zero, because captureWindow and blankCanvas keep
    // their combinations.
    EXPECT_EQ(HotKeyCenter::shared().debugRegisteredCount(), grabbed - 1);
    seen.calls.clear();
    recorderKeys({"ctrl+shift+a"});
    EXPECT_TRUE(seen.calls.empty());

    // Leaving the tab ends the recording.
    recorderClick(tab, ShortcutAction::captureArea);
    // captureArea has had no combination since captureOCR took it, so anything found stored for it
    // below could only come from the Ctrl+Shift+B press.
    SettingsWindow::shared().debugSelectTab(0);
    test::settingsSpin(100);
    recorderKeys({"ctrl+shift+b"});
    EXPECT_FALSE(recorderStored(ShortcutAction::captureArea));

    // Clear All, then Escape: every assignment stays.
    SettingsWindow::shared().debugSelectTab(1);
    test::settingsSpin(150);
    // The page is asked for again after the tab was changed twice; the earlier pointer is not
    // relied on.
    tab = dynamic_cast<ShortcutsTab *>(SettingsWindow::shared().view()->page());
    ASSERT_TRUE(tab);
    const auto before = Settings::shared().shortcuts();
    // With nothing assigned, the comparison after clearAll() would hold even if everything had
    // been cleared.
    ASSERT_FALSE(before.empty());
    // Armed before clearAll() because the Escape has to arrive while that call is still waiting
    // for an answer.
    QTimer::singleShot(600, [] { test::settingsRun("xdotool", {"key", "Escape"}); });
    tab->clearAll();
    EXPECT_EQ(Settings::shared().shortcuts(), before);
    SettingsWindow::shared().window()->close();
    test::settingsResetDefaults();
    HotKeyCenter::shared().applyAll();
}

// Print, Shift+Print and Ctrl+Print, the capture keys of Linux desktops, are recorded from the
// keyboard, shown with the names the desktop gives them, and then fire system-wide.
TEST(KeyRecorderX, ThePrintKeyIsRecordedAndFires) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    test::settingsResetDefaults();
    test::SettingsActionsSeen seen;
    HotKeyCenter::shared().applyAll();
    ShortcutsTab *tab = recorderShortcutsShown();
    ASSERT_TRUE(tab);
    int beeps = 0;
    tab->recorder().beep = [&] { ++beeps; };
    // `keys` is what xdotool presses, `chips` the text the row must show afterwards, and `fired`
    // the action name expected when the same keys are pressed again.
    const struct {
        ShortcutAction action;
        const char *keys;
        std::uint64_t flags;
        const char *chips;
        const char *fired;
    } cases[] = {
        {ShortcutAction::captureArea, "Print", 0, "Print", "captureArea"},
        {ShortcutAction::captureWindow, "shift+Print", 0x20000, "Shift Print", "captureWindow"},
        {ShortcutAction::captureOCR, "ctrl+Print", 0x100000, "Ctrl Print", "captureOCR"},
    };
    // All three are recorded before the first one is fired, so the second loop also shows that
    // Shift+Print and Ctrl+Print do not set off plain Print's action.
    for (const auto &c : cases) {
        recorderClick(tab, c.action);
        ASSERT_EQ(tab->recorder().recording(), c.action) << c.keys;
        recorderKeys({c.keys});
        EXPECT_EQ(recorderStored(c.action), (KeyCombo{KeyNames::printKey, c.flags})) << c.keys;
        EXPECT_FALSE(tab->recorder().recording()) << c.keys;
        EXPECT_EQ(tab->trailingState(c.action), c.chips) << c.keys;
    }
    EXPECT_EQ(beeps, 0);
    // One grab for each recorded action and none besides, so the reset settings bring no grabs of
    // their own.
    EXPECT_EQ(HotKeyCenter::shared().debugRegisteredCount(), 3);
    for (const auto &c : cases) {
        // Emptied for each press, so the list compared holds only what this press ran.
        seen.calls.clear();
        recorderKeys({c.keys});
        EXPECT_EQ(seen.calls, (std::vector<std::string>{c.fired})) << c.keys;
    }
    SettingsWindow::shared().window()->close();
    test::settingsResetDefaults();
    HotKeyCenter::shared().applyAll();
}

// Debian's stock openbox configuration runs scrot on Print, so the window manager holds the key
// before the program starts. The shortcut row and a toast say so at once; the grab is tried
// again and Print captures as soon as the window manager lets go of it.
TEST(KeyRecorderX, PrintHeldByTheWindowManagerIsToldAndTakenOnceFreed) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    if (test::settingsRun("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
        GTEST_SKIP() << "another window manager runs: the stock openbox cannot hold Print";
    const QString stockConfig = QStringLiteral("/etc/xdg/openbox/rc.xml");
    if (!QFile::exists(stockConfig) || QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "needs openbox and its stock configuration";
    // If an ASSERT ends the test early, the QProcess destructor kills openbox, so it does not go
    // on holding Print for the tests after this one.
    QProcess openbox;
    openbox.start("openbox", {"--config-file", stockConfig});
    ASSERT_TRUE(openbox.waitForStarted(5000));
    ASSERT_TRUE(test::settingsWaitFor(
        [] {
            return test::settingsRun("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                .contains("window id");
        },
        8000));

    test::settingsResetDefaults();
    // The toast and the warning are compared with English text below, so the language is fixed
    // first.
    L10n::shared().setLanguage(AppLanguage::en);
    test::SettingsActionsSeen seen;
    // Assigned directly in the settings, without the recorder, as a shortcut that is already there
    // when the program starts.
    Settings::shared().setShortcuts({{"captureArea", {KeyNames::printKey, 0}}});
    // Openbox announces itself before it has read its key bindings: the grab is tried until
    // openbox holds Print.
    ASSERT_TRUE(test::settingsWaitFor(
        [] {
            // Until openbox has bound Print, the grab can succeed and isRefused() is false. Each
            // pass applies the shortcuts anew, until an attempt meets openbox's grab.
            HotKeyCenter::shared().applyAll();
            return HotKeyCenter::shared().isRefused(ShortcutAction::captureArea);
        },
        8000))
        << "openbox did not take Print";
    // A refused grab is not counted as registered, though the shortcut stays in the settings.
    EXPECT_EQ(HotKeyCenter::shared().debugRegisteredCount(), 0);
    auto toastSaysHeld = [] {
        for (QWidget *p : Toast::panels())
            if (auto *panel = dynamic_cast<ToastPanel *>(p))
                if (panel->text() == QStringLiteral("Print is used by another program"))
                    return true;
        return false;
    };
    EXPECT_TRUE(toastSaysHeld());

    ShortcutsTab *tab = recorderShortcutsShown();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->trailingState(ShortcutAction::captureArea), "Print held elsewhere");
    // Found by object name: the label is there while the key is held elsewhere, and must be gone
    // once the grab succeeds.
    auto *warning = tab->row(ShortcutAction::captureArea)->findChild<QLabel *>("heldElsewhere");
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().contains("Used by another program"));
    // Drawn in the warning colour (the system orange), not in the row's grey.
    {
        const QImage drawn = warning->grab().toImage();
        int orange = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // Adds 1 for each pixel with red above 200, green from 91 to 189 and blue below
                // 90. (255, 149, 0) counts, while a grey such as (128, 128, 128) already fails on
                // red. Asking for more than 20 such pixels keeps a few stray ones from passing for
                // drawn text.
                orange += c.red() > 200 && c.green() > 90 && c.green() < 190 && c.blue() < 90;
            }
        EXPECT_GT(orange, 20) << "the warning is not drawn in orange";
    }
    SettingsWindow::shared().view()->pane()->ensureWidgetVisible(
        tab->row(ShortcutAction::captureArea));
    test::settingsSpin(200);
    test::saveLookGrab(tab->window()->grab(), "settings", "en-shortcuts-print-held");

    // While openbox holds it, Print runs scrot's binding, not the capture.
    recorderKeys({"Print"});
    // The press belongs to openbox's grab, so no action of this program may run.
    EXPECT_TRUE(seen.calls.empty());

    // Openbox's key grabs end with its connection to the X server, so Print is free once the
    // process has finished.
    openbox.terminate();
    ASSERT_TRUE(openbox.waitForFinished(5000));
    // Nothing here calls applyAll() again: the hot key center has to retry by itself. Two retry
    // intervals plus two seconds leave room for an attempt that comes just before the key is free.
    ASSERT_TRUE(test::settingsWaitFor(
        [] { return !HotKeyCenter::shared().isRefused(ShortcutAction::captureArea); },
        HotKeyCenter::retryIntervalMs * 2 + 2000));
    EXPECT_EQ(HotKeyCenter::shared().debugRegisteredCount(), 1);
    // Waited for separately, since the row may be redrawn a little later than the grab succeeds.
    ASSERT_TRUE(test::settingsWaitFor(
        [&] { return tab->trailingState(ShortcutAction::captureArea) == "Print"; }));
    EXPECT_FALSE(tab->row(ShortcutAction::captureArea)->findChild<QLabel *>("heldElsewhere"));
    seen.calls.clear();
    recorderKeys({"Print"});
    // Shows that the late grab really delivers presses, beyond being counted as registered.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"captureArea"}));

    SettingsWindow::shared().window()->close();
    test::settingsResetDefaults();
    // Applied after the reset, so the Print grab does not outlast this test.
    HotKeyCenter::shared().applyAll();
}
