/*
 * Turns a key press and a snapshot of the canvas state into a single action value, leaving the
 * caller to carry it out. Plain keys go through keyDown, which tests the modes in a fixed order
 * and returns at the first match, ending with arrows and typed characters. Shortcuts go through
 * command, which first checks who holds the keyboard and then switches on a character derived from
 * the key code. Nothing is remembered between calls, so facts such as a held Space must come in
 * with the context.
 */
#include "canvas/interaction/KeyDecision.h"

#include "canvas/interaction/SelectionShortcuts.h"

namespace pictavo::KeyDecision {

namespace {

using K = KeyAction::Kind;

KeyAction act(K kind) {
    KeyAction a;
    a.kind = kind;
    return a;
}

bool isReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

KeyAction arrow(const KeyPress &press, const KeyContext &c, int code) {
    KeyAction a = act(K::arrow);
    a.code = code;
    const bool vertical = code == 125 || code == 126;
    // Up and down carry a history step beside the move. Left and right carry a frame step only in
    // video mode with neither a selection nor a selected card. The move is filled in either way,
    // so the caller must look at the optional steps first.
    if (vertical)
        a.historyStep = code == 125 ? 1 : -1;
    else if (c.videoMode && c.selection.empty() && !c.cardSelected)
        a.frameStep = code == 124 ? 1 : -1;
    const QPointF d = SelectionShortcuts::arrowStep(code, press.modifiers & Qt::ShiftModifier);
    a.dx = d.x();
    a.dy = d.y();
    return a;
}

// Digits pick a style preset and letters a tool, only without the command, option and control
// modifiers (Shift is allowed).
KeyAction typed(const KeyPress &press) {
    if (press.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return act(K::inherited);
    // Presets count from zero: "1" gives index 0 and "9" gives 8. "0" is no preset and goes on to
    // the tool lookup.
    if (press.text.size() == 1 && press.text[0] >= u'1' && press.text[0] <= u'9') {
        KeyAction a = act(K::preset);
        a.index = press.text[0].unicode() - u'1';
        return a;
    }
    if (const auto tool = ToolInfo::fromShortcut(press.text)) {
        KeyAction a = act(K::tool);
        a.tool = *tool;
        return a;
    }
    return act(K::inherited);
}

// The lower-case character of a command shortcut's key. Shift changes the character as it
// does when typing (Shift-= is "+"), except for letters.
char commandCharacter(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return char('0' + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_BracketLeft:
        return '[';
    case Qt::Key_BracketRight:
        return ']';
    case Qt::Key_Plus:
        return '+';
    case Qt::Key_Equal:
        return '=';
    case Qt::Key_Minus:
        return '-';
    default:
        // Zero matches no case in command, so such a key stays declined.
        return 0;
    }
}

} // namespace

int arrowCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left:
        return 123;
    case Qt::Key_Right:
        return 124;
    case Qt::Key_Down:
        return 125;
    case Qt::Key_Up:
        return 126;
    default:
        return 0;
    }
}

KeyAction keyDown(const KeyPress &press, const KeyContext &c) {
    const int key = press.key;
    if (key == Qt::Key_Space) {
        if (c.videoMode)
            return act(press.autoRepeat ? K::swallow : K::togglePlayback);
        // A second press while Space is held is swallowed even without the auto-repeat mark, so
        // panning is not started twice.
        return act(press.autoRepeat || c.spaceHeld ? K::swallow : K::holdSpace);
    }
    // Crop mode, the leader and the pen claim only Return and Escape, in that order of priority.
    // Other keys pass through to the rules below, so Delete still yields deleteSelection while a
    // path is being built.
    if (c.cropMode && (isReturn(key) || key == Qt::Key_Escape))
        return act(K::exitCrop);
    if (c.buildingLeader) {
        if (isReturn(key))
            return act(K::finishLeader);
        if (key == Qt::Key_Escape)
            return act(K::dropLeader);
    }
    if (c.penPoints > 0) {
        if (isReturn(key)) {
            KeyAction a = act(K::finishPen);
            // Closing takes at least three points: 2 leave the path open, 3 close it.
            a.flag = c.penPoints > 2;
            return a;
        }
        if (key == Qt::Key_Escape)
            return act(K::dropPen);
    }
    if (isReturn(key)) {
        if (c.selection.size() != 1)
            return act(K::inherited);
        KeyAction a = act(K::editText);
        a.index = *c.selection.begin();
        return a;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        KeyAction a = act(K::cycle);
        // Qt commonly reports Shift+Tab as Key_Backtab, but a Key_Tab with Shift also counts as
        // backward.
        a.flag = key == Qt::Key_Tab && !(press.modifiers & Qt::ShiftModifier);
        return a;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return act(K::deleteSelection);
    if (key == Qt::Key_Escape)
        return act(K::clearSelection);
    if (const int code = arrowCode(key))
        return arrow(press, c, code);
    return typed(press);
}

CommandAction command(const KeyPress &press, const ShortcutContext &c) {
    CommandAction a;
    // Each early return hands back the default action, whose kind is declined, so the shortcut
    // stays available to whoever has the keyboard.
    if (c.inCanvasEditorOpen || c.textEntryFocused || c.terminalFocused ||
        !(press.modifiers & Qt::ControlModifier))
        return a;
    using C = CommandAction::Kind;
    const bool shift = press.modifiers & Qt::ShiftModifier;
    const auto zoom = [&a](CommandAction::Zoom z) {
        a.kind = C::zoom;
        a.zoom = z;
        return a;
    };
    switch (const char ch = commandCharacter(press.key)) {
    case 'z':
        a.kind = shift ? C::redo : C::undo;
        return a;
    case 'd':
        a.kind = C::duplicate;
        return a;
    case 'l':
        // With an empty selection the kind stays declined rather than becoming a lock command
        // without a target.
        if (!c.selectionEmpty)
            a.kind = C::toggleLock;
        return a;
    case 'g':
        a.kind = shift ? C::ungroup : C::group;
        return a;
    case 'a':
        a.kind = C::selectAll;
        return a;
    case ']':
        a.kind = C::bringForward;
        return a;
    case '[':
        a.kind = C::sendBackward;
        return a;
    case '+':
    case '=':
        return zoom(CommandAction::Zoom::zoomIn);
    case '-':
        return zoom(CommandAction::Zoom::zoomOut);
    case '0':
        return zoom(CommandAction::Zoom::actual);
    case '9':
        return zoom(CommandAction::Zoom::fit);
    case 'c':
        a.kind = C::copy;
        return a;
    case 'x':
        a.kind = C::cut;
        return a;
    case 'v':
        a.kind = C::paste;
        return a;
    case 's':
    case 'w':
    case 'i':
        // The character is lower case whatever Shift does, so Shift travels separately:
        // Ctrl+Shift+S gives key 's' with shift true.
        a.kind = C::commandKey;
        a.key = ch;
        a.shift = shift;
        return a;
    default:
        return a;
    }
}

} // namespace pictavo::KeyDecision
