/*
 * Fakes the kind of desktop session and checks that the settings tabs and the hot-key dispatcher
 * withhold on Wayland what they offer on X11. The first test asks Session::withheldReason
 * directly; the others pin a kind with FakedSession, then build a page or fire an action and read
 * the result from labels, chips, counters or toasts. Session kind, language, shortcut center and
 * installed effects are process-wide, so the kind is pinned before a page is built and replaced
 * hooks are put back at the end.
 */
#include "SettingsTestSupport.h"
#include "foundation/Localization.h"
#include "foundation/ShortcutAction.h"
#include "foundation/Toast.h"
#include "panels/HotKeyCenterActions.h"
#include "platform/Session.h"
#include "settings/SettingsTab.h"
#include "settings/blocks/CommandChip.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/tabs/RecordingTab.h"
#include "settings/tabs/ShakeTab.h"
#include "settings/tabs/ShortcutsTab.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pictavo {
namespace {

using Kind = Session::Kind;
using Withheld = Session::Withheld;

// The session kind a test fakes, back to the environment's choice when it ends.
struct FakedSession {
    // The fake is process-wide, so it has to be set before a page is built. Declared ahead of the
    // page in the same scope, it is destroyed after it, and the page lives wholly under one kind.
    explicit FakedSession(Kind kind) { Session::setKindForTesting(kind); }
    ~FakedSession() { Session::setKindForTesting(std::nullopt); }
};

// The row types carry no meta-object of their own: findChildren cannot tell them apart.
template <class T> std::vector<T *> childrenOfType(QWidget &parent) {
    // Walks the whole widget tree below parent, not just its direct children, and leaves out
    // parent itself. The pointers stay owned by that tree and die with it.
    std::vector<T *> found;
    for (QWidget *w : parent.findChildren<QWidget *>())
        if (auto *t = dynamic_cast<T *>(w))
            found.push_back(t);
    return found;
}

// Gives the first row whose title matches exactly, or null, so callers assert before use. The
// title must be in the language the page was built in.
SettingsRow *rowTitled(QWidget &page, const QString &title) {
    for (SettingsRow *row : childrenOfType<SettingsRow>(page))
        if (row->titleLabel()->text() == title)
            return row;
    return nullptr;
}

// Every reason is one line, and translated: an untranslated key would show Japanese here.
TEST(SessionLimits, OnlyWaylandWithholdsAndEachReasonIsTranslated) {
    L10n::shared().setLanguage(AppLanguage::en);
    for (Withheld what :
         {Withheld::globalPointer, Withheld::desktopIcons, Withheld::syntheticScroll,
          Withheld::globalKeys, Withheld::globalShortcuts, Withheld::globalClicks,
          Withheld::globalModifierTap}) {
        SCOPED_TRACE(int(what));
        EXPECT_EQ(Session::withheldReason(Kind::x11, what), nullptr);
        const char *why = Session::withheldReason(Kind::wayland, what);
        // Stops the whole test rather than this round, because the comparisons below need a real
        // text.
        ASSERT_NE(why, nullptr);
        const QString english = LE(QString::fromUtf8(why));
        EXPECT_NE(english, QString::fromUtf8(why));
        EXPECT_FALSE(english.contains('\n'));
        // The reason doubles as the translation key. A text equal to the English one would mean
        // that this language has no wording of its own for it.
        for (AppLanguage language : {AppLanguage::de, AppLanguage::ko, AppLanguage::tr}) {
            L10n::shared().setLanguage(language);
            EXPECT_NE(LE(QString::fromUtf8(why)), english) << int(language);
        }
        // The next round takes its English text from the current language, so Turkish must not be
        // left set.
        L10n::shared().setLanguage(AppLanguage::en);
    }
}

// A settings switch whose feature the session withholds is off with the reason under it; on X11
// it works and shows its usual subtitle.
TEST(SessionLimits, SwitchesTheSessionWithholdsAreOffWithTheReason) {
    L10n::shared().setLanguage(AppLanguage::en);
    using SettingsStyle::text;
    struct Control {
        const char *what;
        // A factory, not a widget: each page has to be built anew after the session kind has been
        // faked.
        std::function<std::unique_ptr<QWidget>()> page;
        const char *title;
        QString usualSubtitle;
        Withheld withheld;
    } controls[] = {
        {"shake gesture", [] { return std::make_unique<ShakeTab>(); }, "shake.enable", QString(),
         Withheld::globalPointer},
        {"keystroke display", [] { return std::make_unique<RecordingTab>(); }, "rec.showKeystrokes",
         text("rec.showKeystrokesSub"), Withheld::globalKeys},
        {"click ripples", [] { return std::make_unique<RecordingTab>(); }, "rec.highlightClicks",
         QString(), Withheld::globalClicks},
        {"HUD on Ctrl+Shift", [] { return std::make_unique<ShakeTab>(); }, "shake.modTap",
         text("shake.modTapSub"), Withheld::globalModifierTap},
    };
    for (Kind kind : {Kind::wayland, Kind::x11}) {
        FakedSession session(kind);
        for (const Control &c : controls) {
            SCOPED_TRACE(std::string(c.what) + (kind == Kind::wayland ? " wayland" : " x11"));
            const auto page = c.page();
            SettingsRow *row = rowTitled(*page, text(c.title));
            ASSERT_TRUE(row);
            const bool withheld = kind == Kind::wayland;
            EXPECT_EQ(row->control()->isEnabled(), !withheld);
            // A row without a subtitle has no label at all; that counts as an empty text, which is
            // what the shake gesture expects on X11.
            const QString subtitle =
                row->subtitleLabel() ? row->subtitleLabel()->text() : QString();
            EXPECT_EQ(subtitle, withheld ? LE(QString::fromUtf8(
                                               Session::withheldReason(Kind::wayland, c.withheld)))
                                         : c.usualSubtitle);
        }
    }
}

// Without global shortcuts every action's row shows its command with a Copy button; a click on
// the row records nothing; Copy puts the command on the clipboard. On X11 the rows record keys.
TEST(SessionLimits, WithoutGlobalShortcutsEachRowOffersItsCommand) {
    L10n::shared().setLanguage(AppLanguage::en);
    using SettingsStyle::text;
    test::settingsResetDefaults();
    test::SettingsFakeCenter fake;
    auto savedCenter = ShortcutsTab::center();
    // The replacement hands out a center local to this test, so the saved one goes back at the
    // end, before fake is destroyed.
    ShortcutsTab::center() = [&]() -> HotKeyCenter & { return fake.center; };
    {
        FakedSession session(Kind::wayland);
        ShortcutsTab tab;
        EXPECT_TRUE(tab.findChild<QLabel *>(QStringLiteral("desktopBindsCommands")));
        EXPECT_EQ(
            SettingsTabs::subtitle(SettingsTab::shortcuts),
            QStringLiteral("Bind these commands to keys in the desktop’s keyboard settings."));
        EXPECT_FALSE(tab.findChild<QAbstractButton *>(QStringLiteral("clearAll")));
        for (ShortcutAction action : ShortcutActions::allCases) {
            SCOPED_TRACE(ShortcutActions::rawValue(action));
            const auto chips = childrenOfType<CommandChip>(*tab.row(action));
            ASSERT_EQ(chips.size(), 1u);
            const CommandChip *chip = chips.front();
            EXPECT_EQ(chip->label()->text(),
                      QStringLiteral("pictavo --action ") +
                          QString::fromStdString(ShortcutActions::commandName(action)));
            // click() runs directly connected handlers before it returns, so a recording would
            // already show on the next line.
            static_cast<QAbstractButton *>(tab.row(action))->click();
            EXPECT_FALSE(tab.recorder().recording());
        }
        const CommandChip *chip =
            childrenOfType<CommandChip>(*tab.row(ShortcutAction::captureFullscreen)).front();
        // Emptied first, so that a matching text has to come from the click on Copy.
        QGuiApplication::clipboard()->clear();
        chip->copyButton()->click();
        // The clipboard is polled because a desktop may take over the new text only after events
        // have been processed.
        EXPECT_TRUE(test::settingsWaitFor(
            [] {
                return QGuiApplication::clipboard()->text() ==
                       QStringLiteral("pictavo --action CaptureFullscreen");
            },
            15000));
    }
    {
        FakedSession session(Kind::x11);
        ShortcutsTab tab;
        EXPECT_FALSE(tab.findChild<QLabel *>(QStringLiteral("desktopBindsCommands")));
        EXPECT_EQ(SettingsTabs::subtitle(SettingsTab::shortcuts), text("sub.shortcuts"));
        EXPECT_TRUE(childrenOfType<CommandChip>(tab).empty());
        static_cast<QAbstractButton *>(tab.row(ShortcutAction::captureArea))->click();
        EXPECT_EQ(tab.recorder().recording(), ShortcutAction::captureArea);
        tab.recorder().stop();
    }
    ShortcutsTab::center() = savedCenter;
}

// A hot key (or `pictavo --action`) whose action the session withholds says why in a toast and
// runs nothing; on X11 it runs.
TEST(SessionLimits, AWithheldHotKeyActionSaysWhyAndRunsNothing) {
    int scrolls = 0;
    const ShortcutEffects saved = HotKeyCenterActions::effects();
    ShortcutEffects effects;
    effects.scrollCapture = [&] { ++scrolls; };
    HotKeyCenterActions::install(effects);
    struct Case {
        Kind kind;
        int runs;
        bool toast;
    } cases[] = {{Kind::wayland, 0, true}, {Kind::x11, 1, false}};
    for (const Case &c : cases) {
        FakedSession session(c.kind);
        scrolls = 0;
        // Toasts from earlier work may still be up, so growth is what counts: on Wayland the
        // number must rise, on X11 it must not.
        const std::size_t toasts = Toast::panels().size();
        HotKeyCenterActions::performNow(ShortcutAction::scrollCapture);
        EXPECT_EQ(scrolls, c.runs) << int(c.kind);
        EXPECT_EQ(Toast::panels().size() > toasts, c.toast) << int(c.kind);
    }
    // The installed effect refers to the local counter and must be gone before the test returns.
    HotKeyCenterActions::install(saved);
}

} // namespace
} // namespace pictavo
