#include "ReadOnlyFolder.h"
#include "SettingsTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "foundation/SettingsKeys.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/LoginItem.h"
#include "settings/CloudAccount.h"
#include "settings/ScreenPermission.h"
#include "settings/SettingsHooks.h"
#include "settings/blocks/SettingsSwitch.h"
#include "settings/logic/Relaunch.h"
#include "settings/tabs/AboutTab.h"
#include "settings/tabs/AccountTab.h"
#include "settings/tabs/GeneralTab.h"
#include "settings/tabs/McpTab.h"
#include "settings/tabs/PermissionsTab.h"
#include "settings/tabs/ScreenshotsTab.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

TEST(McpTabTest, ThePortIsStoredKeystrokeByKeystroke) {
    struct Case {
        const char *typed;
        std::int64_t stored; // -1: nothing stored
    } cases[] = {{"8080", 8080}, {"+8080", 8080}, {"08080", 8080}, {"65536", 6553},
                 {"0", -1},      {" 80", -1},     {"80.5", 80},    {"abc", -1}};
    for (const auto &c : cases) {
        test::settingsResetDefaults();
        McpTab tab;
        auto *field = tab.findChild<QLineEdit *>("mcpPort");
        ASSERT_TRUE(field);
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(Settings::shared().int_("controlServerPort", -1), c.stored) << c.typed;
    }
    // A whole text that names no port stores nothing for itself.
    test::settingsResetDefaults();
    Settings::shared().setInt("controlServerPort", 70000);
    McpTab shown;
    EXPECT_EQ(shown.findChild<QLineEdit *>("mcpPort")->text(), "7777");
}

// The token switch is on for a user who never set it; turning it off asks first, a declined
// question keeps the token, and while it is off a warning stays on the page.
TEST(McpTabTest, TurningTheTokenOffAsksAndWarns) {
    test::settingsResetDefaults();
    const auto saved = McpTab::turnOffTokenQuestion();
    int asked = 0;
    bool answer = false;
    McpTab::turnOffTokenQuestion() = [&](QWidget *) {
        ++asked;
        return answer;
    };
    McpTab tab;
    tab.show();
    auto *sw = tab.findChild<SettingsSwitch *>("mcpRequireToken");
    auto *warning = tab.findChild<QLabel *>("mcpTokenOffWarning");
    ASSERT_TRUE(sw && warning);
    EXPECT_TRUE(sw->isChecked()) << "required by default";
    EXPECT_FALSE(warning->isVisible());

    sw->click(); // declined
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Settings::shared().bool_(SettingsKeys::controlAuthRequired));
    EXPECT_TRUE(sw->isChecked());
    EXPECT_FALSE(warning->isVisible());

    answer = true;
    sw->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Settings::shared().defaults().boolValue("controlAuthRequired"), false);
    EXPECT_TRUE(warning->isVisible());

    sw->click(); // turning it back on asks nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Settings::shared().defaults().boolValue("controlAuthRequired"), true);
    EXPECT_FALSE(warning->isVisible());
    McpTab::turnOffTokenQuestion() = saved;
}

SettingsSwitch *tabSwitchOfRow(QWidget *tab, const QString &title) {
    for (auto *label : tab->findChildren<QLabel *>())
        if (label->text() == title)
            return label->parentWidget()->parentWidget()->findChild<SettingsSwitch *>();
    return nullptr;
}

// Reports are off and go nowhere on a fresh install; the About tab's switches turn them on and
// its field says where they go.
TEST(AboutTabTest, ReportSwitchesStartOffAndTheAddressIsTyped) {
    test::settingsResetDefaults();
    for (const char *key : {"reportServerAddress", "crashReportingEnabled"})
        Defaults::standard().remove(key);
    AboutTab tab;
    std::vector<QAbstractButton *> switches; // the crash-report and usage switches
    for (QAbstractButton *b : tab.findChildren<QAbstractButton *>())
        if (b->isCheckable())
            switches.push_back(b);
    ASSERT_EQ(switches.size(), 2u);
    for (QAbstractButton *s : switches)
        EXPECT_FALSE(s->isChecked());
    auto *field = tab.findChild<QLineEdit *>("reportServerAddress");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->placeholderText(), L10n::shared().string("priv.reportAddressPlaceholder"));
    EXPECT_EQ(ReportEndpoints::base(), "");
    QTest::keyClicks(field, QStringLiteral("https://reports.example.org/"));
    EXPECT_EQ(Settings::shared().defaults().string("reportServerAddress"),
              "https://reports.example.org/");
    EXPECT_EQ(ReportEndpoints::crash(), "https://reports.example.org/api/crash");
    Defaults::standard().remove("reportServerAddress");
}

TEST(GeneralTabTest, LaunchAtLoginWritesAndRemovesTheEntry) {
    std::error_code ec;
    fs::remove_all(LoginItem::entryPath().parent_path(), ec);
    GeneralTab tab;
    SettingsSwitch *sw = tabSwitchOfRow(&tab, L10n::shared().string("general.launchAtLogin"));
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->isChecked());
    sw->click();
    test::settingsSpin();
    EXPECT_TRUE(fs::exists(LoginItem::entryPath()));
    EXPECT_TRUE(sw->isChecked());
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
        const QString out = test::settingsRun(
            "desktop-file-validate", {QString::fromStdString(LoginItem::entryPath().string())});
        EXPECT_TRUE(out.trimmed().isEmpty()) << out.toStdString();
    }
    sw->click();
    test::settingsSpin();
    EXPECT_FALSE(fs::exists(LoginItem::entryPath()));
    EXPECT_FALSE(sw->isChecked());

    // A folder that refuses the entry: the switch falls back to off.
    fs::create_directories(LoginItem::entryPath().parent_path());
    {
        test::ReadOnlyFolder lock(LoginItem::entryPath().parent_path());
        ASSERT_TRUE(lock.holds());
        std::string why;
        EXPECT_FALSE(LoginItem::setEnabled(true, &why));
        EXPECT_FALSE(why.empty());
        sw->click();
        test::settingsSpin();
        EXPECT_FALSE(sw->isChecked());
        EXPECT_FALSE(fs::exists(LoginItem::entryPath()));
    }
}

TEST(GeneralTabTest, TheEntryQuotesAProgramPathWithSpecialCharacters) {
    const std::string text = LoginItem::entryText("/opt/my apps/pic\"t$a`v\\o");
    EXPECT_NE(text.find("Exec=\"/opt/my apps/pic\\\\\"t\\\\$a\\\\`v\\\\\\\\o\"\n"),
              std::string::npos)
        << text;
}

TEST(ScreenshotsTabTest, SevenDaysTrashesOldTopLevelCapturesOnly) {
    const fs::path folder = test::tempHome() / "captures";
    fs::create_directories(folder / "sub");
    auto make = [](const fs::path &p, int daysOld) {
        std::ofstream(p) << "x";
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * daysOld));
    };
    // Only files named as this program names its captures count.
    const std::string oldName = "pictavo 2025-03-14 at 15.09.26.png";
    const std::string newName = "pictavo 2025-03-15 at 15.09.26.png";
    make(folder / oldName, 10);
    make(folder / newName, 2);
    make(folder / "pictavo 2025-03-14 at 15.09.26.txt", 10);
    make(folder / "holiday.png", 10);
    make(folder / "sub" / oldName, 10);
    test::settingsResetDefaults();
    Settings::shared().setString("exportDirectory", folder.string());
    ScreenshotsTab tab;
    auto *dropdown =
        dynamic_cast<PVDropdown<std::int64_t> *>(tab.findChild<QWidget *>("autoDelete"));
    ASSERT_TRUE(dropdown);
    dropdown->picked(1); // 7 days
    EXPECT_EQ(Settings::shared().int_("autoDeleteAfterDays", 0), 7);
    EXPECT_FALSE(fs::exists(folder / oldName));
    EXPECT_TRUE(fs::exists(Folders::dataHome() / "Trash" / "files" / oldName));
    EXPECT_TRUE(fs::exists(folder / newName));
    EXPECT_TRUE(fs::exists(folder / "pictavo 2025-03-14 at 15.09.26.txt"));
    EXPECT_TRUE(fs::exists(folder / "holiday.png"));
    EXPECT_TRUE(fs::exists(folder / "sub" / oldName));
}

// A cloud account whose answers the test sets; usage requests wait until answered.
class FakeCloudAccount : public CloudAccount {
public:
    State st;
    bool token = true;
    std::function<void(std::optional<AiUsageInfo>)> pending;
    int fetches = 0;
    State state() const override { return st; }
    std::optional<TeamInfo> team() const override { return std::nullopt; }
    bool hasToken() const override { return token; }
    bool canSignIn() const override { return true; }
    void signIn() override {}
    void signOut() override {}
    void fetchAiUsage(std::function<void(std::optional<AiUsageInfo>)> done) override {
        ++fetches;
        pending = std::move(done);
    }
};

QStringList tabTexts(QWidget *w) {
    QStringList out;
    for (auto *l : w->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

TEST(AccountTabTest, UsageLoadsFailsAndLoadsAgainOnTheNextVisit) {
    L10n::shared().setLanguage(AppLanguage::en);
    FakeCloudAccount fake;
    SettingsHooks::shared().cloudAccount = [&] { return &fake; };
    {
        AccountTab tab;
        EXPECT_EQ(tab.usageState(), "loading");
        EXPECT_TRUE(tabTexts(&tab).contains("Loading…"));
        ASSERT_TRUE(fake.pending);
        fake.pending(std::nullopt);
        test::settingsSpin();
        EXPECT_EQ(tab.usageState(), "unavailable");
        EXPECT_TRUE(tabTexts(&tab).contains("Usage is unavailable right now"));
    }
    {
        AccountTab again;
        EXPECT_EQ(fake.fetches, 2);
        EXPECT_TRUE(tabTexts(&again).contains("Loading…"));
        fake.pending(CloudAccount::AiUsageInfo{8, 10, 5, 1000, std::nullopt});
        test::settingsSpin();
        const QStringList texts = tabTexts(&again);
        EXPECT_TRUE(texts.contains("8 / 10"));
        EXPECT_TRUE(texts.contains("1%"));
    }
    // Without a token only the account row and the footer show, and nothing is fetched.
    fake.token = false;
    {
        AccountTab none;
        EXPECT_EQ(fake.fetches, 2);
        EXPECT_FALSE(tabTexts(&none).contains("AI Usage"));
        EXPECT_TRUE(tabTexts(&none).contains("Not signed in"));
    }
    SettingsHooks::shared().cloudAccount = nullptr;
}

TEST(AccountTabTest, WithoutTheCloudTheAccountIsSignedOutAndSignInIsOff) {
    SettingsHooks::shared().cloudAccount = nullptr;
    AccountTab tab;
    auto *signIn = tab.findChild<QWidget *>("signIn");
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(signIn->isEnabled());
    EXPECT_FALSE(tabTexts(&tab).contains(L10n::shared().string("acct.aiUsage")));
}

TEST(PermissionsTabTest, RequestFlowOnAFakedPermission) {
    test::settingsResetDefaults();
    ScreenPermission saved = ScreenPermission::shared();
    bool granted = false;
    int requests = 0, opened = 0;
    ScreenPermission::shared() = {[&] { return granted; }, [&] { ++requests; }, [&] { ++opened; }};
    {
        PermissionsTab tab;
        EXPECT_FALSE(tab.screenGranted());
        tab.requestScreenRecording();
        EXPECT_EQ(requests, 1);
        EXPECT_GT(Settings::shared().defaults().number("permissionFlowStartedAt").value_or(0), 0);
        Settings::shared().defaults().remove("permissionFlowStartedAt");
        tab.requestScreenRecording();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(requests, 1);
        // Opening the system's settings marks the flow too while access is missing.
        EXPECT_GT(Settings::shared().defaults().number("permissionFlowStartedAt").value_or(0), 0);
        granted = true;
        tab.recheck();
        EXPECT_TRUE(tab.screenGranted());
    }
    granted = false;
    {
        // A new visit asks the system again first.
        PermissionsTab tab;
        tab.requestScreenRecording();
        EXPECT_EQ(requests, 2);
    }
    ScreenPermission::shared() = saved;
}

TEST(RelaunchTest, APathWithShellCharactersRunsOnlyThatProgram) {
    const fs::path dir = test::tempHome() / "we\"ird $(touch injected) `touch injected2`";
    fs::create_directories(dir);
    const fs::path program = dir / "pictavo";
    const fs::path marker = test::tempHome() / "relaunched";
    { std::ofstream(program) << "#!/bin/sh\necho \"$1\" > '" << marker.string() << "'\n"; }
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(Relaunch::runDetachedAfter({program.string(), "arg $HOME"}, 0.1));
    EXPECT_FALSE(fs::exists(marker)); // not before the delay
    EXPECT_TRUE(test::settingsWaitFor([&] { return fs::exists(marker); }, 5000));
    std::string line;
    std::getline(std::ifstream(marker), line);
    EXPECT_EQ(line, "arg $HOME");
    EXPECT_FALSE(fs::exists(fs::current_path() / "injected"));
    EXPECT_FALSE(fs::exists(dir / "injected"));
    EXPECT_FALSE(Relaunch::runDetachedAfter({}, 0.1));
}

} // namespace
} // namespace pictavo

#include "kit/KitHooks.h"
#include "settings/SettingsWindow.h"

namespace pictavo {
namespace {

TEST(SettingsWindowTest, CtrlCommaAndTheControlCommandOpenTheWindow) {
    SettingsWindow::installHooks();
    ASSERT_TRUE(KitHooks::shared().openSettings);
    SettingsWindow &w = SettingsWindow::shared();
    w.debugSelectTab(3);
    KitHooks::shared().openSettings();
    ASSERT_TRUE(w.window());
    EXPECT_TRUE(w.window()->isVisible());
    EXPECT_EQ(w.debugSelectedTab(), "recording"); // showing never changes the tab
    EXPECT_EQ(w.openFromControl(std::nullopt), "recording");
    EXPECT_EQ(w.openFromControl(6), "permissions");
    EXPECT_EQ(w.openFromControl(-1), "general");
    w.window()->close();
}

} // namespace
} // namespace pictavo

#include "settings/tabs/ShortcutsTab.h"

namespace pictavo {
namespace {

TEST(ShortcutsTabTest, ClearAllOnlyAfterConfirming) {
    test::settingsResetDefaults();
    test::SettingsFakeCenter fake;
    auto savedCenter = ShortcutsTab::center();
    auto savedQuestion = ShortcutsTab::clearAllQuestion();
    ShortcutsTab::center() = [&]() -> HotKeyCenter & { return fake.center; };
    fake.center.set(KeyCombo{0, 0x120000}, ShortcutAction::captureArea);
    fake.center.set(KeyCombo{96, 0}, ShortcutAction::captureOCR);
    {
        ShortcutsTab tab;
        EXPECT_EQ(tab.trailingState(ShortcutAction::blankCanvas), "none");
        EXPECT_NE(tab.trailingState(ShortcutAction::captureArea), "none");
        struct Case {
            bool confirm;
            std::size_t left;
        } cases[] = {{false, 2}, {true, 0}};
        for (const auto &c : cases) {
            ShortcutsTab::clearAllQuestion() = [&] { return c.confirm; };
            tab.clearAll();
            test::settingsSpin();
            EXPECT_EQ(Settings::shared().shortcuts().size(), c.left) << c.confirm;
            EXPECT_EQ(fake.grabbed.size(), c.left) << c.confirm;
        }
        EXPECT_EQ(tab.trailingState(ShortcutAction::captureArea), "none");
        // A change made elsewhere reaches the rows through the change notification.
        fake.center.set(KeyCombo{1, 0x100000}, ShortcutAction::captureWindow);
        test::settingsSpin();
        EXPECT_NE(tab.trailingState(ShortcutAction::captureWindow), "none");
    }
    ShortcutsTab::center() = savedCenter;
    ShortcutsTab::clearAllQuestion() = savedQuestion;
}

TEST(GeneralTabTest, ChoosingALanguageStoresItAndSystemDefaultRemovesIt) {
    test::settingsResetDefaults();
    auto saved = GeneralTab::relaunchQuestion();
    int asked = 0;
    GeneralTab::relaunchQuestion() = [&] {
        ++asked;
        return false;
    };
    GeneralTab::chooseLanguage("ja");
    EXPECT_EQ(Settings::shared().defaults().string("languageCode"), "ja");
    EXPECT_EQ(L10n::shared().language(), AppLanguage::ja);
    EXPECT_TRUE(test::settingsWaitFor([&] { return asked == 1; }));
    GeneralTab::chooseLanguage("");
    EXPECT_FALSE(Settings::shared().defaults().string("languageCode"));
    EXPECT_TRUE(test::settingsWaitFor([&] { return asked == 2; }));
    GeneralTab::relaunchQuestion() = saved;
    L10n::shared().setLanguage(AppLanguage::en);
}

} // namespace
} // namespace pictavo

#include "foundation/Toast.h"
#include "foundation/ToastPanel.h"
#include "settings/SettingsBridge.h"

namespace pictavo {
namespace {

TEST(SettingsBridgeTest, AnAnnouncementMakesControlsReadAgainButSparesAFieldBeingTyped) {
    test::settingsResetDefaults();
    L10n::shared().setLanguage(AppLanguage::en);
    Settings::shared().setBool("playSounds", true);
    Settings::shared().setString("filenamePrefix", "shots");
    GeneralTab tab;
    tab.show();
    SettingsSwitch *sounds = tabSwitchOfRow(&tab, "Play sound after capture");
    ASSERT_TRUE(sounds);
    QLineEdit *prefix = nullptr;
    for (auto *f : tab.findChildren<QLineEdit *>())
        if (f->text() == "shots")
            prefix = f;
    ASSERT_TRUE(prefix);
    // Changed from outside (the control server, settings sync), then announced.
    Settings::shared().setBool("playSounds", false);
    Settings::shared().setString("filenamePrefix", "other");
    SettingsBridge::shared().refresh();
    EXPECT_TRUE(sounds->isChecked()); // the announcement comes on the next turn
    test::settingsSpin();
    EXPECT_FALSE(sounds->isChecked());
    EXPECT_EQ(prefix->text(), "other");
    // Typing: every edit is stored, and the re-read leaves the focused field alone.
    prefix->setFocus();
    QApplication::setActiveWindow(&tab);
    prefix->clear();
    QTest::keyClicks(prefix, "ab");
    test::settingsSpin();
    EXPECT_EQ(Settings::shared().defaults().string("filenamePrefix"), "ab");
    EXPECT_EQ(prefix->text(), "ab");
    // Emptied while typing: stored empty, which reads back as the product name; the field
    // keeps what the user typed until it loses focus.
    QTest::keyClick(prefix, Qt::Key_Backspace);
    QTest::keyClick(prefix, Qt::Key_Backspace);
    test::settingsSpin();
    EXPECT_EQ(Settings::shared().defaults().string("filenamePrefix"), "");
    EXPECT_EQ(prefix->text(), "");
    prefix->clearFocus();
    SettingsBridge::shared().refresh();
    test::settingsSpin();
    EXPECT_EQ(prefix->text().toStdString(), Settings::shared().filenamePrefix());
    EXPECT_FALSE(prefix->text().isEmpty());
}

TEST(GeneralTabTest, ARefusedLoginItemSaysWhy) {
    std::error_code ec;
    fs::remove_all(LoginItem::entryPath().parent_path(), ec);
    fs::create_directories(LoginItem::entryPath().parent_path());
    L10n::shared().setLanguage(AppLanguage::en);
    GeneralTab tab;
    SettingsSwitch *sw = tabSwitchOfRow(&tab, "Launch at login");
    ASSERT_TRUE(sw);
    test::ReadOnlyFolder lock(LoginItem::entryPath().parent_path());
    ASSERT_TRUE(lock.holds());
    sw->click();
    test::settingsSpin();
    bool told = false;
    for (QWidget *p : Toast::panels())
        if (auto *panel = dynamic_cast<ToastPanel *>(p))
            told |= panel->text().startsWith("Failed to change login item: ") &&
                    panel->text().size() > int(strlen("Failed to change login item: "));
    EXPECT_TRUE(told);
    EXPECT_FALSE(sw->isChecked());
}

} // namespace
} // namespace pictavo
