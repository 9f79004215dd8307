/*
 * Drives the real settings tabs, the settings window and a few helpers through clicks and key
 * strokes, then compares the widgets with the settings, files or requests that result. Questions
 * to the user, the screen permission, the hot-key center and the cloud account are reached through
 * replaceable hooks; a test swaps in a local fake and puts the hook back or clears it before that
 * fake goes. Settings, language and keyring are shared by the whole process, so tests set up the
 * values they depend on. Many changes reach the widgets on a later turn of the event loop, hence
 * the spin or wait between an action and its check.
 */
#include "LookGrab.h"
#include "ReadOnlyFolder.h"
#include "SettingsTestSupport.h"
#include "TestEnvironment.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudClient.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "foundation/SettingsKeys.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/Keychain.h"
#include "platform/LoginItem.h"
#include "settings/ScreenPermission.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsSidebar.h"
#include "settings/blocks/SettingsPage.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"
#include "settings/logic/Relaunch.h"
#include "settings/tabs/AboutTab.h"
#include "settings/tabs/AccountTab.h"
#include "settings/tabs/GeneralTab.h"
#include "settings/tabs/McpTab.h"
#include "settings/tabs/PermissionsTab.h"
#include "settings/tabs/RecordingTab.h"
#include "settings/tabs/ScreenshotsTab.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Each key stroke is parsed as the text stands, and a text that is no port leaves the last good
// value in place. Typing 65536 stores 6, 65, 655 and 6553, then stops there; 80.5 stores 8 and 80,
// and the dot changes nothing more.
TEST(McpTabTest, ThePortIsStoredKeystrokeByKeystroke) {
    struct Case {
        const char *typed;
        std::int64_t stored; // -1: nothing stored
    } cases[] = {{"8080", 8080}, {"+8080", 8080}, {"08080", 8080}, {"65536", 6553},
                 {"0", -1},      {" 80", -1},     {"80.5", 80},    {"abc", -1}};
    for (const auto &c : cases) {
        // Done for each case, so that -1 really means that this typing stored nothing.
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
    // Written past the field, as an out-of-range value can only get into the settings from
    // elsewhere; a new tab must show the default for it.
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
    // The hook holds references to the two locals, so changing answer later is enough to change
    // the user's reply without installing it again.
    McpTab::turnOffTokenQuestion() = [&](QWidget *) {
        ++asked;
        return answer;
    };
    McpTab tab;
    // A child of a hidden window is never visible, so without this the warning could not be seen
    // even when it is on.
    tab.show();
    auto *sw = tab.findChild<SettingsSwitch *>("mcpRequireToken");
    auto *warning = tab.findChild<QLabel *>("mcpTokenOffWarning");
    ASSERT_TRUE(sw && warning);
    EXPECT_TRUE(sw->isChecked()) << "required by default";
    EXPECT_FALSE(warning->isVisible());

    sw->click(); // declined
    // Lets anything the click has queued run before the switch and the warning are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Settings::shared().bool_(SettingsKeys::controlAuthRequired));
    EXPECT_TRUE(sw->isChecked());
    EXPECT_FALSE(warning->isVisible());

    answer = true;
    sw->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    // Read under the plain key name, while the check above goes through the SettingsKeys constant;
    // the two must name the same setting.
    EXPECT_EQ(Settings::shared().defaults().boolValue("controlAuthRequired"), false);
    EXPECT_TRUE(warning->isVisible());

    sw->click(); // turning it back on asks nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Settings::shared().defaults().boolValue("controlAuthRequired"), true);
    EXPECT_FALSE(warning->isVisible());
    // The installed question refers to asked and answer, which end with this test.
    McpTab::turnOffTokenQuestion() = saved;
}

// Goes from the title label up two parents, through the box around the texts to the row, and takes
// the first switch below that. It depends on exactly this nesting: one more layout widget around
// the label would make it search the wrong part. Gives null when no label has the title or its row
// holds no switch.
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
    // The tab's switches are told from its other buttons by being checkable.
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
    // The address ends in a slash on purpose: it is stored as typed, yet the crash address built
    // from it below has a single slash before "api".
    QTest::keyClicks(field, QStringLiteral("https://reports.example.org/"));
    EXPECT_EQ(Settings::shared().defaults().string("reportServerAddress"),
              "https://reports.example.org/");
    EXPECT_EQ(ReportEndpoints::crash(), "https://reports.example.org/api/crash");
    // The address is shared state; left behind, it would give later tests a report server.
    Defaults::standard().remove("reportServerAddress");
}

TEST(GeneralTabTest, LaunchAtLoginWritesAndRemovesTheEntry) {
    std::error_code ec;
    // The whole folder goes, not just the entry, so switching on also has to create the folder.
    // The error code keeps a folder that does not exist from throwing.
    fs::remove_all(LoginItem::entryPath().parent_path(), ec);
    GeneralTab tab;
    SettingsSwitch *sw = tabSwitchOfRow(&tab, L10n::shared().string("general.launchAtLogin"));
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->isChecked());
    sw->click();
    test::settingsSpin();
    EXPECT_TRUE(fs::exists(LoginItem::entryPath()));
    EXPECT_TRUE(sw->isChecked());
    // The validator is optional on a machine; where it is installed, silence means that the entry
    // is well formed.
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
        // Tied to this block, so the folder takes writes again once the checks are done.
        test::ReadOnlyFolder lock(LoginItem::entryPath().parent_path());
        // If the folder still took writes, the refusals checked below would prove nothing.
        ASSERT_TRUE(lock.holds());
        std::string why;
        // Asked directly first, to show that the refusal is reported with a reason, and then
        // through the switch.
        EXPECT_FALSE(LoginItem::setEnabled(true, &why));
        EXPECT_FALSE(why.empty());
        sw->click();
        test::settingsSpin();
        EXPECT_FALSE(sw->isChecked());
        EXPECT_FALSE(fs::exists(LoginItem::entryPath()));
    }
}

TEST(GeneralTabTest, TheEntryQuotesAProgramPathWithSpecialCharacters) {
    // The path is escaped twice, once for the quoted argument and once for the string value of a
    // desktop entry. A quote, dollar or backtick thus gets two backslashes in front of it, and one
    // backslash becomes four. The space needs nothing beyond the quotes around the path. The
    // literal below doubles all of these once more for C++.
    const std::string text = LoginItem::entryText("/opt/my apps/pic\"t$a`v\\o");
    EXPECT_NE(text.find("Exec=\"/opt/my apps/pic\\\\\"t\\\\$a\\\\`v\\\\\\\\o\"\n"),
              std::string::npos)
        << text;
}

TEST(ScreenshotsTabTest, SevenDaysTrashesOldTopLevelCapturesOnly) {
    const fs::path folder = test::tempHome() / "captures";
    fs::create_directories(folder / "sub");
    // The stream is a temporary that closes at the end of its statement, so the write cannot touch
    // the file's time again after it has been set back.
    auto make = [](const fs::path &p, int daysOld) {
        std::ofstream(p) << "x";
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * daysOld));
    };
    // Only files named as this program names its captures count.
    const std::string oldName = "pictavo 2025-03-14 at 15.09.26.png";
    const std::string newName = "pictavo 2025-03-15 at 15.09.26.png";
    // One file meets every condition for the trash. The others each miss one: too new, wrong
    // extension, a foreign name, or inside a subfolder.
    make(folder / oldName, 10);
    make(folder / newName, 2);
    make(folder / "pictavo 2025-03-14 at 15.09.26.txt", 10);
    make(folder / "holiday.png", 10);
    make(folder / "sub" / oldName, 10);
    test::settingsResetDefaults();
    // Must be set before the pick below, since that starts the clean-up at once in the folder
    // named here.
    Settings::shared().setString("exportDirectory", folder.string());
    ScreenshotsTab tab;
    // Looked up by object name as a plain widget and then cast, because a class template cannot
    // have a Qt meta-object of its own for findChild to match.
    auto *dropdown =
        dynamic_cast<PVDropdown<std::int64_t> *>(tab.findChild<QWidget *>("autoDelete"));
    ASSERT_TRUE(dropdown);
    // Calls the dropdown's handler with the index of the choice, without opening its menu.
    dropdown->picked(1); // 7 days
    EXPECT_EQ(Settings::shared().int_("autoDeleteAfterDays", 0), 7);
    EXPECT_FALSE(fs::exists(folder / oldName));
    // The capture is moved to the trash, not deleted, and keeps its name there.
    EXPECT_TRUE(fs::exists(Folders::dataHome() / "Trash" / "files" / oldName));
    EXPECT_TRUE(fs::exists(folder / newName));
    EXPECT_TRUE(fs::exists(folder / "pictavo 2025-03-14 at 15.09.26.txt"));
    EXPECT_TRUE(fs::exists(folder / "holiday.png"));
    EXPECT_TRUE(fs::exists(folder / "sub" / oldName));
}

// The recording's file: MPEG-4 until QuickTime is chosen, the row's label in the app's language.
TEST(RecordingTabTest, TheMovieFormatRowChoosesTheRecordingsContainer) {
    test::settingsResetDefaults();
    RecordingTab tab;
    tab.resize(560, 520);
    auto *dropdown =
        dynamic_cast<PVDropdown<std::string> *>(tab.findChild<QWidget *>("recordingContainer"));
    ASSERT_TRUE(dropdown);
    EXPECT_EQ(dropdown->text(), QStringLiteral("MPEG-4"));
    EXPECT_EQ(Settings::shared().recordingContainer(), MovieContainer::mpeg4);
    // The choice must show up in three places: the stored text, the typed setting and the
    // dropdown's own label.
    dropdown->picked(1);
    EXPECT_EQ(Settings::shared().defaults().string(SettingsKeys::recordingContainer), "mov");
    EXPECT_EQ(Settings::shared().recordingContainer(), MovieContainer::quickTime);
    EXPECT_EQ(dropdown->text(), QStringLiteral("QuickTime"));
    bool labelled = false;
    for (QLabel *label : tab.findChildren<QLabel *>())
        labelled = labelled || label->text() == SettingsStyle::text("rec.movieFormat");
    EXPECT_TRUE(labelled);
    // An empty folder name means that no picture is wanted, and then the tab is never shown.
    if (const QString keep = test::lookGrabFolder(QStringLiteral("SettingsTabs"));
        !keep.isEmpty()) {
        tab.show();
        tab.grab().save(keep + "/settings-recording.png");
    }
    // Choosing the first entry again must undo the choice, and it leaves later tests with MPEG-4.
    dropdown->picked(0);
    EXPECT_EQ(Settings::shared().recordingContainer(), MovieContainer::mpeg4);
}

// The real account over a transport whose answers the test gives; usage requests wait until
// answered. The token lives in the private keyring file of the test home.
struct ScriptedCloud {
    // Requests not yet answered, oldest first, each with the callback that takes its response.
    // Declared before client, whose transport appends to it.
    std::vector<std::pair<HttpRequest, std::function<void(HttpResponse)>>> pending;
    CloudClient client{[this](HttpRequest r, std::function<void(HttpResponse)> done) {
        pending.emplace_back(std::move(r), std::move(done));
    }};
    // Built from client and therefore declared after it; members are constructed in this order and
    // destroyed in reverse.
    CloudAccount account{client, {}};
    ScriptedCloud() {
        // The store is chosen here, so a test creates this object before it puts a token into the
        // keyring.
        Keychain::useStore(Keychain::Store::file);
        ReportEndpoints::overrideBase("https://cloud.invalid");
        // The hook and the transport both capture this, so the object has to stay at one address
        // and outlive the tabs that use it.
        SettingsHooks::shared().cloudAccount = [this] { return &account; };
    }
    ~ScriptedCloud() {
        // The hook is cleared while account still exists, because members are destroyed after this
        // body has run.
        SettingsHooks::shared().cloudAccount = nullptr;
        ReportEndpoints::overrideBase("");
        Keychain::remove(CloudAccount::tokenItem);
    }
    int usageRequests() const {
        int n = 0;
        for (const auto &[r, done] : all)
            n += r.url.ends_with("/api/ai/usage");
        return n;
    }
    // Answers the oldest pending request.
    void answer(long status, const std::string &body) {
        // The pair is moved out and erased before the callback runs, since the callback may send
        // another request and so append to pending. At least one request must be waiting; front()
        // on an empty vector is undefined.
        auto [request, done] = std::move(pending.front());
        all.emplace_back(request, nullptr);
        pending.erase(pending.begin());
        done(HttpResponse{status, body, {}});
    }
    std::vector<std::pair<HttpRequest, std::function<void(HttpResponse)>>> all;
};

// Hidden labels are included, so when a text is missing here, no label in the tab carries it.
QStringList tabTexts(QWidget *w) {
    QStringList out;
    for (auto *l : w->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

TEST(AccountTabTest, UsageLoadsFailsAndLoadsAgainOnTheNextVisit) {
    L10n::shared().setLanguage(AppLanguage::en);
    ScriptedCloud cloud;
    // The tab asks for usage as it is constructed, so the token must already be there.
    Keychain::set("tok", CloudAccount::tokenItem);
    {
        AccountTab tab;
        EXPECT_EQ(tab.usageState(), "loading");
        EXPECT_TRUE(tabTexts(&tab).contains("Loading…"));
        ASSERT_EQ(cloud.pending.size(), 1u);
        EXPECT_TRUE(cloud.pending[0].first.url.ends_with("/api/ai/usage"));
        // A server error is enough to end the loading state; the body is empty and plays no part.
        cloud.answer(500, "");
        test::settingsSpin();
        EXPECT_EQ(tab.usageState(), "unavailable");
        EXPECT_TRUE(tabTexts(&tab).contains("Usage is unavailable right now"));
    }
    {
        AccountTab again;
        // The failed request has left the queue, so this one is new: a failure is not remembered
        // from one visit to the next.
        ASSERT_EQ(cloud.pending.size(), 1u);
        EXPECT_TRUE(tabTexts(&again).contains("Loading…"));
        // The meters are worked out from these numbers: 8 of 10 images, and a cost of 5 / 1000 =
        // 0.5%, which reads 1%.
        cloud.answer(200,
                     R"({"image":{"used":8,"limit":10,"costMicros":5,"costLimitMicros":1000}})");
        test::settingsSpin();
        const QStringList texts = tabTexts(&again);
        EXPECT_TRUE(texts.contains("8 / 10"));
        EXPECT_TRUE(texts.contains("1%"));
    }
    // Without a token only the account row, the address and the footer show; nothing is fetched.
    Keychain::remove(CloudAccount::tokenItem);
    {
        AccountTab none;
        EXPECT_TRUE(cloud.pending.empty());
        EXPECT_FALSE(tabTexts(&none).contains("AI Usage"));
        EXPECT_TRUE(tabTexts(&none).contains("Not signed in"));
    }
}

// Signed in: the e-mail, the upload and history rows, the usage meters and the team; the tab
// follows the account's publications.
TEST(AccountTabTest, TheSignedInViewFollowsTheAccount) {
    L10n::shared().setLanguage(AppLanguage::en);
    ScriptedCloud cloud;
    Keychain::set("tok", CloudAccount::tokenItem);
    Keychain::set("ada@example.com", CloudAccount::emailItem);
    // A second account over the same client, so its requests still arrive in cloud.pending. It is
    // declared before the tab and therefore outlives it.
    CloudAccount account(cloud.client, {});
    SettingsHooks::shared().cloudAccount = [&] { return &account; };
    AccountTab tab;
    tab.resize(560, 640);
    EXPECT_TRUE(tabTexts(&tab).contains("ada@example.com"));
    EXPECT_TRUE(tabTexts(&tab).contains("Auto-upload after capture"));
    // Answers the usage request sent when the tab was built. It has to go first, as answer() takes
    // the oldest request and the refresh below adds another. The cost is over its limit on
    // purpose: 1500000 / 1000000 reads 150%.
    cloud.answer(
        200, R"({"image":{"used":3,"limit":10,"costMicros":1500000,"costLimitMicros":1000000}})");
    test::settingsSpin();
    account.refresh();
    // Shows that the refresh has sent exactly one request, so the next answer goes to the right
    // callback.
    ASSERT_EQ(cloud.pending.size(), 1u);
    cloud.answer(
        200,
        R"({"email":"ada@example.com","tier":"pro","team":{"id":"t","name":"Lab","role":"owner","memberCount":4}})");
    test::settingsSpin();
    const QStringList texts = tabTexts(&tab);
    EXPECT_TRUE(texts.contains("3 / 10"));
    EXPECT_TRUE(texts.contains("150%"));
    EXPECT_TRUE(texts.contains("Team: Lab"));
    // Put together from the role and the member count of the answer.
    EXPECT_TRUE(texts.contains("Owner · 4 members"));
    tab.show();
    test::settingsSpin();
    tab.grab().save(QString::fromStdString((test::tempHome() / "account-signed-in.png").string()));
    test::saveLookGrab(tab.grab(), QStringLiteral("SettingsTabs"),
                       QStringLiteral("account-signed-in"));
    // The same tab must drop the signed-in rows by itself; it is not built again here.
    account.signOut();
    test::settingsSpin();
    EXPECT_TRUE(tabTexts(&tab).contains("Not signed in"));
    EXPECT_FALSE(tabTexts(&tab).contains("AI Usage"));
    // The hook still refers to the local account, which ends with this test.
    SettingsHooks::shared().cloudAccount = nullptr;
}

TEST(AccountTabTest, WithoutACloudAddressTheTabSaysSoAndSignInIsOff) {
    L10n::shared().setLanguage(AppLanguage::en);
    ReportEndpoints::overrideBase("");
    test::settingsResetDefaults();
    SettingsHooks::shared().cloudAccount = nullptr;
    AccountTab tab;
    auto *signIn = tab.findChild<QWidget *>("signIn");
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(signIn->isEnabled());
    EXPECT_TRUE(tabTexts(&tab).contains(
        "No cloud service is set up. Enter its address in the Account tab."));
    EXPECT_FALSE(tabTexts(&tab).contains(L10n::shared().string("acct.aiUsage")));
    // An address typed in the tab is the cloud's (and the reports') at once.
    auto *field = tab.findChild<QLineEdit *>("cloudAddress");
    ASSERT_TRUE(field);
    // An address without encryption is refused with a message of its own.
    QTest::keyClicks(field, "http://cloud.example.com");
    test::settingsSpin();
    EXPECT_TRUE(tabTexts(&tab).contains("The cloud service address must start with https://."));
    // Key strokes are added to what is there, so the refused address has to go first.
    field->clear();
    QTest::keyClicks(field, "https://cloud.example.com");
    test::settingsSpin();
    // Looked up again, because the tab may have replaced its rows when the address changed, and
    // the earlier pointer could then be stale.
    EXPECT_TRUE(tab.findChild<QWidget *>("signIn")->isEnabled());
    EXPECT_EQ(ReportEndpoints::base(), "https://cloud.example.com");
    // The cloud and the reports share this one address, so it would otherwise reach later tests of
    // either.
    Settings::shared().defaults().remove("reportServerAddress");
}

TEST(PermissionsTabTest, RequestFlowOnAFakedPermission) {
    test::settingsResetDefaults();
    ScreenPermission saved = ScreenPermission::shared();
    bool granted = false;
    int requests = 0, opened = 0;
    // The three functions stand, in this order, for reading the permission, asking the system for
    // it and opening the system's settings.
    ScreenPermission::shared() = {[&] { return granted; }, [&] { ++requests; }, [&] { ++opened; }};
    {
        PermissionsTab tab;
        EXPECT_FALSE(tab.screenGranted());
        tab.requestScreenRecording();
        EXPECT_EQ(requests, 1);
        EXPECT_GT(Settings::shared().defaults().number("permissionFlowStartedAt").value_or(0), 0);
        // Removed so that the time found after the second request must have been written by that
        // request.
        Settings::shared().defaults().remove("permissionFlowStartedAt");
        // The system has already been asked from this tab, so a second request opens its settings
        // instead: opened goes to 1 and requests stays at 1.
        tab.requestScreenRecording();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(requests, 1);
        // Opening the system's settings marks the flow too while access is missing.
        EXPECT_GT(Settings::shared().defaults().number("permissionFlowStartedAt").value_or(0), 0);
        granted = true;
        tab.recheck();
        EXPECT_TRUE(tab.screenGranted());
    }
    // With access granted there would be nothing to ask for on the next visit.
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
    // The quote, the command substitution and the backticks would each do harm if the path were
    // pasted into a shell command without quoting.
    const fs::path dir = test::tempHome() / "we\"ird $(touch injected) `touch injected2`";
    fs::create_directories(dir);
    const fs::path program = dir / "pictavo";
    // The inner braces close the stream before the script is started; Linux refuses to run a file
    // that is still open for writing.
    const fs::path marker = test::tempHome() / "relaunched";
    { std::ofstream(program) << "#!/bin/sh\necho \"$1\" > '" << marker.string() << "'\n"; }
    fs::permissions(program, fs::perms::owner_all);
    // A delay no busy machine outruns between the call and the first look.
    ASSERT_TRUE(Relaunch::runDetachedAfter({program.string(), "arg $HOME"}, 1.0));
    EXPECT_FALSE(fs::exists(marker)); // not before the delay
    // The program runs detached, so there is no process to wait for and the file it writes is the
    // sign that it ran.
    EXPECT_TRUE(test::settingsWaitFor([&] { return fs::exists(marker); }, 5000));
    std::string line;
    std::getline(std::ifstream(marker), line);
    // The argument arrives as it was given: neither split at the space nor with $HOME expanded.
    EXPECT_EQ(line, "arg $HOME");
    // A substitution run by a shell would leave its file in the working directory, here or beside
    // the program.
    EXPECT_FALSE(fs::exists(fs::current_path() / "injected"));
    EXPECT_FALSE(fs::exists(dir / "injected"));
    // Without a program there is nothing to start, and the call reports failure.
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
    // Calling an empty hook would throw, so its presence is asserted first.
    ASSERT_TRUE(KitHooks::shared().openSettings);
    SettingsWindow &w = SettingsWindow::shared();
    // Selected before the window opens, to show that opening it leaves the tab alone.
    w.debugSelectTab(3);
    KitHooks::shared().openSettings();
    ASSERT_TRUE(w.window());
    EXPECT_TRUE(w.window()->isVisible());
    EXPECT_EQ(w.debugSelectedTab(), "recording"); // showing never changes the tab
    // Without an index the current tab stays; with one it is clamped, so 6 gives permissions and
    // -1 gives general.
    EXPECT_EQ(w.openFromControl(std::nullopt), "recording");
    EXPECT_EQ(w.openFromControl(6), "permissions");
    EXPECT_EQ(w.openFromControl(-1), "general");
    // The window belongs to a shared object and would stay open for the tests that follow.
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
    // Two shortcuts the recorder would accept: Ctrl+Shift+A and F5 alone. They give the count of 2
    // that a declined question must leave.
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
        // Declining comes first, because after a confirmed clearing nothing would be left to keep.
        for (const auto &c : cases) {
            ShortcutsTab::clearAllQuestion() = [&] { return c.confirm; };
            tab.clearAll();
            test::settingsSpin();
            // The stored shortcuts and the keys grabbed from the system must go together; a key
            // still grabbed would keep firing after its row has been emptied.
            EXPECT_EQ(Settings::shared().shortcuts().size(), c.left) << c.confirm;
            EXPECT_EQ(fake.grabbed.size(), c.left) << c.confirm;
        }
        EXPECT_EQ(tab.trailingState(ShortcutAction::captureArea), "none");
        // A change made elsewhere reaches the rows through the change notification.
        fake.center.set(KeyCombo{1, 0x100000}, ShortcutAction::captureWindow);
        // The rows are brought up to date by a notification, which needs a turn of the event loop.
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
    // Declines the relaunch, so the test program is not restarted, and counts how often it was
    // asked.
    GeneralTab::relaunchQuestion() = [&] {
        ++asked;
        return false;
    };
    GeneralTab::chooseLanguage("ja");
    EXPECT_EQ(Settings::shared().defaults().string("languageCode"), "ja");
    EXPECT_EQ(L10n::shared().language(), AppLanguage::ja);
    // The language is stored and in force as soon as the call returns, but the question may come
    // later, so it is waited for.
    EXPECT_TRUE(test::settingsWaitFor([&] { return asked == 1; }));
    GeneralTab::chooseLanguage("");
    // The system default is the absence of a code, not an empty one; the key itself must be gone.
    EXPECT_FALSE(Settings::shared().defaults().string("languageCode"));
    EXPECT_TRUE(test::settingsWaitFor([&] { return asked == 2; }));
    GeneralTab::relaunchQuestion() = saved;
    // Other tests compare English texts, so the language must not stay changed.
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
    // Both values are set before the tab is built, so that it starts from a known state; the
    // prefix also serves below to find its field.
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
    // Settings changed behind the tab's back are not noticed by themselves; this call queues the
    // announcement that makes the controls read again.
    SettingsBridge::shared().refresh();
    EXPECT_TRUE(sounds->isChecked()); // the announcement comes on the next turn
    test::settingsSpin();
    EXPECT_FALSE(sounds->isChecked());
    EXPECT_EQ(prefix->text(), "other");
    // Typing: every edit is stored, and the re-read leaves the focused field alone.
    prefix->setFocus();
    // A widget has the keyboard focus only in the active window, and a test's window may not be
    // made active by the desktop.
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
    // Once the focus is gone the field is no longer spared, so the next announcement replaces the
    // empty text with the name that the setting falls back to.
    prefix->clearFocus();
    SettingsBridge::shared().refresh();
    test::settingsSpin();
    // Compared with the typed setting, which supplies the fallback, and not with the stored text,
    // which is still empty.
    EXPECT_EQ(prefix->text().toStdString(), Settings::shared().filenamePrefix());
    EXPECT_FALSE(prefix->text().isEmpty());
}

TEST(GeneralTabTest, ARefusedLoginItemSaysWhy) {
    std::error_code ec;
    fs::remove_all(LoginItem::entryPath().parent_path(), ec);
    // Created again at once, empty, because the lock below needs an existing folder.
    fs::create_directories(LoginItem::entryPath().parent_path());
    L10n::shared().setLanguage(AppLanguage::en);
    GeneralTab tab;
    SettingsSwitch *sw = tabSwitchOfRow(&tab, "Launch at login");
    ASSERT_TRUE(sw);
    // Held until the end of the test, so the write started by the click is still refused when it
    // runs.
    test::ReadOnlyFolder lock(LoginItem::entryPath().parent_path());
    ASSERT_TRUE(lock.holds());
    sw->click();
    test::settingsSpin();
    bool told = false;
    // Other toasts may be up as well, so one match is enough. The text must be longer than the
    // fixed beginning, which shows that a reason follows it.
    for (QWidget *p : Toast::panels())
        if (auto *panel = dynamic_cast<ToastPanel *>(p))
            told |= panel->text().startsWith("Failed to change login item: ") &&
                    panel->text().size() > int(strlen("Failed to change login item: "));
    EXPECT_TRUE(told);
    EXPECT_FALSE(sw->isChecked());
}

} // namespace
} // namespace pictavo

namespace pictavo {
namespace {

// A page that rebuilds part of itself (as the Account tab does when the account changes): the
// switches and fields that went are neither re-read (they were, through dangling pointers, and
// the program crashed) nor kept, and refreshers added while the page refreshes are safe.
TEST(SettingsPageRefresh, ControlsThatWentAreNotReadAndARebuildDuringARefreshIsSafe) {
    SettingsPage page;
    bool value = false;
    int rebuilds = 0;
    // Turns null by itself when the widget is deleted, so the first rebuild deletes nothing and
    // later ones never see a stale pointer.
    QPointer<QWidget> body;
    std::function<void()> rebuild = [&] {
        // Takes the switches and fields of the previous round with it, as they are its children.
        delete body;
        body = new QWidget(&page);
        ++rebuilds;
        // Eighty controls a round are enough to make a growing list move its storage while it is
        // being walked.
        for (int i = 0; i < 40; ++i) {
            // The parent is changed to body so that the control dies with it and not with the
            // page.
            page.boundSwitch([&] { return value; }, [&](bool on) { value = on; })->setParent(body);
            page.boundField([] { return QStringLiteral("x"); }, [](const QString &) {}, 100, {})
                ->setParent(body);
        }
    };
    rebuild();
    // Rebuilds from inside a refresh, which deletes controls and adds new ones while the page is
    // still going through them. The first rebuild above made the count 1, so refreshes one to four
    // bring it to 5 and the last two rebuild nothing.
    page.addRefresher([&] {
        if (rebuilds < 5)
            rebuild();
    });
    for (int i = 0; i < 6; ++i) {
        value = !value;
        page.refreshAll();
    }
    EXPECT_EQ(rebuilds, 5);
    const auto switches = body->findChildren<SettingsSwitch *>();
    // Only the last round's 40 are left, not the 200 made in all.
    ASSERT_EQ(switches.size(), 40);
    page.refreshAll();
    for (SettingsSwitch *s : switches)
        EXPECT_EQ(s->isChecked(), value);
}

} // namespace
} // namespace pictavo

// The About tab and the sidebar's caption name the version the build was made with, the one
// `pictavo --version` prints.
TEST(AboutTabTest, ShowsTheBuildsVersion) {
    L10n::shared().setLanguage(AppLanguage::en);
    AboutTab tab;
    QStringList texts;
    for (QLabel *label : tab.findChildren<QLabel *>())
        texts << label->text();
    // The macro is joined to the text by the preprocessor's rules for adjacent literals, so the
    // build must define it as a quoted string.
    EXPECT_TRUE(texts.contains(QStringLiteral("Version " PICTAVO_TEST_VERSION)))
        << texts.join(" | ").toStdString();
    EXPECT_EQ(SettingsSidebar::appVersion(), QStringLiteral(PICTAVO_TEST_VERSION));
}
