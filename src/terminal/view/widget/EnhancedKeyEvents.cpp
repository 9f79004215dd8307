/*
 * Translates a key stroke into the event that the kitty keyboard encoder turns into bytes, or
 * decides that the stroke is not reported. `encode` first asks `functionalKey` whether the key has
 * a name in the protocol, with keypad keys looked up ahead of the general table. Keys without one
 * go by their base character instead. On both paths the protocol flags decide whether releases,
 * bare modifiers and plain text are reported at all. No state is kept between strokes.
 */
#include "terminal/view/widget/EnhancedKeyEvents.h"

#include "terminal/view/widget/LegacyKeyEncoder.h"

namespace pictavo::term {

namespace {

using F = KittyFunctionalKey;

// Consulted only for strokes with the keypad modifier, since Qt gives the keypad's digits and
// arrows the same key codes as the main keys.
std::optional<F> keypadKey(int key) {
    switch (key) {
    case Qt::Key_0:
        return F::keypad0;
    case Qt::Key_1:
        return F::keypad1;
    case Qt::Key_2:
        return F::keypad2;
    case Qt::Key_3:
        return F::keypad3;
    case Qt::Key_4:
        return F::keypad4;
    case Qt::Key_5:
        return F::keypad5;
    case Qt::Key_6:
        return F::keypad6;
    case Qt::Key_7:
        return F::keypad7;
    case Qt::Key_8:
        return F::keypad8;
    case Qt::Key_9:
        return F::keypad9;
    case Qt::Key_Period:
        return F::keypadDecimal;
    case Qt::Key_Slash:
        return F::keypadDivide;
    case Qt::Key_Asterisk:
        return F::keypadMultiply;
    case Qt::Key_Minus:
        return F::keypadSubtract;
    case Qt::Key_Plus:
        return F::keypadAdd;
    case Qt::Key_Enter:
        return F::keypadEnter;
    case Qt::Key_Equal:
        return F::keypadEqual;
    case Qt::Key_Left:
        return F::keypadLeft;
    case Qt::Key_Right:
        return F::keypadRight;
    case Qt::Key_Up:
        return F::keypadUp;
    case Qt::Key_Down:
        return F::keypadDown;
    case Qt::Key_PageUp:
        return F::keypadPageUp;
    case Qt::Key_PageDown:
        return F::keypadPageDown;
    case Qt::Key_Home:
        return F::keypadHome;
    case Qt::Key_End:
        return F::keypadEnd;
    case Qt::Key_Insert:
        return F::keypadInsert;
    case Qt::Key_Delete:
        return F::keypadDelete;
    // Qt reports the middle keypad key as Clear when NumLock is off.
    case Qt::Key_Clear:
        return F::keypadBegin;
    default:
        return std::nullopt;
    }
}

// X11 keycodes of the right-hand modifiers (evdev numbering + 8).
constexpr quint32 rightShiftCode = 62, rightControlCode = 105, rightAltCode = 108,
                  rightSuperCode = 134;

} // namespace

std::optional<KittyFunctionalKey> EnhancedKeyEvents::functionalKey(const EnhancedKeyStroke &s) {
    // A keypad key missing from that table falls through to the general one below.
    if (s.modifiers & Qt::KeypadModifier)
        if (const auto k = keypadKey(s.key))
            return k;
    const quint32 code = s.nativeScanCode;
    switch (s.key) {
    case Qt::Key_Escape:
        return F::escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return F::enter;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the Shift itself still reaches the event through the
    // modifiers.
    case Qt::Key_Backtab:
        return F::tab;
    case Qt::Key_Backspace:
        return F::backspace;
    case Qt::Key_Insert:
        return F::insert;
    case Qt::Key_Delete:
        return F::delete_;
    case Qt::Key_Up:
        return F::up;
    case Qt::Key_Down:
        return F::down;
    case Qt::Key_Left:
        return F::left;
    case Qt::Key_Right:
        return F::right;
    case Qt::Key_Home:
        return F::home;
    case Qt::Key_End:
        return F::end;
    case Qt::Key_PageUp:
        return F::pageUp;
    case Qt::Key_PageDown:
        return F::pageDown;
    case Qt::Key_Menu:
        return F::menu;
    case Qt::Key_CapsLock:
        return F::capsLock;
    case Qt::Key_ScrollLock:
        return F::scrollLock;
    case Qt::Key_NumLock:
        return F::numLock;
    case Qt::Key_Print:
        return F::printScreen;
    case Qt::Key_Pause:
        return F::pause;
    case Qt::Key_Shift:
        // Qt has one key code for both sides, so the keycode decides; any code other than the
        // right-hand one, including 0 when none is known, counts as left.
        return code == rightShiftCode ? F::rightShift : F::leftShift;
    case Qt::Key_Control:
        return code == rightControlCode ? F::rightControl : F::leftControl;
    case Qt::Key_Alt:
        return code == rightAltCode ? F::rightAlt : F::leftAlt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return code == rightSuperCode ? F::rightSuper : F::leftSuper;
    case Qt::Key_AltGr:
        return F::isoLevel3Shift;
    default:
        break;
    }
    // Counts on the protocol's function keys being numbered consecutively like Qt's: F5 is `f1`
    // plus 4.
    if (s.key >= Qt::Key_F1 && s.key <= Qt::Key_F35)
        return KittyFunctionalKey(int(F::f1) + (s.key - Qt::Key_F1));
    return std::nullopt;
}

// Modifiers outside these four, such as Qt's keypad flag, are left out of the event.
KittyKeyboardModifiers EnhancedKeyEvents::modifiers(Qt::KeyboardModifiers m) {
    KittyKeyboardModifiers out;
    if (m & Qt::ShiftModifier)
        out.rawValue |= KittyKeyboardModifiers::shift;
    if (m & Qt::AltModifier)
        out.rawValue |= KittyKeyboardModifiers::alt;
    if (m & Qt::ControlModifier)
        out.rawValue |= KittyKeyboardModifiers::ctrl;
    if (m & Qt::MetaModifier)
        out.rawValue |= KittyKeyboardModifiers::super_;
    return out;
}

std::optional<std::string>
EnhancedKeyEvents::encode(const EnhancedKeyStroke &s, KittyKeyboardFlags flags,
                          bool applicationCursor, bool backspaceSendsControlH, bool optionAsMeta) {
    KittyKeyEvent event;
    event.modifiers = modifiers(s.modifiers);
    const bool reportEvents = flags.has(KittyKeyboardFlags::reportEvents);
    const bool allKeys = flags.has(KittyKeyboardFlags::reportAllKeys);
    // Without event reporting an auto-repeat goes out as an ordinary press, so a held key still
    // repeats.
    event.eventType = s.release                        ? KittyKeyboardEventType::release
                      : (s.autoRepeat && reportEvents) ? KittyKeyboardEventType::repeatPress
                                                       : KittyKeyboardEventType::press;
    // For a release, none means that there is nothing to send, not that text is to be typed.
    if (s.release && !reportEvents)
        return std::nullopt;
    const bool ctrl = s.modifiers & Qt::ControlModifier;
    // Alt counts here only when it acts as Meta. Otherwise Alt with a character key is treated
    // like plain typing, though the event's modifiers still carry alt.
    const bool meta = optionAsMeta && (s.modifiers & Qt::AltModifier);
    const KittyKeyboardEncoder encoder{flags, applicationCursor, backspaceSendsControlH};
    if (const auto functional = functionalKey(s)) {
        // Relies on the order of the enumeration: everything from `leftShift` upwards is taken for
        // a modifier key, reported only when all keys are.
        const bool modifierKey = *functional >= F::leftShift;
        if (modifierKey && !allKeys)
            return std::nullopt;
        // Releases of these three stay silent unless all keys are reported, even when event
        // reporting is on.
        if (s.release && !allKeys &&
            (*functional == F::tab || *functional == F::enter || *functional == F::backspace))
            return std::nullopt;
        event.key = KittyKey::key(*functional);
        // Keypad keys that type something carry their text.
        if (!s.text.isEmpty() && s.text.front().unicode() >= 0x20 && !s.release &&
            s.text.front().unicode() != 0x7f)
            event.text = s.text.toStdString();
        return encoder.encode(event);
    }
    // Shift is taken out so that the event names the unshifted key; the shifted character is
    // looked up separately below and added only when it differs.
    const auto base =
        LegacyKeyEncoder::baseCharacter({s.key, s.modifiers & ~Qt::ShiftModifier, {}});
    if (!base)
        return std::nullopt;
    event.key = KittyKey::unicode(*base);
    if (s.modifiers & Qt::ShiftModifier) {
        if (const auto shifted = LegacyKeyEncoder::baseCharacter({s.key, s.modifiers, {}});
            shifted && *shifted != *base)
            event.shiftedKey = shifted;
    }
    // Mirrors the rule for presses further down: a key whose press was left to be typed as text
    // has no release reported either.
    if (s.release) {
        if (!(allKeys || ctrl || meta))
            return std::nullopt;
        return encoder.encode(event);
    }
    // With Ctrl or Meta held the text is left out, as are texts that begin with a control
    // character.
    if (!(ctrl || meta) && !s.text.isEmpty() && s.text.front().unicode() >= 0x20)
        event.text = s.text.toStdString();
    // Reached by presses and repeats alone. A plain `a` ends here unless all keys are reported, in
    // which case it is encoded together with its text.
    if (!(ctrl || meta) && !allKeys)
        return std::nullopt; // plain text is typed
    return encoder.encode(event);
}

} // namespace pictavo::term
