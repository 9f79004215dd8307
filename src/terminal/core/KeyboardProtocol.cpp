#include "terminal/core/KeyboardProtocol.h"
#include "terminal/support/CellText.h"

#include <vector>

namespace pictavo::term {

namespace {

using Key = KittyFunctionalKey;
using Mods = KittyKeyboardModifiers;
using Flags = KittyKeyboardFlags;
using EventType = KittyKeyboardEventType;

enum class Form : std::uint8_t { letter, tilde, csiU };

struct Functional {
    std::int64_t number;
    Form form;
};

// The protocol number and form of a functional key; Escape, Enter, Tab and Backspace have none
// (they use their own codes 27, 13, 9 and 127).
std::optional<Functional> functionalEncoding(Key key) {
    const auto k = static_cast<int>(key);
    auto between = [&](Key first, Key last) {
        return k >= static_cast<int>(first) && k <= static_cast<int>(last);
    };
    auto offset = [&](Key first) { return k - static_cast<int>(first); };
    switch (key) {
    case Key::escape:
    case Key::enter:
    case Key::tab:
    case Key::backspace:
        return std::nullopt;
    case Key::insert:
        return Functional{2, Form::tilde};
    case Key::delete_:
        return Functional{3, Form::tilde};
    case Key::up:
        return Functional{'A', Form::letter};
    case Key::down:
        return Functional{'B', Form::letter};
    case Key::left:
        return Functional{'D', Form::letter};
    case Key::right:
        return Functional{'C', Form::letter};
    case Key::home:
        return Functional{'H', Form::letter};
    case Key::end:
        return Functional{'F', Form::letter};
    case Key::pageUp:
        return Functional{5, Form::tilde};
    case Key::pageDown:
        return Functional{6, Form::tilde};
    case Key::f1:
        return Functional{'P', Form::letter};
    case Key::f2:
        return Functional{'Q', Form::letter};
    case Key::f3:
        return Functional{13, Form::tilde};
    case Key::f4:
        return Functional{'S', Form::letter};
    case Key::menu:
        return Functional{57363, Form::csiU};
    case Key::capsLock:
        return Functional{57358, Form::csiU};
    case Key::scrollLock:
        return Functional{57359, Form::csiU};
    case Key::numLock:
        return Functional{57360, Form::csiU};
    case Key::printScreen:
        return Functional{57361, Form::csiU};
    case Key::pause:
        return Functional{57362, Form::csiU};
    default:
        break;
    }
    if (between(Key::f5, Key::f12)) {
        static constexpr std::int64_t numbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
        return Functional{numbers[offset(Key::f5)], Form::tilde};
    }
    if (between(Key::f13, Key::f35))
        return Functional{57376 + offset(Key::f13), Form::csiU};
    // The keypad, media and modifier keys are numbered consecutively in declaration order.
    if (between(Key::keypad0, Key::isoLevel5Shift))
        return Functional{57399 + offset(Key::keypad0), Form::csiU};
    return std::nullopt;
}

bool isModifierKey(const KittyKey &key) {
    return key.kind == KittyKey::Kind::functional &&
           static_cast<int>(key.functional) >= static_cast<int>(Key::leftShift);
}

bool isKey(const KittyKey &key, Key k) {
    return key.kind == KittyKey::Kind::functional && key.functional == k;
}

bool isControlScalar(char32_t s) {
    return s <= 0x1F || (s >= 0x7F && s <= 0x9F);
}

// The scalars of UTF-8 text; a malformed byte stands for itself (the view hands valid text).
std::vector<char32_t> textCodepoints(const std::string &text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int len = b < 0x80         ? 1
                        : (b >> 5) == 6  ? 2
                        : (b >> 4) == 14 ? 3
                        : (b >> 3) == 30 ? 4
                                         : 1;
        if (len == 1 || i + std::size_t(len) > text.size()) {
            out.push_back(b);
            ++i;
            continue;
        }
        char32_t s = b & (0x3F >> (len - 1));
        for (int k = 1; k < len; ++k)
            s = (s << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        out.push_back(s);
        i += std::size_t(len);
    }
    return out;
}

bool containsControlScalars(const std::string &text) {
    for (char32_t s : textCodepoints(text))
        if (isControlScalar(s))
            return true;
    return false;
}

const std::string CSI = "\x1b[";

struct CsiU {
    std::optional<std::int64_t> overrideKeyCode;
    bool includeText = false;
    bool includeAlternates = false;
    bool includeEventType = false;
    bool includeLocks = true;
};

std::string encodeCsiU(const KittyKeyEvent &e, const CsiU &o) {
    std::int64_t code = 0;
    if (o.overrideKeyCode) {
        code = *o.overrideKeyCode;
    } else if (e.key.kind == KittyKey::Kind::unicode) {
        code = e.key.scalar;
    } else if (e.key.kind == KittyKey::Kind::functional) {
        switch (e.key.functional) {
        case Key::escape:
            code = 27;
            break;
        case Key::enter:
            code = 13;
            break;
        case Key::tab:
            code = 9;
            break;
        case Key::backspace:
            code = 127;
            break;
        default:
            if (auto f = functionalEncoding(e.key.functional); f && f->form == Form::csiU)
                code = f->number;
        }
    }
    std::uint32_t mods = e.modifiers.rawValue;
    if (!o.includeLocks)
        mods &= ~(Mods::capsLock | Mods::numLock);
    const bool nonPress = o.includeEventType && e.eventType != EventType::press;

    std::string out = CSI + std::to_string(code);
    if (o.includeAlternates) {
        bool wroteShifted = false;
        if (e.modifiers.has(Mods::shift) && e.shiftedKey) {
            out += ':' + std::to_string(std::uint32_t(*e.shiftedKey));
            wroteShifted = true;
        }
        if (e.baseLayoutKey)
            out += (wroteShifted ? ":" : "::") + std::to_string(std::uint32_t(*e.baseLayoutKey));
    }
    const bool modifierField = mods != 0 || nonPress;
    if (modifierField) {
        out += ';' + std::to_string(mods + 1);
        if (nonPress)
            out += ':' + std::to_string(int(e.eventType));
    }
    if (o.includeText && e.text) {
        std::string list;
        for (char32_t s : textCodepoints(*e.text)) {
            if (isControlScalar(s))
                continue;
            if (!list.empty())
                list += ':';
            list += std::to_string(std::uint32_t(s));
        }
        if (!list.empty())
            out += (modifierField ? ";" : ";;") + list;
    }
    return out + 'u';
}

std::string buildCsiWithModifier(std::int64_t number, std::uint32_t mods,
                                 std::optional<EventType> eventType, const std::string &terminator,
                                 bool omitDefaultNumber) {
    if (omitDefaultNumber && mods == 0 && !eventType && number == 1)
        return CSI + terminator;
    std::string out = CSI + std::to_string(number);
    if (mods != 0 || eventType) {
        out += ';' + std::to_string(mods + 1);
        if (eventType)
            out += ':' + std::to_string(int(*eventType));
    }
    return out + terminator;
}

std::optional<char> legacyControlMapping(char32_t scalar) {
    auto lookup = [](char32_t s) -> std::optional<char> {
        if (s >= 'a' && s <= 'z')
            return char(s - 'a' + 1);
        switch (s) {
        case ' ':
        case '2':
        case '@':
            return char(0x00);
        case '/':
        case '7':
        case '_':
            return char(0x1F);
        case '0':
        case '1':
        case '9':
            return char(s);
        case '3':
        case '[':
            return char(0x1B);
        case '4':
        case '\\':
            return char(0x1C);
        case '5':
        case ']':
            return char(0x1D);
        case '6':
        case '^':
        case '~':
            return char(0x1E);
        case '8':
        case '?':
            return char(0x7F);
        default:
            return std::nullopt;
        }
    };
    const char32_t lower = scalar >= 'A' && scalar <= 'Z' ? scalar + 32 : scalar;
    if (auto b = lookup(lower))
        return b;
    return lookup(scalar);
}

} // namespace

std::optional<std::string> KittyKeyboardEncoder::encode(const KittyKeyEvent &e) const {
    const auto &m = e.modifiers;
    const bool release = e.eventType == EventType::release;
    const bool allKeys = flags.has(Flags::reportAllKeys);
    const bool reportEvents = flags.has(Flags::reportEvents);
    const bool alternates = flags.has(Flags::reportAlternates);
    const bool includeText =
        allKeys && flags.has(Flags::reportText) && !release &&
        !m.has(Mods::alt | Mods::ctrl | Mods::super_ | Mods::hyper | Mods::meta);
    const bool isEnter = isKey(e.key, Key::enter), isTab = isKey(e.key, Key::tab),
               isBackspace = isKey(e.key, Key::backspace), isEscape = isKey(e.key, Key::escape);

    if (release && !reportEvents)
        return std::nullopt;
    if (release && (isEnter || isTab || isBackspace) && !allKeys)
        return std::nullopt;
    if (e.composing) {
        if (!allKeys || !isModifierKey(e.key))
            return std::nullopt;
    } else if (!allKeys && isModifierKey(e.key)) {
        return std::nullopt;
    }

    auto legacySpecial = [&]() -> std::optional<std::string> {
        if (e.eventType != EventType::press)
            return std::nullopt;
        std::string out;
        if (isEscape)
            out = "\x1b";
        else if (isEnter)
            out = "\r";
        else if (isTab)
            out = m.has(Mods::shift) ? "\x1b[Z" : "\t";
        else if (isBackspace)
            out = backspaceSendsControlH || m.has(Mods::ctrl) ? "\x08" : "\x7f";
        else
            return std::nullopt;
        return m.has(Mods::alt) ? "\x1b" + out : out;
    };
    auto legacyText = [&]() -> std::optional<std::string> {
        if (e.eventType != EventType::press || e.key.kind != KittyKey::Kind::unicode)
            return std::nullopt;
        if (m.has(Mods::super_ | Mods::hyper | Mods::meta) ||
            (m.has(Mods::shift) && m.has(Mods::ctrl)))
            return std::nullopt;
        std::string out = m.has(Mods::alt) ? "\x1b" : "";
        if (m.has(Mods::ctrl))
            if (auto b = legacyControlMapping(e.key.scalar))
                return out + *b;
        if (e.text && !e.text->empty())
            out += *e.text;
        else
            appendUtf8(out, m.has(Mods::shift) && e.shiftedKey ? *e.shiftedKey : e.key.scalar);
        return out;
    };
    const CsiU base{std::nullopt, false, alternates, reportEvents, true};
    auto csiU = [&](std::optional<std::int64_t> code, bool text) {
        CsiU o = base;
        o.overrideKeyCode = code;
        o.includeText = text;
        return encodeCsiU(e, o);
    };

    auto encodeNonText = [&]() -> std::optional<std::string> {
        const bool disambiguate = flags.has(Flags::disambiguate) || allKeys;
        if (e.key.kind == KittyKey::Kind::unicode) {
            if (disambiguate)
                return csiU(std::int64_t(e.key.scalar), false);
            if (auto legacy = legacyText())
                return legacy;
            return csiU(std::nullopt, false);
        }
        if (e.key.kind == KittyKey::Kind::none)
            return csiU(std::nullopt, false);
        const bool nonPress = reportEvents && e.eventType != EventType::press;
        const bool hasMods = m.rawValue != 0 || nonPress;
        if (isEnter || isTab || isBackspace) {
            if (disambiguate && hasMods)
                return csiU(isEnter ? 13 : isTab ? 9 : 127, false);
            return legacySpecial();
        }
        if (isEscape)
            return disambiguate ? std::optional(csiU(27, false)) : legacySpecial();
        const auto f = functionalEncoding(e.key.functional);
        if (!f)
            return std::nullopt;
        const auto type = nonPress ? std::optional(e.eventType) : std::nullopt;
        switch (f->form) {
        case Form::letter: {
            const std::string letter(1, char(f->number));
            if (disambiguate || hasMods)
                return buildCsiWithModifier(1, m.rawValue, type, letter, true);
            const bool cursorKey = e.key.functional != Key::f1 && e.key.functional != Key::f2 &&
                                   e.key.functional != Key::f4;
            return (cursorKey && !applicationCursor ? CSI : std::string("\x1bO")) + letter;
        }
        case Form::tilde:
            return buildCsiWithModifier(f->number, m.rawValue, type, "~", false);
        case Form::csiU:
            return csiU(f->number, false);
        }
        return std::nullopt;
    };

    auto encodeAllKeys = [&]() -> std::optional<std::string> {
        const auto type = e.eventType == EventType::press || !reportEvents
                              ? std::nullopt
                              : std::optional(e.eventType);
        if (isEnter || isTab || isBackspace)
            return csiU(isEnter ? 13 : isTab ? 9 : 127, includeText);
        if (isEscape)
            return csiU(27, false);
        if (e.key.kind != KittyKey::Kind::functional)
            return csiU(std::nullopt, includeText);
        const auto f = functionalEncoding(e.key.functional);
        if (!f)
            return std::nullopt;
        switch (f->form) {
        case Form::letter:
            return buildCsiWithModifier(1, m.rawValue, type, std::string(1, char(f->number)), true);
        case Form::tilde:
            return buildCsiWithModifier(f->number, m.rawValue, type, "~", false);
        case Form::csiU:
            return csiU(f->number, includeText);
        }
        return std::nullopt;
    };

    if (!e.text || e.text->empty())
        return allKeys ? encodeAllKeys() : encodeNonText();
    if ((isEnter || isBackspace) && !containsControlScalars(*e.text)) {
        if (isBackspace)
            return std::nullopt;
        return *e.text;
    }
    if (allKeys)
        return encodeAllKeys();
    if (e.key.kind == KittyKey::Kind::functional)
        return encodeNonText();
    if (alternates && (m.has(Mods::shift) || e.shiftedKey || e.baseLayoutKey))
        return encodeNonText();
    if (flags.has(Flags::disambiguate) && m.has(Mods::alt | Mods::ctrl))
        return encodeNonText();
    if (release)
        return std::nullopt;
    return *e.text;
}

} // namespace pictavo::term
