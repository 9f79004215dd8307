#pragma once

#include <Qt>

namespace pictavo {

// The editor window's shortcut decisions, apart from any widget. Command is Ctrl, Control is
// Super, Option is Alt; Caps Lock is a flag of its own (X's Lock bit), NumLock never counts.
namespace KeyRouting {

struct Keys {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    bool capsLock = false;
    bool autoRepeat = false;
};

enum class Shortcut { none, commandS, toggleInspector, toggleSidebar, openSettings };

// Ctrl+S (Shift, Caps Lock and the rest do not matter): commandS. With exactly Ctrl+Alt (and no
// Shift or Caps Lock): B toggles the inspector. With exactly Ctrl: B toggles the sidebar, comma
// opens the settings.
Shortcut shortcutFor(const Keys &k);

// Whether a key may go to the window's Space handler: Space, not repeated, with no modifier and
// no Caps Lock.
bool isPlainSpace(const Keys &k);

// The X Lock bit of a key event's native modifiers.
bool capsLockFromNative(unsigned nativeModifiers);

} // namespace KeyRouting
} // namespace pictavo
