#include "HotKeyCenterTestSupport.h"
#include "foundation/Settings.h"
#include "panels/HotKeyCenter.h"
#include "platform/KeyNames.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace pictavo;

namespace {

bool hotKeyXReady(std::string *why) {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        *why = "needs an X display (the xcb platform)";
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        *why = "needs xdotool";
        return false;
    }
    return true;
}

// Types with xdotool and waits until the recorder holds `expected` (and then a little longer,
// so a second firing would show).
std::vector<std::string> hotKeyType(test::HotKeyEffectsRecorder &rec, const QStringList &args,
                                    std::size_t expected) {
    rec.calls.clear();
    test::hotKeyRun(QStringLiteral("xdotool"), args);
    test::eventuallyTrue([&] { return rec.calls.size() >= expected; }, 3000);
    test::eventuallyTrue([] { return false; }, expected ? 250 : 600);
    return rec.calls;
}

} // namespace

TEST(HotKeyCenterX, ShortcutsFireFromTheKeyboardWhateverTheLocks) {
    std::string why;
    if (!hotKeyXReady(&why))
        GTEST_SKIP() << why;
    test::HotKeyEffectsRecorder rec;
    HotKeyCenter &center = HotKeyCenter::shared();
    Settings::shared().setShortcuts({{"captureArea", {96, 1179648}},    // Ctrl+Shift+F5
                                     {"captureWindow", {13, 393216}}}); // Super+Shift+W
    center.applyAll();
    ASSERT_EQ(center.debugRegisteredCount(), 2);

    using Calls = std::vector<std::string>;
    EXPECT_EQ(hotKeyType(rec, {"key", "ctrl+shift+F5"}, 1), Calls{"captureArea"});
    EXPECT_EQ(hotKeyType(rec, {"key", "super+shift+w"}, 1), Calls{"captureWindow"});
    // The grab holds with NumLock and with Caps Lock on.
    for (const char *lock : {"Num_Lock", "Caps_Lock"}) {
        EXPECT_EQ(hotKeyType(rec, {"key", lock, "key", "ctrl+shift+F5", "key", lock}, 1),
                  Calls{"captureArea"})
            << lock;
    }
    // Other modifiers than the stored ones are another combination.
    EXPECT_EQ(hotKeyType(rec, {"key", "ctrl+F5", "key", "ctrl+alt+shift+F5"}, 0), Calls{});

    // Another client takes Ctrl+Shift+F6 first: that action is left out, the others still fire.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const auto f6 = KeyNames::xKeyCode(97);
    ASSERT_TRUE(f6);
    const std::uint16_t ctrlShift = KeyNames::xModifiers(0x120000);
    xcb_generic_error_t *error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, ctrlShift, *f6,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    Settings::shared().setShortcuts({{"captureArea", {96, 1179648}},
                                     {"capturePreviousArea", {97, 1179648}},
                                     {"captureWindow", {13, 393216}}});
    center.applyAll();
    EXPECT_EQ(center.debugRegisteredCount(), 2);
    EXPECT_EQ(hotKeyType(rec, {"key", "ctrl+shift+F5"}, 1), Calls{"captureArea"});
    EXPECT_EQ(hotKeyType(rec, {"key", "super+shift+w"}, 1), Calls{"captureWindow"});
    xcb_disconnect(other);

    // Once the other client is gone, the next apply takes the key.
    center.applyAll();
    EXPECT_EQ(center.debugRegisteredCount(), 3);
    EXPECT_EQ(hotKeyType(rec, {"key", "ctrl+shift+F6"}, 1), Calls{"capturePreviousArea"});

    Settings::shared().setShortcuts({});
    center.applyAll();
    EXPECT_EQ(center.debugRegisteredCount(), 0);
    EXPECT_EQ(hotKeyType(rec, {"key", "ctrl+shift+F5"}, 0), Calls{});
}

// What a label says is the chord that fires: for every set of modifiers, typing the label of
// the stored combination (Ctrl+Shift+2 as ctrl+shift+2) runs the action, and so does the
// Print key, which Linux desktops use for captures.
TEST(HotKeyCenterX, TypingTheLabelFiresTheAction) {
    std::string why;
    if (!hotKeyXReady(&why))
        GTEST_SKIP() << why;
    test::HotKeyEffectsRecorder rec;
    HotKeyCenter &center = HotKeyCenter::shared();
    const std::uint64_t bits[] = {KeyCombo::shiftFlag, KeyCombo::controlFlag, KeyCombo::optionFlag,
                                  KeyCombo::commandFlag};
    std::vector<KeyCombo> combos;
    for (int set = 0; set < 16; ++set) {
        std::uint64_t flags = 0;
        for (int b = 0; b < 4; ++b)
            if (set & (1 << b))
                flags |= bits[b];
        combos.push_back({19, flags}); // the key 2
    }
    combos.push_back({KeyNames::printKey, 0});
    combos.push_back({KeyNames::printKey, KeyCombo::shiftFlag});
    combos.push_back(
        {96, KeyCombo::controlFlag | KeyCombo::optionFlag}); // Super+Alt+F5 (Ctrl+Alt+F5
    // is the server's own: it switches consoles)
    using Calls = std::vector<std::string>;
    for (const KeyCombo &combo : combos) {
        Settings::shared().setShortcuts({{"captureArea", combo}});
        center.applyAll();
        ASSERT_EQ(center.debugRegisteredCount(), 1) << combo.display().toStdString();
        // xdotool spells the modifiers in lower case and the key as its keysym.
        QStringList parts = combo.display().split('+');
        for (int i = 0; i + 1 < parts.size(); ++i)
            parts[i] = parts[i].toLower();
        EXPECT_EQ(hotKeyType(rec, {"key", parts.join('+')}, 1), Calls{"captureArea"})
            << combo.display().toStdString();
    }
    Settings::shared().setShortcuts({});
    center.applyAll();
}
