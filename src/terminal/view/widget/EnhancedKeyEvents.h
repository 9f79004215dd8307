#pragma once

#include "terminal/core/KeyboardProtocol.h"

#include <QString>
#include <Qt>
#include <optional>

namespace pictavo::term {

// One key press or release as the widget received it, for the enhanced keyboard protocol.
struct EnhancedKeyStroke {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 nativeScanCode = 0; // the X11 keycode: tells left and right modifiers apart
    bool autoRepeat = false;
    bool release = false;
};

// Builds the enhanced keyboard protocol's events from key strokes. Alt counts as alt, Super as
// super; the text of a key is what the layout typed.
struct EnhancedKeyEvents {
    // The functional key a stroke names: keypad keys, editing and function keys, modifiers.
    static std::optional<KittyFunctionalKey> functionalKey(const EnhancedKeyStroke &stroke);
    static KittyKeyboardModifiers modifiers(Qt::KeyboardModifiers modifiers);
    // The bytes for `stroke` under `flags`, or none when the key is not reported and (for a
    // press) its text is to be typed instead.
    static std::optional<std::string> encode(const EnhancedKeyStroke &stroke,
                                             KittyKeyboardFlags flags, bool applicationCursor,
                                             bool backspaceSendsControlH, bool optionAsMeta);
};

} // namespace pictavo::term
