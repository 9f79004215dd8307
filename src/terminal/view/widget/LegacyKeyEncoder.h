#pragma once

#include <QString>
#include <Qt>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term {

// One key press as the widget received it.
struct KeyStroke {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text; // what the keyboard layout typed, if anything
};

// What the view does with a key press.
struct KeyOutcome {
    enum class Kind {
        nothing,
        send,   // `writes`, each a write of its own
        text,   // `text` as typed text
        pageUp, // one screen up: scrolls the normal screen, sends on the alternate one
        pageDown,
        toggleMeta, // Alt starts or stops acting as Meta
    };
    Kind kind = Kind::nothing;
    std::vector<std::string> writes;
    QString text;

    bool operator==(const KeyOutcome &) const = default;
};

// The xterm bytes of keys, used while the program asked for no enhanced keyboard reporting.
// Ctrl is Control, Alt is Option (Meta while `optionAsMeta`), Super is Command.
struct LegacyKeyEncoder {
    struct Modes {
        bool optionAsMeta = true;
        bool applicationCursor = false;
        bool backspaceSendsControlH = false;
    };

    static KeyOutcome encode(const KeyStroke &stroke, const Modes &modes);

    // The character of the key itself, Shift applied and the other modifiers ignored; Return,
    // Tab, Backspace and Escape give their control characters, function keys nothing.
    static std::optional<char32_t> baseCharacter(const KeyStroke &stroke);
};

} // namespace pictavo::term
