/*
 * Checks the typed settings facade over a JSON-backed store: defaults, values of the wrong type,
 * migrations from older keys, derived values such as the OCR language list, and failed writes.
 * Most tests build a Fixture, seed its store, then make a Settings, whose construction runs the
 * migrations, and read back through the facade or straight from the store. The interface language,
 * the toasts and the notification centre are shared by the process, so tests that touch them set,
 * count or unregister explicitly.
 */
#include "foundation/Settings.h"
#include "TestEnvironment.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "foundation/ToastPanel.h"
#include "platform/AtomicFile.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;
namespace fs = std::filesystem;
namespace K = SettingsKeys;

namespace {
// Gives each Fixture a store file of its own, so no test reads values another one wrote.
int g_store = 0;

// Owns the store and the answer of the recogniser query. Seed the store through d before calling
// make(), because migrations look at it during construction.
struct Fixture {
    std::unique_ptr<Defaults> d;
    // Languages the text recogniser reports: none stands for a failed query, which differs from an
    // empty list, a query that worked and found nothing.
    std::optional<std::vector<std::string>> recogniser{{"en-US", "ja-JP"}};

    Fixture() {
        d = std::make_unique<Defaults>(test::tempHome() /
                                       ("settings-" + std::to_string(g_store++) + ".json"));
    }
    Settings make() {
        // The callback holds this fixture's address and reads recogniser when called, so the
        // fixture must outlive the Settings that may call it.
        return Settings(*d, [this] { return recogniser; });
    }
};
} // namespace

TEST(Settings, FreshStoreReadsEveryDefault) {
    Fixture f;
    Settings s = f.make();
    const std::map<std::string, bool> bools{{"autoUploadToCloud", false},
                                            {"ccShowHUD", true},
                                            {"controlServerEnabled", true},
                                            {"copyAfterCapture", true},
                                            {"crashReportingEnabled", false},
                                            {"editorInspectorOpen", true},
                                            {"freezeScreen", false},
                                            {"highlightClicks", false},
                                            {"hudModTap", true},
                                            {"improveDataSharing", false},
                                            {"ocrDetectLinks", true},
                                            {"ocrKeepLineBreaks", true},
                                            {"onboardingCompleted", false},
                                            {"openEditorAfterCapture", false},
                                            {"playSounds", true},
                                            {"recordMicrophone", false},
                                            {"recordSystemAudio", false},
                                            {"revealFolderAfterCapture", false},
                                            {"shakeToOpenMenu", true},
                                            {"showCursorInRecording", true},
                                            {"showCursorInScreenshots", false},
                                            {"showInDock", false},
                                            {"showKeystrokes", false},
                                            {"showOverlayAfterCapture", true},
                                            {"terminalNotifications", true}};
    const std::map<std::string, int64_t> ints{
        {"autoDeleteAfterDays", 0}, {"controlServerPort", 7777}, {"gifFPS", 15},
        {"gifMaxWidth", 800},       {"selfTimerSeconds", 5},     {"videoFPS", 30}};
    // 25 switches and 6 numbers. A new key breaks this count until its default is added to a table
    // above; at() would throw for a key that is not listed.
    ASSERT_EQ(K::allBools.size() + K::allInts.size(), 31u);
    for (const auto &key : K::allBools)
        EXPECT_EQ(s.bool_(key), bools.at(key.key)) << key.key;
    for (const auto &key : K::allInts)
        EXPECT_EQ(s.int_(key), ints.at(key.key)) << key.key;

    EXPECT_TRUE(s.controlServerEnabled());
    EXPECT_TRUE(s.editorInspectorOpen());
    EXPECT_EQ(s.shakeStrictness(), 0.5);
    EXPECT_EQ(s.filenamePrefix(), "pictavo");
    EXPECT_EQ(s.filenameDateFormat(), "yyyy-MM-dd 'at' HH.mm.ss");
    EXPECT_EQ(s.fileFormat(), "png");
    EXPECT_EQ(s.videoAnnotationDefaultDuration(), 2.0);
    EXPECT_TRUE(s.shortcuts().empty());
    // With no folder stored, exports go to the desktop.
    EXPECT_EQ(s.exportDirectory(), Folders::desktop());
}

TEST(Settings, ValuesOfAnotherTypeReadAsTheDefault) {
    Fixture f;
    Settings s = f.make();
    // The setters take a plain key name and do not check its type, which lets the test store a
    // string where a switch is expected.
    s.setString("playSounds", "no");
    EXPECT_TRUE(s.bool_(K::playSounds));
    s.setBool("playSounds", false);
    EXPECT_FALSE(s.bool_(K::playSounds));
    // Text is not converted: "8080" reads as the default port 7777, not as 8080.
    s.setString("controlServerPort", "8080");
    EXPECT_EQ(s.int_(K::controlServerPort), 7777);
    s.setInt("controlServerPort", 9000);
    EXPECT_EQ(s.int_(K::controlServerPort), 9000);
    s.setString("shakeStrictness", "high");
    EXPECT_EQ(s.shakeStrictness(), 0.5);
    s.setDouble("shakeStrictness", 0.8);
    EXPECT_EQ(s.shakeStrictness(), 0.8);
    // An empty date format has the right type but still counts as unset.
    s.setString("filenameDateFormat", "");
    EXPECT_EQ(s.filenameDateFormat(), "yyyy-MM-dd 'at' HH.mm.ss");
}

// The old editor switch can only turn the new one on: old true beats a stored false, while old
// false leaves a stored true alone. The old key is removed either way, so a later start cannot
// apply it again.
TEST(Settings, StartUpMigrations) {
    struct Case {
        std::optional<bool> legacyEditor;
        std::optional<bool> storedEditor;
        bool expectedEditor;
    } cases[] = {
        {true, false, true},
        {false, true, true},
        {false, std::nullopt, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto &c : cases) {
        Fixture f;
        // Without a value the key stays absent; writing false instead would test a different case.
        if (c.legacyEditor)
            f.d->setBool("openVideoEditorAfterRecording", *c.legacyEditor);
        if (c.storedEditor)
            f.d->setBool("openEditorAfterCapture", *c.storedEditor);
        Settings s = f.make();
        EXPECT_EQ(s.bool_(K::openEditorAfterCapture), c.expectedEditor);
        EXPECT_FALSE(f.d->has("openVideoEditorAfterRecording"));
    }
}

// The old flag may be a bool, the string "YES" or a number, and is copied as a bool. A new key
// that already exists wins, even when it is false.
TEST(Settings, OnboardingFlagMigratesFromTheLegacyKeyOnce) {
    struct Case {
        std::function<void(Defaults &)> setup;
        std::optional<bool> expected; // none: still absent
    } cases[] = {
        {[](Defaults &d) { d.setBool("hasCompletedOnboarding", true); }, true},
        {[](Defaults &d) { d.setString("hasCompletedOnboarding", "YES"); }, true},
        {[](Defaults &d) { d.setInt("hasCompletedOnboarding", 0); }, false},
        {[](Defaults &d) {
             d.setBool("hasCompletedOnboarding", true);
             d.setBool("onboardingCompleted", false); // already set: untouched
         },
         false},
        {[](Defaults &) {}, std::nullopt},
    };
    for (const auto &c : cases) {
        Fixture f;
        c.setup(*f.d);
        Settings s = f.make();
        // Read from the store rather than through the facade, whose default of false would hide
        // whether the key is absent.
        EXPECT_EQ(f.d->boolValue("onboardingCompleted"), c.expected);
    }
}

// Unlike the old editor switch, this old key stays in the store after its value has been copied.
TEST(Settings, OnboardingMigrationKeepsTheLegacyKey) {
    Fixture f;
    f.d->setBool("hasCompletedOnboarding", true);
    Settings s = f.make();
    EXPECT_TRUE(f.d->has("hasCompletedOnboarding"));
    EXPECT_TRUE(s.bool_(K::onboardingCompleted));
}

// A fixed choice gives one code whatever the recogniser reports: "zh" gives "zh-Hans" even with an
// empty list. "auto", an absent value and a value that is no choice, such as "fr", give the app
// language and then English, reduced to what is supported. With only "de-DE" supported nothing is
// left, so "en-US" is used. After a failed query the list is not reduced, and an English app lists
// "en-US" just once.
TEST(Settings, OcrLanguageCodes) {
    struct Case {
        const char *stored; // null: absent
        AppLanguage app;
        std::optional<std::vector<std::string>> supported;
        std::vector<std::string> expected;
    } cases[] = {
        {"zh", AppLanguage::en, std::vector<std::string>{}, {"zh-Hans"}},
        {"ja", AppLanguage::de, std::nullopt, {"ja-JP"}},
        {"en", AppLanguage::ja, std::nullopt, {"en-US"}},
        {"ko", AppLanguage::ja, std::nullopt, {"ko-KR"}},
        {"auto", AppLanguage::ja, std::vector<std::string>{"en-US", "ja-JP"}, {"ja-JP", "en-US"}},
        {nullptr, AppLanguage::ja, std::vector<std::string>{"en-US"}, {"en-US"}},
        {"fr", AppLanguage::ja, std::vector<std::string>{"ja-JP"}, {"ja-JP"}},
        {"auto", AppLanguage::ja, std::vector<std::string>{"de-DE"}, {"en-US"}},
        {"auto", AppLanguage::ko, std::nullopt, {"ko-KR", "en-US"}}, // query failed
        {"auto", AppLanguage::en, std::nullopt, {"en-US"}},
    };
    const AppLanguage saved = L10n::shared().language();
    for (const auto &c : cases) {
        Fixture f;
        f.recogniser = c.supported;
        if (c.stored)
            f.d->setString("ocrLanguage", c.stored);
        // The automatic list starts with the app language, so it has to be set before the codes
        // are asked for.
        L10n::shared().setLanguage(c.app);
        EXPECT_EQ(f.make().ocrLanguageCodes(), c.expected) << (c.stored ? c.stored : "absent");
    }
    L10n::shared().setLanguage(saved);
}

TEST(Settings, FilenamePrefixAndDuration) {
    Fixture f;
    Settings s = f.make();
    // Only the exact spelling "Pictavo" is turned into lower case; "PICTAVO" is kept as typed, and
    // an empty prefix gives the default.
    for (const auto &[stored, expected] : std::vector<std::pair<std::string, std::string>>{
             {"Pictavo", "pictavo"}, {"", "pictavo"}, {"PICTAVO", "PICTAVO"}, {"shot", "shot"}}) {
        s.setString("filenamePrefix", stored);
        EXPECT_EQ(s.filenamePrefix(), expected);
    }
    // A duration must be above zero: 0 and -3 both read as 2, while 0.5 is kept.
    for (const auto &[stored, expected] :
         std::vector<std::pair<double, double>>{{-3, 2}, {0, 2}, {0.5, 0.5}, {4, 4}}) {
        s.setDouble("videoAnnotationDefaultDuration", stored);
        EXPECT_EQ(s.videoAnnotationDefaultDuration(), expected);
    }
}

// The folder is checked at each read, and the stored path survives while the folder is gone.
// Clearing the path on the first miss would break the return to it below.
TEST(Settings, ExportDirectoryFallsBackToTheDesktopWhileItIsNotAFolder) {
    Fixture f;
    Settings s = f.make();
    const fs::path folder = test::tempHome() / "Captures";
    fs::create_directories(folder);
    s.setString("exportDirectory", folder.string());
    EXPECT_EQ(s.exportDirectory(), folder);

    fs::remove(folder);
    EXPECT_EQ(s.exportDirectory(), Folders::desktop());
    fs::create_directories(folder); // reappears: used again
    EXPECT_EQ(s.exportDirectory(), folder);

    // Existing is not enough: a path that leads to a regular file falls back as well.
    const fs::path file = test::tempHome() / "not-a-folder";
    std::ofstream(file) << "x";
    s.setString("exportDirectory", file.string());
    EXPECT_EQ(s.exportDirectory(), Folders::desktop());
}

TEST(Settings, ShortcutsRoundTripAndBadBytesReadEmpty) {
    Fixture f;
    Settings s = f.make();
    // Names that match no action are kept in the map, so entries this program does not know
    // survive a save.
    Settings::ShortcutMap map{{"captureArea", KeyCombo{0, 0x100000 | 0x20000}},
                              {"unknownAction", KeyCombo{36, 0}}};
    s.setShortcuts(map);
    EXPECT_EQ(s.shortcuts(), map);
    EXPECT_EQ(s.shortcut(ShortcutAction::captureArea), (KeyCombo{0, 0x120000}));
    EXPECT_EQ(s.shortcut(ShortcutAction::toggleRecord), std::nullopt);

    // Four ways to fail: broken JSON, JSON that is not an object, a key code above the 16-bit
    // limit of 65535, and an entry without modifiers. Each makes the whole map read as empty.
    for (const std::string &bytes :
         {std::string("{not json"), std::string("[1,2]"),
          std::string(R"({"captureArea":{"keyCode":70000,"modifiers":0}})"),
          std::string(R"({"captureArea":{"keyCode":1}})")}) {
        f.d->setData("globalShortcuts", bytes);
        EXPECT_TRUE(s.shortcuts().empty()) << bytes;
        for (ShortcutAction a : ShortcutActions::allCases)
            EXPECT_EQ(s.shortcut(a), std::nullopt);
        // Reading must not repair or erase what it cannot parse.
        EXPECT_EQ(f.d->data("globalShortcuts"), bytes); // the stored bytes stay
    }
}

TEST(Settings, ControlServerSwitchTellsObservers) {
    Fixture f;
    Settings s = f.make();
    int notified = 0;
    // The observer refers to a local counter and the centre outlives this test, so it has to be
    // removed before the end. The count is checked right after the setter, which means that
    // delivery is immediate.
    const auto token = NotificationCenter::shared().addObserver(
        Settings::controlServerEnabledChanged, [&](const Notification &) { ++notified; });
    s.setControlServerEnabled(false);
    EXPECT_FALSE(s.controlServerEnabled());
    EXPECT_EQ(notified, 1);
    NotificationCenter::shared().removeObserver(token);
}

TEST(Settings, AStoreThatCannotBeWrittenIsToldOnceAndReportedToEveryWriter) {
    // The toast's wording is compared below, so the language has to be fixed before the first
    // failed write.
    L10n::shared().setLanguage(AppLanguage::en);
    // The store's folder is a regular file: nothing can be written, not even as root.
    const fs::path blocker = test::tempHome() / "settings-blocked";
    ASSERT_TRUE(writeFileAtomically(blocker, "not a folder"));
    Defaults d(blocker / "defaults.json");
    Settings s(d, [] { return std::nullopt; });
    // Toasts from earlier tests may still be open, so only the increase is compared.
    const size_t toastsBefore = Toast::panels().size();

    EXPECT_FALSE(s.setBool("playSounds", false));
    // Fatal on purpose: the next line takes the last panel from the list.
    ASSERT_EQ(Toast::panels().size(), toastsBefore + 1);
    EXPECT_EQ(static_cast<ToastPanel *>(Toast::panels().back())->text(),
              "Couldn't save your settings. Changes will be lost when Pictavo restarts.");
    EXPECT_FALSE(s.bool_(K::playSounds)); // kept for this session

    // Later failures, through the facade or any other writer of the store, stay quiet.
    EXPECT_FALSE(s.setInt("gifFPS", 24));
    // Written to the store directly, past the facade: this caller also learns of the failure from
    // the return value, without a second toast.
    EXPECT_FALSE(d.setString("other", "x"));
    EXPECT_EQ(Toast::panels().size(), toastsBefore + 1);

    // Once the folder can be written, the next change saves everything.
    fs::remove(blocker);
    fs::create_directories(blocker);
    // One successful write saves the whole store, including the two earlier changes that failed.
    EXPECT_TRUE(s.setDouble("shakeStrictness", 0.7));
    std::string text;
    // Reads the file itself, since the facade would answer from memory even if nothing had reached
    // the disk.
    ASSERT_TRUE(readFile(blocker / "defaults.json", text));
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["playSounds"], false);
    EXPECT_EQ(j["gifFPS"], 24);
    EXPECT_EQ(j["shakeStrictness"], 0.7);
    L10n::shared().setLanguage(AppLanguage::ja);
}

TEST(ShortcutAction, RawValuesAreTheCaseNames) {
    EXPECT_EQ(ShortcutActions::allCases.size(), 14u);
    EXPECT_EQ(ShortcutActions::rawValue(ShortcutAction::toggleRecordGIF), "toggleRecordGIF");
    EXPECT_EQ(ShortcutActions::fromRaw("captureOCR"), ShortcutAction::captureOCR);
    EXPECT_EQ(ShortcutActions::fromRaw("captureocr"), std::nullopt);
    // Going from action to name and back must return the same action, which also shows that no two
    // actions share a name.
    for (ShortcutAction a : ShortcutActions::allCases)
        EXPECT_EQ(ShortcutActions::fromRaw(ShortcutActions::rawValue(a)), a);
}
