/*
 * Translates Control combinations and cursor keys into terminal bytes, from fixed mappings and
 * without any state.
 */
#include "terminal/view/KeyInput.h"

namespace pictavo::term {

std::optional<std::uint8_t> KeyInput::controlCharacter(std::string_view utf8) {
    if (utf8.size() != 1)
        return std::nullopt;
    const char c = utf8[0];
    // Both cases give the same code: 'C' is 67 - 64 = 3 and 'c' is 99 - 96 = 3.
    if (c >= 'A' && c <= 'Z')
        return std::uint8_t(c - 64);
    if (c >= 'a' && c <= 'z')
        return std::uint8_t(c - 96);
    switch (c) {
    case '[':
        return 27;
    case '\\':
        return 28;
    case ']':
        return 29;
    case '^':
    case '6':
        return 30;
    case '_':
        return 31;
    case ' ':
        return 0;
    default:
        return std::nullopt;
    }
}

std::array<std::uint8_t, 3> KeyInput::cursorKey(CursorKey key, bool applicationCursor) {
    // Indexed by the enum's value, so the order must match CursorKey: up, down, right, left.
    static constexpr char finals[] = {'A', 'B', 'C', 'D'};
    return {0x1B, std::uint8_t(applicationCursor ? 'O' : '['),
            std::uint8_t(finals[static_cast<int>(key)])};
}

} // namespace pictavo::term
