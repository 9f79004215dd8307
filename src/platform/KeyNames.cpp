#include "platform/KeyNames.h"

#include "platform/X11Display.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace pictavo::KeyNames {

namespace {

// Stored key code → Linux evdev code of the key at the same position (ANSI/ISO keyboard).
struct KeyNamesRow {
    std::uint16_t code;
    std::uint8_t evdev;
};

constexpr std::array<KeyNamesRow, 114> kKeyNamesTable{{
    // Letters, digits and punctuation of the main block.
    {0, 30},
    {1, 31},
    {2, 32},
    {3, 33},
    {4, 35},
    {5, 34},
    {6, 44},
    {7, 45},
    {8, 46},
    {9, 47},
    {10, 86},
    {11, 48},
    {12, 16},
    {13, 17},
    {14, 18},
    {15, 19},
    {16, 21},
    {17, 20},
    {18, 2},
    {19, 3},
    {20, 4},
    {21, 5},
    {22, 7},
    {23, 6},
    {24, 13},
    {25, 10},
    {26, 8},
    {27, 12},
    {28, 9},
    {29, 11},
    {30, 27},
    {31, 24},
    {32, 22},
    {33, 26},
    {34, 23},
    {35, 25},
    {36, 28},
    {37, 38},
    {38, 36},
    {39, 40},
    {40, 37},
    {41, 39},
    {42, 43},
    {43, 51},
    {44, 53},
    {45, 49},
    {46, 50},
    {47, 52},
    {48, 15},
    {49, 57},
    {50, 41},
    {51, 14},
    {53, 1},
    // Modifiers: command sits where Ctrl is, control where Super is.
    {55, 29},
    {54, 97},
    {56, 42},
    {60, 54},
    {57, 58},
    {58, 56},
    {61, 100},
    {59, 125},
    {62, 126},
    // Keypad.
    {65, 83},
    {67, 55},
    {69, 78},
    {71, 69},
    {75, 98},
    {76, 96},
    {78, 74},
    {81, 117},
    {82, 82},
    {83, 79},
    {84, 80},
    {85, 81},
    {86, 75},
    {87, 76},
    {88, 77},
    {89, 71},
    {91, 72},
    {92, 73},
    // Function keys F1 to F20.
    {122, 59},
    {120, 60},
    {99, 61},
    {118, 62},
    {96, 63},
    {97, 64},
    {98, 65},
    {100, 66},
    {101, 67},
    {109, 68},
    {103, 87},
    {111, 88},
    {105, 183},
    {107, 184},
    {113, 185},
    {106, 186},
    {64, 187},
    {79, 188},
    {80, 189},
    {90, 190},
    // Navigation: Help is Insert.
    {114, 110},
    {115, 102},
    {116, 104},
    {117, 111},
    {119, 107},
    {121, 109},
    {123, 105},
    {124, 106},
    {125, 108},
    {126, 103},
    // Keys with private codes (see KeyNames.h).
    {printKey, 99},
    {scrollLockKey, 70},
    {pauseKey, 119},
    {menuKey, 127},
}};

// Names of keys that type nothing, or whose symbol is not what they type, as Linux desktops
// name them; the arrows keep their symbols. F20 is named here because the layouts give its key
// the microphone-mute symbol.
struct KeyNamesFixedName {
    std::uint16_t code;
    const char *name;
};
constexpr KeyNamesFixedName kKeyNamesFixedNames[] = {
    {36, "Return"},      {48, "Tab"},         {49, "Space"},
    {51, "Backspace"},   {53, "Esc"},         {117, "Delete"},
    {123, "←"},          {124, "→"},          {125, "↓"},
    {126, "↑"},          {115, "Home"},       {119, "End"},
    {116, "Page Up"},    {121, "Page Down"},  {114, "Insert"},
    {71, "Num Lock"},    {76, "Enter"},       {122, "F1"},
    {120, "F2"},         {99, "F3"},          {118, "F4"},
    {96, "F5"},          {97, "F6"},          {98, "F7"},
    {100, "F8"},         {101, "F9"},         {109, "F10"},
    {103, "F11"},        {111, "F12"},        {105, "F13"},
    {107, "F14"},        {113, "F15"},        {106, "F16"},
    {64, "F17"},         {79, "F18"},         {80, "F19"},
    {90, "F20"},         {printKey, "Print"}, {scrollLockKey, "Scroll Lock"},
    {pauseKey, "Pause"}, {menuKey, "Menu"}};

// The four modifiers: the stored flag, the X modifier the grab of that flag uses, and the name
// of that X modifier's key, in the order labels list them.
struct KeyNamesModifier {
    std::uint64_t flag;
    std::uint16_t xMask;
    const char *name;
};
constexpr KeyNamesModifier kKeyNamesModifiers[] = {
    {0x40000, XCB_MOD_MASK_4, "Super"},
    {0x100000, XCB_MOD_MASK_CONTROL, "Ctrl"},
    {0x80000, XCB_MOD_MASK_1, "Alt"},
    {0x20000, XCB_MOD_MASK_SHIFT, "Shift"},
};

constexpr std::uint8_t kEvdevOffset = 8;

// The default layout as xkbcommon compiles it (RMLVO from the environment or the system's
// defaults), for when no X server can be asked.
xkb_keymap *fallbackKeymap() {
    static std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap = [] {
        xkb_context *ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_keymap *map =
            ctx ? xkb_keymap_new_from_names(ctx, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
        if (ctx)
            xkb_context_unref(ctx);
        return std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>(map, &xkb_keymap_unref);
    }();
    return keymap.get();
}

std::optional<std::uint32_t> serverKeysym(std::uint8_t xcode, bool *asked) {
    *asked = false;
    if (!std::getenv("DISPLAY"))
        return std::nullopt;
    x11::Display *d = x11::display(nullptr);
    if (!d)
        return std::nullopt;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        d->conn, xcb_get_keyboard_mapping(d->conn, xcode, 1), nullptr);
    if (!reply)
        return std::nullopt;
    *asked = true;
    std::optional<std::uint32_t> sym;
    if (reply->keysyms_per_keycode > 0 && xcb_get_keyboard_mapping_keysyms_length(reply) > 0) {
        const xcb_keysym_t s = xcb_get_keyboard_mapping_keysyms(reply)[0];
        if (s != 0)
            sym = s;
    }
    std::free(reply);
    return sym;
}

} // namespace

std::optional<std::uint8_t> xKeyCode(std::uint16_t keyCode) {
    for (const KeyNamesRow &r : kKeyNamesTable)
        if (r.code == keyCode)
            return static_cast<std::uint8_t>(r.evdev + kEvdevOffset);
    return std::nullopt;
}

std::optional<std::uint16_t> keyCode(std::uint8_t xKeyCode) {
    for (const KeyNamesRow &r : kKeyNamesTable)
        if (r.evdev + kEvdevOffset == xKeyCode)
            return r.code;
    return std::nullopt;
}

std::uint16_t xModifiers(std::uint64_t flags) {
    std::uint16_t m = 0;
    for (const KeyNamesModifier &mod : kKeyNamesModifiers)
        if (flags & mod.flag)
            m |= mod.xMask;
    return m;
}

std::uint64_t flags(std::uint16_t xState) {
    std::uint64_t f = 0;
    for (const KeyNamesModifier &mod : kKeyNamesModifiers)
        if (xState & mod.xMask)
            f |= mod.flag;
    return f;
}

std::optional<std::uint32_t> keysym(std::uint16_t code) {
    const auto xcode = xKeyCode(code);
    if (!xcode)
        return std::nullopt;
    bool asked = false;
    if (auto sym = serverKeysym(*xcode, &asked); sym || asked)
        return sym;
    xkb_keymap *map = fallbackKeymap();
    if (!map)
        return std::nullopt;
    const xkb_keysym_t *syms = nullptr;
    const int n = xkb_keymap_key_get_syms_by_level(map, *xcode, 0, 0, &syms);
    if (n < 1 || syms[0] == XKB_KEY_NoSymbol)
        return std::nullopt;
    return syms[0];
}

std::optional<std::string> character(std::uint16_t code) {
    const auto sym = keysym(code);
    if (!sym)
        return std::nullopt;
    const std::uint32_t cp = xkb_keysym_to_utf32(*sym);
    if (cp < 0x20 || cp == 0x7f) // no character, or a control character (Return, Tab, Escape)
        return std::nullopt;
    char buf[8] = {};
    const int n = xkb_keysym_to_utf8(*sym, buf, sizeof buf);
    if (n <= 1)
        return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n - 1));
}

std::string keyName(std::uint16_t code) {
    for (const KeyNamesFixedName &row : kKeyNamesFixedNames)
        if (row.code == code)
            return row.name;
    const auto sym = keysym(code);
    if (sym) {
        const std::uint32_t cp = xkb_keysym_to_utf32(*sym);
        char buf[64] = {};
        if (cp >= 0x20 && cp != 0x7f) {
            // The capital the key types with Shift on most layouts: "A", not "a".
            if (xkb_keysym_to_utf8(xkb_keysym_to_upper(*sym), buf, sizeof buf) > 1)
                return buf;
        } else if (xkb_keysym_get_name(*sym, buf, sizeof buf) > 0) {
            std::string name = buf; // "F20", "XF86AudioPlay"
            for (char &c : name)
                if (c == '_')
                    c = ' ';
            return name;
        }
    }
    return "Key" + std::to_string(code);
}

std::vector<std::string> modifierNames(std::uint64_t flags) {
    std::vector<std::string> names;
    for (const KeyNamesModifier &mod : kKeyNamesModifiers)
        if (flags & mod.flag)
            names.emplace_back(mod.name);
    return names;
}

std::vector<std::string> labelParts(std::uint16_t keyCode, std::uint64_t flags) {
    std::vector<std::string> parts = modifierNames(flags);
    parts.push_back(keyName(keyCode));
    return parts;
}

std::string label(std::uint16_t keyCode, std::uint64_t flags) {
    std::string text;
    for (const std::string &part : labelParts(keyCode, flags)) {
        if (!text.empty())
            text += '+';
        text += part;
    }
    return text;
}

} // namespace pictavo::KeyNames
