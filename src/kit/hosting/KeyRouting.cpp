/*
 * Turns a key, its modifiers and Caps Lock into a shortcut or none; the functions keep no state,
 * so equal input gives equal answers.
 */
#include "kit/hosting/KeyRouting.h"

namespace pictavo::KeyRouting {

namespace {
constexpr Qt::KeyboardModifiers commandKeys =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr unsigned xLockMask = 1u << 1;
} // namespace

Shortcut shortcutFor(const Keys &k) {
    const Qt::KeyboardModifiers command = k.modifiers & commandKeys;
    // Shift is not among commandKeys, so Ctrl+Shift+S matches too; Ctrl+Alt+S does not, as two
    // command flags are then set.
    if (command == Qt::ControlModifier && k.key == Qt::Key_S)
        return Shortcut::commandS;
    // The rest counts every flag: Shift or Caps Lock make these keys ordinary typing.
    const Qt::KeyboardModifiers all = k.modifiers & ~Qt::KeypadModifier;
    if (k.capsLock)
        return Shortcut::none;
    if (all == (Qt::ControlModifier | Qt::AltModifier) && k.key == Qt::Key_B)
        return Shortcut::toggleInspector;
    if (all == Qt::ControlModifier) {
        if (k.key == Qt::Key_B)
            return Shortcut::toggleSidebar;
        if (k.key == Qt::Key_Comma)
            return Shortcut::openSettings;
    }
    return Shortcut::none;
}

bool isPlainSpace(const Keys &k) {
    // Refusing repeats means that holding Space down counts once.
    return k.key == Qt::Key_Space && !k.autoRepeat && !k.capsLock && k.modifiers == Qt::NoModifier;
}

bool capsLockFromNative(unsigned nativeModifiers) {
    // For example, 0x12 has the bit and gives true, 0x10 gives false.
    return nativeModifiers & xLockMask;
}

} // namespace pictavo::KeyRouting
