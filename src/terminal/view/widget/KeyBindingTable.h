#pragma once

#include <Qt>
#include <optional>

namespace pictavo::term {

// The editing commands a key press stands for, after the keys sent directly are taken out:
// what the terminal turns into bytes or into scrolling.
enum class KeySelector {
    insertNewline,
    cancelOperation,
    deleteBackward,
    moveUp,
    moveDown,
    moveLeft,
    moveRight,
    insertTab,
    insertBacktab,
    scrollToBeginningOfDocument,
    scrollToEndOfDocument,
    scrollPageUp,
    scrollPageDown,
    moveToLeftEndOfLine,
    moveToRightEndOfLine,
    // A command the terminal has no bytes for, such as extending a selection.
    unhandled,
};

// The standard key bindings: Return, Escape, Backspace, the arrows, Tab, Home, End and the page
// keys, with the Shift and Super variants that name other commands. Keys without a command
// (letters, function keys) have none.
struct KeyBindingTable {
    static std::optional<KeySelector> selectorFor(int key, Qt::KeyboardModifiers modifiers);
};

} // namespace pictavo::term
