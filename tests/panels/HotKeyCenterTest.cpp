#include "panels/HotKeyCenter.h"
#include "HotKeyCenterTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace pictavo;

namespace {

int g_hotKeyStore = 0;

// A centre over a fresh store, registering into a map the test reads; combinations listed in
// `refused` are turned down as a taken hot key is.
struct HotKeyCenterFixture {
    std::unique_ptr<Defaults> defaults = std::make_unique<Defaults>(
        test::tempHome() / ("hotkeys-" + std::to_string(g_hotKeyStore++) + ".json"));
    Settings settings{*defaults, [] { return std::nullopt; }};
    std::map<std::uint32_t, KeyCombo> registered;
    std::vector<std::uint32_t> ids;
    std::set<std::uint16_t> refused;
    int installs = 0;
    std::function<void(std::uint32_t)> press;
    // Retries asked for, run when the test says.
    std::vector<std::function<void()>> retries;
    HotKeyCenter center{
        settings, HotKeyCenter::Registrar{
                      [this](std::function<void(std::uint32_t)> fire) {
                          ++installs;
                          press = std::move(fire);
                      },
                      [this](std::uint32_t id, const KeyCombo &c, ShortcutAction action) {
                          ids.push_back(id);
                          addedFor[id] = action;
                          if (refused.count(c.keyCode))
                              return false;
                          registered[id] = c;
                          return true;
                      },
                      [this](std::uint32_t id) { registered.erase(id); },
                      [this](std::function<void()> retry) { retries.push_back(std::move(retry)); },
                      [this] { return bindsNothing; }}};
    std::map<std::uint32_t, ShortcutAction> addedFor; // what each registration runs
    // The session binds no combination at all (a Wayland desktop without the portal).
    bool bindsNothing = false;
    // Runs the retries asked for so far; true when there were any.
    bool runRetries() {
        auto due = std::move(retries);
        retries.clear();
        for (auto &r : due)
            r();
        return !due.empty();
    }

    // Presses a combination: every id registered on it fires.
    void pressCombo(const KeyCombo &c) {
        const auto now = registered;
        for (const auto &[id, combo] : now)
            if (combo == c)
                press(id);
    }
};

const KeyCombo kCtrlShiftF5{96, 0x120000};

} // namespace

TEST(HotKeyCenter, IdsAreNeverReusedAndEveryApplyStartsAfresh) {
    HotKeyCenterFixture f;
    f.center.applyAll();
    EXPECT_EQ(f.center.debugRegisteredCount(), 0); // no stored map, nothing registered
    f.settings.setShortcuts({{"captureArea", {96, 0x120000}},
                             {"blankCanvas", {0, 0x100000}},
                             {"toggleRecordGIF", {5, 0x60000}},
                             {"noSuchAction", {7, 0x100000}}}); // kept, never registered
    f.center.applyAll();
    EXPECT_EQ(f.ids, (std::vector<std::uint32_t>{1, 2, 3}));
    // Declaration order: blankCanvas, captureArea, toggleRecordGIF.
    EXPECT_EQ(f.registered.at(1), (KeyCombo{0, 0x100000}));
    EXPECT_EQ(f.registered.at(3), (KeyCombo{5, 0x60000}));
    f.center.applyAll();
    EXPECT_EQ(f.ids, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(f.registered.size(), 3u); // the first three were dropped
    EXPECT_EQ(f.registered.count(1), 0u);
    EXPECT_EQ(f.center.debugRegisteredCount(), 3);
    EXPECT_EQ(f.installs, 1);
    EXPECT_EQ(f.settings.shortcuts().count("noSuchAction"), 1u);
}

TEST(HotKeyCenter, ARefusedCombinationIsLeftOutAndStillUsesItsId) {
    HotKeyCenterFixture f;
    f.refused = {96};
    f.settings.setShortcuts({{"captureArea", kCtrlShiftF5}, {"captureWindow", {13, 0x120000}}});
    f.center.applyAll();
    EXPECT_EQ(f.ids, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(f.center.debugRegisteredCount(), 1);
    test::HotKeyEffectsRecorder rec;
    f.pressCombo({13, 0x120000});
    EXPECT_EQ(rec.calls, std::vector<std::string>{"captureWindow"});
}

TEST(HotKeyCenter, SetMovesACombinationAndReportsWhoLostIt) {
    HotKeyCenterFixture f;
    test::HotKeyEffectsRecorder rec;
    int posts = 0;
    const auto token = NotificationCenter::shared().addObserver(
        HotKeyCenter::changedNotification, [&](const Notification &) { ++posts; });

    EXPECT_EQ(f.center.set(kCtrlShiftF5, ShortcutAction::captureArea), std::nullopt);
    EXPECT_EQ(f.center.set(kCtrlShiftF5, ShortcutAction::captureWindow),
              ShortcutAction::captureArea);
    EXPECT_EQ(f.settings.shortcuts(),
              (Settings::ShortcutMap{{"captureWindow", kCtrlShiftF5}})); // captureArea lost it
    f.pressCombo(kCtrlShiftF5);
    EXPECT_EQ(rec.calls, std::vector<std::string>{"captureWindow"});

    // The same combination again: nothing displaced, only the ids move on.
    const std::size_t before = f.ids.size();
    EXPECT_EQ(f.center.set(kCtrlShiftF5, ShortcutAction::captureWindow), std::nullopt);
    EXPECT_EQ(f.ids.size(), before + 1);
    EXPECT_EQ(f.settings.shortcuts().size(), 1u);

    // Clearing an action that has none still re-registers and announces.
    const int postsBefore = posts;
    EXPECT_EQ(f.center.set(std::nullopt, ShortcutAction::blankCanvas), std::nullopt);
    EXPECT_EQ(posts, postsBefore + 1);
    EXPECT_EQ(f.ids.size(), before + 2);
    // Clearing a held one removes it.
    f.center.set(std::nullopt, ShortcutAction::captureWindow);
    EXPECT_TRUE(f.settings.shortcuts().empty());
    EXPECT_EQ(f.center.debugRegisteredCount(), 0);
    EXPECT_EQ(posts, 5);
    NotificationCenter::shared().removeObserver(token);
}

TEST(HotKeyCenter, TakingOverFromAnUnknownKeyReportsNoAction) {
    HotKeyCenterFixture f;
    f.settings.setShortcuts({{"retiredAction", kCtrlShiftF5}});
    EXPECT_EQ(f.center.set(kCtrlShiftF5, ShortcutAction::captureTimer), std::nullopt);
    EXPECT_EQ(f.settings.shortcuts(), (Settings::ShortcutMap{{"captureTimer", kCtrlShiftF5}}));
}

TEST(HotKeyCenter, UndecodableStoredDataIsAnEmptyMapAndSetWritesANewOne) {
    HotKeyCenterFixture f;
    for (const char *bytes : {"not json", "[1,2]", "{\"captureArea\": 5}", ""}) {
        f.defaults->setData("globalShortcuts", bytes);
        f.center.applyAll();
        EXPECT_EQ(f.center.debugRegisteredCount(), 0) << bytes;
    }
    f.center.set(KeyCombo{0, 0x100000}, ShortcutAction::openClipboard);
    EXPECT_EQ(f.settings.shortcuts(),
              (Settings::ShortcutMap{{"openClipboard", KeyCombo{0, 0x100000}}}));
    EXPECT_EQ(f.center.debugRegisteredCount(), 1);
}

TEST(HotKeyCenter, UnknownIdsRunNothing) {
    HotKeyCenterFixture f;
    test::HotKeyEffectsRecorder rec;
    f.settings.setShortcuts({{"captureArea", kCtrlShiftF5}});
    f.center.applyAll();
    for (std::uint32_t id : {0u, 2u, 99u})
        f.center.fire(id);
    EXPECT_TRUE(rec.calls.empty());
    f.center.fire(1);
    EXPECT_EQ(rec.calls, std::vector<std::string>{"captureArea"});
}

// Another program holding a combination: the user is told once per refusal (again when they
// choose it anew), the action counts as refused until a retry finds the key free, and then it
// fires and the change is announced.
TEST(HotKeyCenter, ARefusedCombinationIsToldOnceAndTakenWhenFreed) {
    HotKeyCenterFixture f;
    std::vector<KeyCombo> told;
    f.center.onRefused = [&](const KeyCombo &c) { told.push_back(c); };
    int announced = 0;
    const auto token = NotificationCenter::shared().addObserver(
        HotKeyCenter::changedNotification, [&](const Notification &) { ++announced; });
    const KeyCombo print{105, 0};
    f.refused = {105};
    f.settings.setShortcuts({{"captureArea", print}, {"captureWindow", {13, 0x120000}}});

    struct Step {
        const char *what;
        std::function<void()> run;
        std::size_t toldSoFar;
        bool refused;
        int registered;
        bool retryAsked;
    };
    const Step steps[] = {
        {"start: held elsewhere", [&] { f.center.applyAll(); }, 1, true, 1, true},
        {"applied again: not told again", [&] { f.center.applyAll(); }, 1, true, 1, true},
        {"a retry while still held", [&] { f.runRetries(); }, 1, true, 1, true},
        {"chosen again in settings: told again",
         [&] { f.center.set(print, ShortcutAction::captureArea); }, 2, true, 1, true},
        {"the other program lets go",
         [&] {
             f.refused.clear();
             f.runRetries();
         },
         2, false, 2, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_EQ(told.size(), s.toldSoFar);
        EXPECT_EQ(f.center.isRefused(ShortcutAction::captureArea), s.refused);
        EXPECT_FALSE(f.center.isRefused(ShortcutAction::captureWindow));
        EXPECT_EQ(f.center.debugRegisteredCount(), s.registered);
        EXPECT_EQ(!f.retries.empty(), s.retryAsked);
    }
    EXPECT_EQ(told.front(), print);
    // The set() and the successful retry were announced.
    EXPECT_EQ(announced, 2);
    test::HotKeyEffectsRecorder rec;
    f.pressCombo(print);
    EXPECT_EQ(rec.calls, std::vector<std::string>{"captureArea"});
    NotificationCenter::shared().removeObserver(token);
}

// Where the session binds no combination at all, the stored keys are not tried one by one, no
// toast says they are held elsewhere, no retry waits; the log says once, for every key, how to
// reach the actions instead.
TEST(HotKeyCenter, ASessionThatBindsNothingIsToldOnceNotKeyByKey) {
    HotKeyCenterFixture f;
    f.bindsNothing = true;
    std::vector<KeyCombo> told;
    f.center.onRefused = [&](const KeyCombo &c) { told.push_back(c); };
    f.settings.setShortcuts({{"captureArea", kCtrlShiftF5}, {"captureWindow", {13, 0x120000}}});
    const auto lines = [](const std::string &needle) {
        const std::string log = DebugLog::tail();
        int n = 0;
        for (std::size_t at = log.find(needle); at != std::string::npos;
             at = log.find(needle, at + 1))
            ++n;
        return n;
    };
    const int before = lines("offers no global shortcuts");
    const int grabbedBefore = lines("is grabbed by another program");
    f.center.applyAll();
    f.center.set(KeyCombo{14, 0x120000}, ShortcutAction::captureFullscreen);
    EXPECT_TRUE(f.ids.empty());
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(f.retries.empty());
    EXPECT_FALSE(f.center.isRefused(ShortcutAction::captureArea));
    EXPECT_EQ(lines("offers no global shortcuts"), before + 1);
    EXPECT_NE(DebugLog::tail().find("pictavo --action CaptureArea"), std::string::npos);
    EXPECT_EQ(lines("is grabbed by another program"), grabbedBefore);

    // The same keys where the session binds them: each is tried.
    f.bindsNothing = false;
    f.center.applyAll();
    EXPECT_EQ(f.ids.size(), 3u);
}

// Each registration names the action it runs; the desktop's list shows the action's English
// title in any interface language.
TEST(HotKeyCenter, ADesktopThatListsTheKeysIsGivenTheActionsEnglishTitle) {
    HotKeyCenterFixture f;
    f.settings.setShortcuts({{"captureArea", kCtrlShiftF5}, {"captureWindow", {13, 0x120000}}});
    f.center.applyAll();
    EXPECT_EQ(f.addedFor,
              (std::map<std::uint32_t, ShortcutAction>{{1, ShortcutAction::captureArea},
                                                       {2, ShortcutAction::captureWindow}}));
    const AppLanguage was = L10n::shared().language();
    L10n::shared().setLanguage(AppLanguage::de);
    EXPECT_EQ(ShortcutActions::englishTitle(ShortcutAction::captureArea),
              QStringLiteral("Capture Area"));
    EXPECT_EQ(ShortcutActions::englishTitle(ShortcutAction::captureFullscreen),
              QStringLiteral("Capture Full Screen"));
    EXPECT_NE(ShortcutActions::title(ShortcutAction::captureArea), QStringLiteral("Capture Area"));
    L10n::shared().setLanguage(was);
}
