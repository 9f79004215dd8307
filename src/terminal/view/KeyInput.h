#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pictavo::term {

enum class CursorKey : std::uint8_t { up, down, right, left };

// Bytes that keys send to the program.
struct KeyInput {
    // The control character of a Control-key combination: letters give 1-26, "[" "\" "]" give
    // 27-29, "^" or "6" gives 30, "_" 31 and space 0. Nothing for anything else, and for text
    // that is not exactly one byte.
    static std::optional<std::uint8_t> controlCharacter(std::string_view utf8);
    // ESC [ A … in normal mode, ESC O A … in application cursor mode (DECCKM).
    static std::array<std::uint8_t, 3> cursorKey(CursorKey key, bool applicationCursor);
};

} // namespace pictavo::term
