#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term {

// Progressive-enhancement flags of the enhanced keyboard protocol.
struct KittyKeyboardFlags {
    static constexpr std::uint32_t disambiguate = 1, reportEvents = 2, reportAlternates = 4,
                                   reportAllKeys = 8, reportText = 16, knownMask = 0x1F;
    std::uint32_t rawValue = 0;
    bool has(std::uint32_t bits) const { return (rawValue & bits) == bits; }
    bool operator==(const KittyKeyboardFlags &) const = default;
};

// One screen's flags and the stack that CSI > u and CSI < u push and pop (oldest first).
struct KittyKeyboardModeState {
    static constexpr std::size_t maxStack = 16;
    KittyKeyboardFlags flags;
    std::vector<KittyKeyboardFlags> stack;
};

struct KittyKeyboardModifiers {
    static constexpr std::uint32_t shift = 1, alt = 2, ctrl = 4, super_ = 8, hyper = 16, meta = 32,
                                   capsLock = 64, numLock = 128;
    std::uint32_t rawValue = 0;
    bool has(std::uint32_t bits) const { return (rawValue & bits) != 0; }
};

enum class KittyKeyboardEventType : std::uint8_t { press = 1, repeatPress = 2, release = 3 };

enum class KittyFunctionalKey : std::uint8_t {
    escape,
    enter,
    tab,
    backspace,
    insert,
    delete_,
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    f13,
    f14,
    f15,
    f16,
    f17,
    f18,
    f19,
    f20,
    f21,
    f22,
    f23,
    f24,
    f25,
    f26,
    f27,
    f28,
    f29,
    f30,
    f31,
    f32,
    f33,
    f34,
    f35,
    menu,
    capsLock,
    scrollLock,
    numLock,
    printScreen,
    pause,
    keypad0,
    keypad1,
    keypad2,
    keypad3,
    keypad4,
    keypad5,
    keypad6,
    keypad7,
    keypad8,
    keypad9,
    keypadDecimal,
    keypadDivide,
    keypadMultiply,
    keypadSubtract,
    keypadAdd,
    keypadEnter,
    keypadEqual,
    keypadSeparator,
    keypadLeft,
    keypadRight,
    keypadUp,
    keypadDown,
    keypadPageUp,
    keypadPageDown,
    keypadHome,
    keypadEnd,
    keypadInsert,
    keypadDelete,
    keypadBegin,
    mediaPlay,
    mediaPause,
    mediaPlayPause,
    mediaReverse,
    mediaStop,
    mediaFastForward,
    mediaRewind,
    mediaTrackNext,
    mediaTrackPrevious,
    mediaRecord,
    volumeDown,
    volumeUp,
    volumeMute,
    leftShift,
    leftControl,
    leftAlt,
    leftSuper,
    leftHyper,
    leftMeta,
    rightShift,
    rightControl,
    rightAlt,
    rightSuper,
    rightHyper,
    rightMeta,
    isoLevel3Shift,
    isoLevel5Shift
};

// A key: a Unicode scalar, a functional key, or none.
struct KittyKey {
    enum class Kind : std::uint8_t { unicode, functional, none };
    Kind kind = Kind::none;
    char32_t scalar = 0;
    KittyFunctionalKey functional = KittyFunctionalKey::escape;

    static KittyKey unicode(char32_t s) { return {Kind::unicode, s, KittyFunctionalKey::escape}; }
    static KittyKey key(KittyFunctionalKey k) { return {Kind::functional, 0, k}; }
    static KittyKey noKey() { return {}; }
};

struct KittyKeyEvent {
    KittyKey key;
    KittyKeyboardModifiers modifiers;
    KittyKeyboardEventType eventType = KittyKeyboardEventType::press;
    std::optional<std::string> text; // UTF-8
    std::optional<char32_t> shiftedKey;
    std::optional<char32_t> baseLayoutKey;
    bool composing = false;
};

// Turns one key event into the bytes a program asked for with the keyboard flags of the active
// screen. Made per event; keeps no state.
struct KittyKeyboardEncoder {
    KittyKeyboardFlags flags;
    bool applicationCursor = false;
    bool backspaceSendsControlH = false;

    // Absent when the event must not be reported.
    std::optional<std::string> encode(const KittyKeyEvent &event) const;
};

} // namespace pictavo::term
