#include "terminal/view/widget/LegacyKeyEncoder.h"

#include "terminal/view/KeyInput.h"
#include "terminal/view/widget/KeyBindingTable.h"

namespace pictavo::term {

namespace {

const std::string esc = "\x1b";

KeyOutcome sendOne(std::string bytes) {
    return {KeyOutcome::Kind::send, {std::move(bytes)}, {}};
}

std::string utf8(char32_t c) {
    const QString s = QString::fromUcs4(&c, 1);
    return s.toUtf8().toStdString();
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
int modifierParameter(Qt::KeyboardModifiers m) {
    return 1 + ((m & Qt::ShiftModifier) ? 1 : 0) + ((m & Qt::AltModifier) ? 2 : 0) +
           ((m & Qt::ControlModifier) ? 4 : 0);
}

// The numbers of the tilde keys, and of F1 to F4 the final letters of their SS3 form.
std::optional<int> tildeNumber(int key) {
    switch (key) {
    case Qt::Key_Delete:
        return 3;
    case Qt::Key_PageUp:
        return 5;
    case Qt::Key_PageDown:
        return 6;
    case Qt::Key_F5:
        return 15;
    case Qt::Key_F6:
        return 17;
    case Qt::Key_F7:
        return 18;
    case Qt::Key_F8:
        return 19;
    case Qt::Key_F9:
        return 20;
    case Qt::Key_F10:
        return 21;
    case Qt::Key_F11:
        return 23;
    case Qt::Key_F12:
        return 24;
    default:
        return std::nullopt;
    }
}

std::optional<char> finalLetter(int key) {
    switch (key) {
    case Qt::Key_Up:
        return 'A';
    case Qt::Key_Down:
        return 'B';
    case Qt::Key_Right:
        return 'C';
    case Qt::Key_Left:
        return 'D';
    case Qt::Key_Home:
        return 'H';
    case Qt::Key_End:
        return 'F';
    case Qt::Key_F1:
        return 'P';
    case Qt::Key_F2:
        return 'Q';
    case Qt::Key_F3:
        return 'R';
    case Qt::Key_F4:
        return 'S';
    default:
        return std::nullopt;
    }
}

bool isFunctionKey(int key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

// The function keys, Delete and the page keys: sent directly. Shift alone leaves the sequence
// as it is; Ctrl or Alt add xterm's modifier parameter.
std::optional<KeyOutcome> functionKey(const KeyStroke &s) {
    const bool modified = s.modifiers & (Qt::ControlModifier | Qt::AltModifier);
    const std::string param = std::to_string(modifierParameter(s.modifiers));
    if (s.key >= Qt::Key_F1 && s.key <= Qt::Key_F4) {
        const char f = *finalLetter(s.key);
        return sendOne(modified ? esc + "[1;" + param + f : esc + "O" + f);
    }
    if (const auto n = tildeNumber(s.key)) {
        if (!modified && s.key == Qt::Key_PageUp)
            return KeyOutcome{KeyOutcome::Kind::pageUp, {}, {}};
        if (!modified && s.key == Qt::Key_PageDown)
            return KeyOutcome{KeyOutcome::Kind::pageDown, {}, {}};
        return sendOne(esc + "[" + std::to_string(*n) + (modified ? ";" + param : "") + "~");
    }
    if (isFunctionKey(s.key))
        return KeyOutcome{}; // F13 and above have no bytes
    return std::nullopt;
}

KeyOutcome selectorOutcome(KeySelector selector, const LegacyKeyEncoder::Modes &modes) {
    const std::string cursor = esc + (modes.applicationCursor ? "O" : "[");
    switch (selector) {
    case KeySelector::insertNewline:
        return sendOne("\r");
    case KeySelector::cancelOperation:
        return sendOne(esc);
    case KeySelector::deleteBackward:
        return sendOne(modes.backspaceSendsControlH ? "\x08" : "\x7f");
    case KeySelector::moveUp:
        return sendOne(cursor + "A");
    case KeySelector::moveDown:
        return sendOne(cursor + "B");
    case KeySelector::moveRight:
        return sendOne(cursor + "C");
    case KeySelector::moveLeft:
        return sendOne(cursor + "D");
    case KeySelector::insertTab:
        return sendOne("\t");
    case KeySelector::insertBacktab:
        return sendOne(esc + "[Z");
    case KeySelector::scrollToBeginningOfDocument:
        return sendOne(cursor + "H");
    case KeySelector::scrollToEndOfDocument:
        return sendOne(cursor + "F");
    case KeySelector::scrollPageUp:
        return modes.applicationCursor ? sendOne(esc + "[5~")
                                       : KeyOutcome{KeyOutcome::Kind::pageUp, {}, {}};
    case KeySelector::scrollPageDown:
        return modes.applicationCursor ? sendOne(esc + "[6~")
                                       : KeyOutcome{KeyOutcome::Kind::pageDown, {}, {}};
    case KeySelector::moveToLeftEndOfLine:
        return sendOne(esc + "b");
    case KeySelector::moveToRightEndOfLine:
        return sendOne(esc + "f");
    case KeySelector::unhandled:
        break;
    }
    return {};
}

} // namespace

std::optional<char32_t> LegacyKeyEncoder::baseCharacter(const KeyStroke &s) {
    const bool shift = s.modifiers & Qt::ShiftModifier;
    switch (s.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return U'\r';
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return U'\t';
    case Qt::Key_Backspace:
        return U'\x7f';
    case Qt::Key_Escape:
        return U'\x1b';
    default:
        break;
    }
    if (s.key >= Qt::Key_A && s.key <= Qt::Key_Z)
        return char32_t(shift ? s.key : s.key - Qt::Key_A + 'a');
    // Below the special keys Qt's key codes are the characters of the keys (the shifted one
    // where Shift was held).
    if (s.key >= 0x20 && s.key < 0x01000000 && s.key != 0x7f)
        return char32_t(s.key);
    return std::nullopt;
}

KeyOutcome LegacyKeyEncoder::encode(const KeyStroke &s, const Modes &modes) {
    const auto mods = s.modifiers;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const auto base = baseCharacter(s);

    // Ctrl+Shift+Alt+O switches Alt between Meta and a plain modifier.
    if (ctrl && shift && alt && s.key == Qt::Key_O)
        return {KeyOutcome::Kind::toggleMeta, {}, {}};

    // Alt as Meta: ESC before the key's character. Keys without a character (arrows, function
    // keys) keep their own sequences below, Left and Right moving by words.
    if (modes.optionAsMeta && alt) {
        if (s.key == Qt::Key_Left)
            return sendOne(esc + "b");
        if (s.key == Qt::Key_Right)
            return sendOne(esc + "f");
        if (base)
            return {KeyOutcome::Kind::send, {esc, utf8(*base)}, {}};
    }

    // Ctrl: one control byte where the key has one; other keys go on to their own sequences,
    // with the modifier parameter as xterm sends them.
    if (ctrl) {
        if (s.key == Qt::Key_Right)
            return sendOne(esc + "[1;5C");
        if (s.key == Qt::Key_Left)
            return sendOne(esc + "[1;5D");
        if (base && *base < 0x80) {
            if (const auto c = KeyInput::controlCharacter(std::string(1, char(*base))))
                return sendOne(std::string(1, char(*c)));
        }
    }

    if (const auto f = functionKey(s))
        return *f;

    // Cursor keys, Home and End under Ctrl or Alt: ESC [ 1 ; m X.
    if (ctrl || alt) {
        if (const auto f = finalLetter(s.key))
            return sendOne(esc + "[1;" + std::to_string(modifierParameter(mods)) + *f);
    }

    if (const auto selector = KeyBindingTable::selectorFor(s.key, mods))
        return selectorOutcome(*selector, modes);

    // Typed text; control characters the layout produced under Ctrl are not text.
    if (!s.text.isEmpty() && !s.text.front().isNull() && s.text.front().unicode() >= 0x20 &&
        s.text.front().unicode() != 0x7f)
        return {KeyOutcome::Kind::text, {}, s.text};
    return {};
}

} // namespace pictavo::term
