/*
 * Drives the shared settings window, and in one test a free-standing ShakeTab, on a real X
 * display, comparing what the user would see with what the widgets and stored preferences report.
 * Each test first asks settingsXReady and skips when the display or xdotool is absent. Tests of
 * the window then call settingsShown, which must come before anything reads its id or child
 * widgets. The window, its selected tab, the language and the preferences outlive a single test,
 * so tests that switch language put English back. Between an action and its check, settingsSpin
 * lets queued relabelling, layout and deferred deletes happen.
 */
#include "SettingsTestSupport.h"
#include "LookGrab.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "foundation/ToastPanel.h"
#include "kit/hosting/BlendScroller.h"
#include "platform/Defaults.h"
#include "settings/KeyRecorder.h"
#include "settings/SettingsSidebar.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/tabs/ShortcutsTab.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Waits up to three seconds for the window to be visible, testing for null first because the
// widget may not exist yet. The further 150 ms let the X server and pending layout catch up before
// geometry is read. The wait's result is not asserted here, so a window that stays hidden shows up
// in the caller's checks.
SettingsWindow &settingsShown() {
    SettingsWindow &w = SettingsWindow::shared();
    w.show();
    test::settingsWaitFor([&] { return w.window() && w.window()->isVisible(); });
    test::settingsSpin(150);
    return w;
}

// Needs a window that has been shown: windowHandle() is null until the native window exists. The
// id is printed in decimal, which xwininfo and xprop accept after -id.
QString settingsWindowId() {
    return QString::number(SettingsWindow::shared().window()->windowHandle()->winId());
}

} // namespace

TEST(SettingsWindowX, OpensCentredAndKeepsItsTab) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    SettingsWindow &w = settingsShown();
    const QString info = test::settingsRun("xwininfo", {"-id", settingsWindowId()});
    // Picks the integer after "label:" out of the xwininfo report, minus sign included. The match
    // is case-sensitive, so "Width" does not hit the "Border width" line. A label that is not
    // found yields 0, which then fails the size checks.
    auto number = [&](const char *label) {
        QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    EXPECT_EQ(number("Width"), 760) << info.toStdString();
    EXPECT_EQ(number("Height"), 520);
    // 380 and 260 are half of the 760 by 520 window, so the sums are its centre. On a 1920 by 1080
    // screen at the origin, QRect::center() is (959, 539), so the left edge may lie from 577 to
    // 581 and the top edge from 239 to 319.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(number("Absolute upper-left X") + 380, screen.center().x(), 2);
    EXPECT_NEAR(number("Absolute upper-left Y") + 260, screen.center().y(), 40);
    // Asks the X server for the size hints, so the check covers what the window manager receives
    // and not just the widget's own minimum.
    const QString hints =
        test::settingsRun("xprop", {"-id", settingsWindowId(), "WM_NORMAL_HINTS"});
    EXPECT_TRUE(hints.contains("minimum size: 720 by 480")) << hints.toStdString();
    // The pane scrolls under translucent overlay scrollers.
    EXPECT_EQ(w.view()->pane()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(w.view()->pane()->verticalScrollBar()->isVisible());
    // Counts direct children only, so scrollers belonging to an area nested inside the page do not
    // add to the two expected.
    EXPECT_EQ(w.view()
                  ->pane()
                  ->findChildren<BlendScroller *>(QString(), Qt::FindDirectChildrenOnly)
                  .size(),
              2);

    // An index out of range must still land on a tab: -3 gives general and 99 gives about. The row
    // for mcp has to stay last, because the reopening check below expects that tab to be the one
    // left selected.
    struct Case {
        int index;
        const char *raw;
    } cases[] = {{-3, "general"}, {99, "about"}, {5, "mcp"}};
    for (const auto &c : cases) {
        w.debugSelectTab(c.index);
        EXPECT_EQ(w.debugSelectedTab(), c.raw);
        EXPECT_EQ(w.view()->page()->objectName().toStdString(), c.raw);
    }
    std::vector<std::string> divided;
    for (SettingsTab t : w.view()->sidebar()->dividedTabs())
        divided.emplace_back(SettingsTabs::rawValue(t));
    EXPECT_EQ(divided, (std::vector<std::string>{"shortcuts", "mcp", "permissions", "cheatsheet",
                                                 "account"}));
    // Closed and shown again: the same window, the same tab.
    QWidget *before = w.window();
    w.window()->close();
    // The spin also delivers deferred deletes, so a window that destroyed itself on closing would
    // be gone before the pointer comparison.
    test::settingsSpin(100);
    settingsShown();
    EXPECT_EQ(w.window(), before);
    EXPECT_EQ(w.debugSelectedTab(), "mcp");

    // A click on the empty right part of a row selects its tab.
    SidebarRow *credits = w.view()->sidebar()->rows()[9];
    // Six pixels from the right edge, at half height. QTest hands the event straight to the row,
    // so this exercises the row's own hit area and not the X pointer.
    QTest::mouseClick(credits, Qt::LeftButton, {},
                      QPoint(credits->width() - 6, credits->height() / 2));
    test::settingsSpin(50);
    EXPECT_EQ(w.debugSelectedTab(), "credits");
    w.window()->close();
}

// Walks indices 0 to 10 in both languages and saves a picture of each tab under a name such as
// "ja-general". The assertions cover just the first sidebar label and that the grab is not null;
// the look itself is left to the saved pictures.
TEST(SettingsWindowX, EveryTabGrabbedInEnglishAndJapanese) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    SettingsWindow &w = settingsShown();
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::ja}) {
        L10n::shared().setLanguage(lang);
        test::settingsSpin(100);
        const QString expectTitle =
            lang == AppLanguage::ja ? QString::fromUtf8("一般") : QStringLiteral("General");
        w.debugSelectTab(0);
        test::settingsSpin(50);
        // The language change relabelled the sidebar at once.
        EXPECT_EQ(w.view()->sidebar()->rows()[0]->findChild<QLabel *>()->text(),
                  L10n::shared().string("tab.general"));
        for (int i = 0; i < 11; ++i) {
            w.debugSelectTab(i);
            test::settingsSpin(120);
            const QImage shot = w.window()->grab().toImage();
            EXPECT_FALSE(shot.isNull()) << w.debugSelectedTab();
            test::saveLookGrab(shot, "settings",
                               QStringLiteral("%1-%2").arg(lang == AppLanguage::ja ? "ja" : "en",
                                                            QString::fromStdString(
                                                                w.debugSelectedTab())));
        }
        (void)expectTitle;
    }
    // The language is shared by the whole process, and other tests look rows up by their English
    // text.
    L10n::shared().setLanguage(AppLanguage::en);
    test::settingsSpin(50);
    w.window()->close();
}

// The tab is chosen once, before the languages change, so the texts must follow the switch on a
// page that is already open, without a new selection rebuilding it.
TEST(SettingsWindowX, ALanguageChangeRelabelsEveryText) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    SettingsWindow &w = settingsShown();
    w.debugSelectTab(7);
    L10n::shared().setLanguage(AppLanguage::en);
    test::settingsSpin(80);
    // Searches the widget tree afresh on each call, since a relabelling may replace labels as well
    // as change them. Hidden labels are left out, so a leftover from another page cannot affect
    // the result.
    auto labelTexts = [&] {
        QStringList out;
        for (QLabel *l : w.window()->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                out << l->text();
        return out;
    };
    const QStringList english = labelTexts();
    EXPECT_TRUE(english.contains("Files & Panels"));
    L10n::shared().setLanguage(AppLanguage::ja);
    test::settingsSpin(120);
    const QStringList japanese = labelTexts();
    EXPECT_TRUE(japanese.contains(QString::fromUtf8("ファイルとパネル")));
    EXPECT_TRUE(japanese.contains(QString::fromUtf8("チートシート")));
    // Finding the Japanese text is not enough: one label could have changed while another kept its
    // English. These checks catch the one left behind.
    EXPECT_FALSE(japanese.contains("Files & Panels"));
    EXPECT_FALSE(japanese.contains("Cheat Sheet"));
    L10n::shared().setLanguage(AppLanguage::en);
    test::settingsSpin(80);
    w.window()->close();
}

#include "settings/blocks/SettingsSwitch.h"

TEST(SettingsWindowX, ASwitchClickedWithTheMouseStoresItsValue) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    L10n::shared().setLanguage(AppLanguage::en);
    // With nothing stored, the switch must show its default, which is on. The clicks below rely on
    // that starting state.
    Settings::shared().defaults().remove("playSounds");
    SettingsWindow &w = settingsShown();
    w.debugSelectTab(0);
    test::settingsSpin(150);
    // The switch is found through its title: from the label up two parents to the row, then down
    // to the switch. A change in that nesting breaks the lookup, and so does any language but
    // English.
    SettingsSwitch *sw = nullptr;
    for (QLabel *l : w.window()->findChildren<QLabel *>())
        if (l->text() == "Play sound after capture")
            sw = l->parentWidget()->parentWidget()->findChild<SettingsSwitch *>();
    ASSERT_TRUE(sw);
    EXPECT_TRUE(sw->isChecked());
    // Starts from on, so the first click must give false and the second true.
    for (bool expected : {false, true}) {
        // Computed anew for each click in case the row moved. Qt's global coordinates equal the
        // root-window pixels xdotool uses when the display scale is 1.
        const QPoint at = sw->mapToGlobal(sw->rect().center());
        test::settingsRun("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                      "click", "1"});
        test::settingsSpin(150);
        // The fallback is the opposite of the expected value, so a click that stored nothing
        // fails: on the first pass a missing key would read as true where false is wanted.
        EXPECT_EQ(Settings::shared().bool_("playSounds", !expected), expected);
        EXPECT_EQ(sw->isChecked(), expected);
    }
    w.window()->close();
}

#include "capture/ShakeDetector.h"
#include "panels/HUDModifierTap.h"
#include "settings/tabs/ShakeTab.h"

#include <QSlider>

TEST(SettingsWindowX, TheHUDTabRetunesTheDetectorAndSwitchesTheHoldTrigger) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    L10n::shared().setLanguage(AppLanguage::en);
    ShakeDetector detector;
    ASSERT_TRUE(detector.start());
    // ShakeTab is given no detector, so this local one has to be the current one before the slider
    // can be expected to retune it.
    ASSERT_EQ(ShakeDetector::current(), &detector);
    Settings::shared().defaults().remove("hudModTap");
    HUDModifierTap::shared().start();
    {
        ShakeTab tab;
        auto *slider = tab.findChild<QSlider *>();
        ASSERT_TRUE(slider);
        // Strictness is the slider value divided by 1000, and the required reversals go from 3 to
        // 7 across it: 500 gives 0.5, "50%" and 5 reversals. Each value differs from the one
        // before, as QSlider reports only real changes.
        struct Case {
            int value;
            int reversals;
            const char *label;
        } cases[] = {{0, 3, "0%"}, {1000, 7, "100%"}, {500, 5, "50%"}};
        for (const auto &c : cases) {
            slider->setValue(c.value);
            EXPECT_EQ(detector.requiredReversals(), c.reversals) << c.value;
            EXPECT_DOUBLE_EQ(Settings::shared().shakeStrictness(), c.value / 1000.0);
            bool shown = false;
            for (QLabel *l : tab.findChildren<QLabel *>())
                shown |= l->text() == c.label;
            EXPECT_TRUE(shown) << c.label;
        }
        SettingsSwitch *hold = nullptr;
        for (QLabel *l : tab.findChildren<QLabel *>())
            if (l->text() == L10n::shared().string("shake.modTap"))
                hold = l->parentWidget()->parentWidget()->findChild<SettingsSwitch *>();
        ASSERT_TRUE(hold);
        // An assertion that ends the test, because the two clicks below toggle and would check the
        // wrong states if the switch began off.
        ASSERT_TRUE(hold->isChecked());
        hold->click();
        EXPECT_FALSE(HUDModifierTap::shared().isStarted());
        // Reading with a fallback of true means that false can come only from a stored value.
        EXPECT_FALSE(Settings::shared().bool_("hudModTap", true));
        hold->click();
        EXPECT_TRUE(HUDModifierTap::shared().isStarted());
    }
    // The tap is shared by the process, so it is stopped here after the second click left it
    // running.
    HUDModifierTap::shared().stop();
}

#include "kit/settings/SettingsPills.h"
#include "platform/KeyNames.h"
#include "settings/blocks/KeyChips.h"

// In every interface language, every tab names keys as Linux does (no ⌘ ⇧ ⌥ ⌃), a stored
// Ctrl+Shift+2 shows as its chord, the hold trigger's row names the keys it waits for, and no
// row offers a Dock or Control Center that the desktop does not have.
TEST(SettingsWindowX, EveryLanguageNamesLinuxKeysAndOffersNoMacRows) {
    std::string why;
    if (!test::settingsXReady(&why))
        GTEST_SKIP() << why;
    test::settingsResetDefaults();
    // Stored after the reset, which would otherwise remove it, and read back at the end of each
    // tab's checks as "Ctrl Shift 2".
    Settings::shared().setShortcuts({{"captureArea", {19, 0x120000}}});
    SettingsWindow &w = settingsShown();
    const QString macGlyphs = QString::fromUtf8("⌘⇧⌥⌃");
    QStringList triggerNames;
    for (const std::string &n : KeyNames::modifierNames(HUDModifierTap::trigger))
        triggerNames << QString::fromStdString(n);
    // Fixes the names before the loop, since the row's title is later searched for them joined as
    // "Ctrl+Shift".
    ASSERT_EQ(triggerNames, (QStringList{"Ctrl", "Shift"}));
    for (AppLanguage lang : AppLanguages::allCases) {
        L10n::shared().setLanguage(lang);
        test::settingsSpin(60);
        const std::string code(AppLanguages::rawValue(lang));
        // Records that the hold row turned up in this language; without it, a row that vanished
        // would skip its check and the test would still pass.
        bool sawTrigger = false;
        for (int i = 0; i < 11; ++i) {
            w.debugSelectTab(i);
            test::settingsSpin(60);
            // A loaded machine may lay the new tab out later than the pause above: wait (up to
            // two seconds) until its wrapped texts have their heights before judging them.
            const auto wrappedTextsLaidOut = [&] {
                for (QLabel *l : w.window()->findChildren<QLabel *>())
                    if (l->isVisible() && l->wordWrap() && !l->text().isEmpty() &&
                        l->height() < l->heightForWidth(l->width()))
                        return false;
                return true;
            };
            // Gives up after 40 rounds of 50 ms without failing, leaving a text that is still too
            // short to the height check below.
            for (int waited = 0; waited < 2000 && !wrappedTextsLaidOut(); waited += 50)
                test::settingsSpin(50);
            const std::string tab = w.debugSelectedTab();
            // Pictures of every tab in every language, for review.
            test::saveLookGrab(w.window()->grab(), "settings",
                               QStringLiteral("%1-%2").arg(QString::fromStdString(code),
                                                            QString::fromStdString(tab)));
            QStringList texts;
            for (QLabel *l : w.window()->findChildren<QLabel *>())
                if (l->isVisible()) {
                    texts << l->text();
                    // A text that wraps gets the height of all its lines: none is cut off.
                    if (l->wordWrap() && !l->text().isEmpty()) {
                        EXPECT_GE(l->height(), l->heightForWidth(l->width()))
                            << code << " " << tab << ": " << l->text().toStdString();
                    }
                }
            for (QAbstractButton *b : w.window()->findChildren<QAbstractButton *>())
                if (b->isVisible())
                    texts << b->text();
            // The caps and chips paint their texts (and have no meta-object of their own).
            for (QWidget *c : w.window()->findChildren<QWidget *>()) {
                if (!c->isVisible())
                    continue;
                if (auto *cap = dynamic_cast<KeyCap *>(c))
                    texts << cap->text();
                else if (auto *chips = dynamic_cast<KeyComboChips *>(c))
                    texts << chips->parts();
                // A drop-down wide enough for its title: nothing cut off ("Automatisch (A…").
                if (auto *pill = dynamic_cast<SettingsPulldownPill *>(c)) {
                    EXPECT_GE(pill->width(), pill->sizeHint().width())
                        << code << " " << tab << ": " << pill->text().toStdString();
                }
            }
            for (const QString &t : texts) {
                // Each of the four glyphs is a single UTF-16 unit, so going through the string by
                // QChar tests them one by one.
                for (QChar g : macGlyphs)
                    EXPECT_FALSE(t.contains(g)) << code << " " << tab << ": " << t.toStdString();
                EXPECT_FALSE(t.contains("Dock")) << code << " " << tab << ": " << t.toStdString();
                // Compares with the title in the current language, as a fixed English text would
                // miss a translated row.
                EXPECT_NE(t, L10n::shared().string("shake.ccHud")) << code << " " << tab;
            }
            const QString hold = L10n::shared().string("shake.modTap");
            if (texts.contains(hold)) {
                sawTrigger = true;
                EXPECT_TRUE(hold.contains(triggerNames.join('+'))) << code << hold.toStdString();
            }
            // The cast is null on all pages but the shortcuts one, so the chord is checked once
            // per language, with the same key names in each.
            if (auto *page = dynamic_cast<ShortcutsTab *>(w.view()->page())) {
                EXPECT_EQ(page->trailingState(ShortcutAction::captureArea), "Ctrl Shift 2") << code;
            }
        }
        EXPECT_TRUE(sawTrigger) << code;
    }
    L10n::shared().setLanguage(AppLanguage::en);
    test::settingsSpin(50);
    w.window()->close();
    // Removes the stored shortcut again so that later tests begin from the defaults.
    test::settingsResetDefaults();
}
