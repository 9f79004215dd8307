/*
 * Hands key descriptions straight to the KeyRouting functions and checks the answers, without
 * sending real key events. A table runs key, modifier and Caps Lock combinations through
 * shortcutFor, and a second test covers the plain space bar and the reading of Caps Lock from a
 * native modifier mask.
 */
#include "kit/hosting/KeyRouting.h"

#include <gtest/gtest.h>

using namespace pictavo;
using KeyRouting::Shortcut;

TEST(KeyRoutingTest, Shortcuts) {
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    struct Case {
        const char *name;
        // Filled in order: key, modifiers, then Caps Lock, which a row may leave out. Caps Lock
        // lets Ctrl+S through but stops Ctrl+B, so the letters cannot share one rule.
        KeyRouting::Keys keys;
        Shortcut expected;
    } cases[] = {
        {"Ctrl+S", {Qt::Key_S, ctrl}, Shortcut::commandS},
        {"Ctrl+Shift+S", {Qt::Key_S, ctrlShift}, Shortcut::commandS},
        {"Ctrl+S with Caps Lock", {Qt::Key_S, ctrl, true}, Shortcut::commandS},
        {"Ctrl+Super+S", {Qt::Key_S, ctrl | Qt::MetaModifier}, Shortcut::none},
        {"Ctrl+B", {Qt::Key_B, ctrl}, Shortcut::toggleSidebar},
        {"Ctrl+B with Caps Lock", {Qt::Key_B, ctrl, true}, Shortcut::none},
        {"Ctrl+Shift+B", {Qt::Key_B, ctrlShift}, Shortcut::none},
        {"Ctrl+Alt+B", {Qt::Key_B, ctrlAlt}, Shortcut::toggleInspector},
        {"Ctrl+Alt+B with Caps Lock", {Qt::Key_B, ctrlAlt, true}, Shortcut::none},
        {"Ctrl+comma", {Qt::Key_Comma, ctrl}, Shortcut::openSettings},
        {"Ctrl+Alt+comma", {Qt::Key_Comma, ctrlAlt}, Shortcut::none},
        {"plain S", {Qt::Key_S, Qt::NoModifier}, Shortcut::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyRouting::shortcutFor(c.keys), c.expected) << c.name;
}

TEST(KeyRoutingTest, PlainSpace) {
    EXPECT_TRUE(KeyRouting::isPlainSpace({Qt::Key_Space, Qt::NoModifier}));
    EXPECT_FALSE(KeyRouting::isPlainSpace({Qt::Key_Space, Qt::NoModifier, true}));
    // The fourth flag alone rejects the key, with Caps Lock off and no modifier held.
    EXPECT_FALSE(KeyRouting::isPlainSpace({Qt::Key_Space, Qt::NoModifier, false, true}));
    EXPECT_FALSE(KeyRouting::isPlainSpace({Qt::Key_Space, Qt::ShiftModifier}));
    EXPECT_TRUE(KeyRouting::capsLockFromNative(0x2));
    EXPECT_FALSE(KeyRouting::capsLockFromNative(0x10)) << "NumLock never counts";
}
