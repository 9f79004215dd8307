/*
 * Feeds key codes and modifier bits straight into the key recorder and checks what it stores in
 * the shared settings, without a keyboard or window. A test starts a recording for an action,
 * passes presses to handle() and looks at the stored combination, the recording state and the
 * grabs of a fake hot key center. The beep and toast callbacks are replaced by counters, and the
 * settings are reset before each test because they outlive the fixture.
 */
#include "settings/KeyRecorder.h"

#include "SettingsTestSupport.h"
#include "platform/KeyNames.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::SettingsFakeCenter;

class KeyRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::settingsResetDefaults();
        recorder.beep = [this] { ++beeps; };
        recorder.toast = [this](const QString &t) { toasts << t; };
    }
    std::optional<KeyCombo> stored(ShortcutAction a) { return Settings::shared().shortcut(a); }

    SettingsFakeCenter fake;
    // Built from fake.center, so it must stay declared after `fake`.
    KeyRecorder recorder{fake.center};
    int beeps = 0;
    QStringList toasts;
};

// The rows show the modifier bits: 0x20000 is Shift, 0x40000 Super, 0x80000 Alt, 0x100000 Ctrl and
// 0x10000 Caps Lock. Ctrl+Shift is thus 0x120000, and Super+Shift 0x60000. Shift alone does not
// make a letter acceptable, yet F5 and Print are taken with Shift or with nothing. With Caps Lock
// on, Ctrl+K arrives as 0x110000 and is stored as 0x100000.
TEST_F(KeyRecorderTest, PressesWhileRecording) {
    struct Case {
        const char *what;
        std::uint16_t key;
        std::uint64_t flags;
        std::optional<KeyCombo> stored;
        bool stillRecording;
        int beeps;
    } cases[] = {
        {"Shift+A beeps and keeps recording", 0, 0x20000, std::nullopt, true, 1},
        {"Ctrl+Shift+A", 0, 0x120000, KeyCombo{0, 0x120000}, false, 0},
        {"Super+Shift+A", 0, 0x60000, KeyCombo{0, 0x60000}, false, 0},
        {"F5 alone", 96, 0, KeyCombo{96, 0}, false, 0},
        {"bare Kana refused", 104, 0, std::nullopt, true, 1},
        {"Ctrl+Escape cancels", 53, 0x100000, std::nullopt, false, 0},
        {"Caps Lock with Ctrl+K keeps Ctrl", 40, 0x100000 | 0x10000, KeyCombo{40, 0x100000}, false,
         0},
        // The usual capture keys of Linux desktops.
        {"Print alone", KeyNames::printKey, 0, KeyCombo{KeyNames::printKey, 0}, false, 0},
        {"Shift+Print", KeyNames::printKey, 0x20000, KeyCombo{KeyNames::printKey, 0x20000}, false,
         0},
        {"Ctrl+Print", KeyNames::printKey, 0x100000, KeyCombo{KeyNames::printKey, 0x100000}, false,
         0},
        {"Shift+F5", 96, 0x20000, KeyCombo{96, 0x20000}, false, 0},
        {"Pause alone", KeyNames::pauseKey, 0, KeyCombo{KeyNames::pauseKey, 0}, false, 0},
        {"Scroll Lock alone", KeyNames::scrollLockKey, 0, KeyCombo{KeyNames::scrollLockKey, 0},
         false, 0},
        {"bare Insert refused", 114, 0, std::nullopt, true, 1},
        {"bare Menu refused", KeyNames::menuKey, 0, std::nullopt, true, 1},
        {"Alt+Menu", KeyNames::menuKey, 0x80000, KeyCombo{KeyNames::menuKey, 0x80000}, false, 0},
    };
    for (const auto &c : cases) {
        // Clears what the row before stored; otherwise the rows that expect nothing stored would
        // find the old combination.
        test::settingsResetDefaults();
        beeps = 0;
        recorder.start(ShortcutAction::captureArea);
        // True for every row: while recording, a refused or cancelling press is swallowed as well.
        EXPECT_TRUE(recorder.handle(c.key, c.flags)) << c.what;
        EXPECT_EQ(stored(ShortcutAction::captureArea), c.stored) << c.what;
        EXPECT_EQ(recorder.recording().has_value(), c.stillRecording) << c.what;
        EXPECT_EQ(beeps, c.beeps) << c.what;
        // A refused press leaves the recording on, so it is ended here before the next row.
        recorder.stop();
    }
}

TEST_F(KeyRecorderTest, DeleteRemovesAndUngrabs) {
    fake.center.set(KeyCombo{1, 0x100000}, ShortcutAction::captureArea);
    fake.center.set(KeyCombo{2, 0x100000}, ShortcutAction::captureWindow);
    ASSERT_EQ(fake.grabbed.size(), 2u);
    recorder.start(ShortcutAction::captureArea);
    // Key 51 without modifiers is the delete press. It clears the action being recorded and ends
    // the recording.
    EXPECT_TRUE(recorder.handle(51, 0));
    EXPECT_FALSE(stored(ShortcutAction::captureArea));
    EXPECT_TRUE(stored(ShortcutAction::captureWindow));
    ASSERT_EQ(fake.grabbed.size(), 1u);
    // The one grab left must be captureWindow's, which shows that the right one was released.
    EXPECT_EQ(fake.grabbed.begin()->second, (KeyCombo{2, 0x100000}));
    EXPECT_FALSE(recorder.recording());
}

// A combination belongs to one action at a time: the action recorded last gets it, the former
// holder is left with none, and the toast carries the former holder's title.
TEST_F(KeyRecorderTest, AnotherActionsCombinationMovesWithAToastNamingIt) {
    fake.center.set(KeyCombo{0, 0x120000}, ShortcutAction::captureWindow);
    recorder.start(ShortcutAction::captureArea);
    recorder.handle(0, 0x120000);
    EXPECT_EQ(stored(ShortcutAction::captureArea), (KeyCombo{0, 0x120000}));
    EXPECT_FALSE(stored(ShortcutAction::captureWindow));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].contains(ShortcutActions::title(ShortcutAction::captureWindow)))
        << toasts[0].toStdString();
    // Assigning the combination an action already has takes nothing and says nothing.
    recorder.start(ShortcutAction::captureArea);
    // captureArea already holds this combination, so the toast count stays at the one from the
    // move above.
    recorder.handle(0, 0x120000);
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(KeyRecorderTest, IdlePressesPassAndAStartMovesTheRecording) {
    // With no recording on, handle() returns false and stores nothing, so the press is left to
    // others.
    EXPECT_FALSE(recorder.handle(0, 0x100000));
    EXPECT_FALSE(stored(ShortcutAction::captureArea));
    recorder.start(ShortcutAction::captureArea);
    // A second start without a stop takes over: the next press goes to captureOCR, and captureArea
    // gets nothing.
    recorder.start(ShortcutAction::captureOCR);
    recorder.handle(31, 0x100000);
    EXPECT_FALSE(stored(ShortcutAction::captureArea));
    EXPECT_EQ(stored(ShortcutAction::captureOCR), (KeyCombo{31, 0x100000}));
}

} // namespace
} // namespace pictavo
