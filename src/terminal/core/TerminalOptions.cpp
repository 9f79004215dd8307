/*
 * Turns a cursor style's name into its enum value by scanning a fixed table and comparing whole
 * names, so a name not in the table, the empty string included, yields nullopt.
 */
#include "terminal/core/TerminalOptions.h"

namespace pictavo::term {

std::optional<CursorStyle> cursorStyleFromString(std::string_view name) {
    static constexpr std::pair<std::string_view, CursorStyle> names[] = {
        {"blinkBlock", CursorStyle::blinkBlock},
        {"steadyBlock", CursorStyle::steadyBlock},
        {"blinkUnderline", CursorStyle::blinkUnderline},
        {"steadyUnderline", CursorStyle::steadyUnderline},
        {"blinkBar", CursorStyle::blinkBar},
        {"steadyBar", CursorStyle::steadyBar},
    };
    for (const auto &[text, style] : names)
        if (text == name)
            return style;
    return std::nullopt;
}

} // namespace pictavo::term
