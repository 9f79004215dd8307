/*
 * Looks up the editing command for a Qt key code and its modifiers, without keeping any state.
 * LegacyKeyEncoder::encode asks it after handling Meta, Ctrl and the function keys, then turns the
 * command into bytes. An empty result lets encode go on to the typed text, while `unhandled` ends
 * the key press with nothing sent.
 */
#include "terminal/view/widget/KeyBindingTable.h"

namespace pictavo::term {

std::optional<KeySelector> KeyBindingTable::selectorFor(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool super = modifiers & Qt::MetaModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Shift, Alt or Super with a movement key extend a selection or move by words, lines or
    // documents: commands with no terminal bytes, except Super with Left and Right.
    const bool plainMove = !shift && !alt && !super;
    // Ctrl is not looked at here, so a key held with Ctrl gets the same command as without it.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeySelector::insertNewline;
    case Qt::Key_Escape:
        return KeySelector::cancelOperation;
    case Qt::Key_Backspace:
        // Shift changes nothing here: Shift+Backspace still deletes backward.
        return alt || super ? KeySelector::unhandled : KeySelector::deleteBackward;
    case Qt::Key_Tab:
        return shift ? KeySelector::insertBacktab : KeySelector::insertTab;
    case Qt::Key_Backtab:
        return KeySelector::insertBacktab;
    case Qt::Key_Up:
        return plainMove ? KeySelector::moveUp : KeySelector::unhandled;
    case Qt::Key_Down:
        return plainMove ? KeySelector::moveDown : KeySelector::unhandled;
    case Qt::Key_Left:
        // Tested before plainMove, which is false whenever Super is held. Alt does not matter:
        // Super+Alt+Left still gives the line command, Super+Shift+Left is unhandled.
        if (super && !shift)
            return KeySelector::moveToLeftEndOfLine;
        return plainMove ? KeySelector::moveLeft : KeySelector::unhandled;
    case Qt::Key_Right:
        if (super && !shift)
            return KeySelector::moveToRightEndOfLine;
        return plainMove ? KeySelector::moveRight : KeySelector::unhandled;
    case Qt::Key_Home:
        return shift ? KeySelector::unhandled : KeySelector::scrollToBeginningOfDocument;
    case Qt::Key_End:
        return shift ? KeySelector::unhandled : KeySelector::scrollToEndOfDocument;
    case Qt::Key_PageUp:
        return shift ? KeySelector::unhandled : KeySelector::scrollPageUp;
    case Qt::Key_PageDown:
        return shift ? KeySelector::unhandled : KeySelector::scrollPageDown;
    default:
        return std::nullopt;
    }
}

} // namespace pictavo::term
