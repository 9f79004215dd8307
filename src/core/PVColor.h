#pragma once

#include "core/PVValue.h"

#include <optional>
#include <string_view>

namespace pictavo {

// Colours received from outside: a list of three or four numbers, "#rgb", "#rrggbb" or
// "#rrggbbaa" hexadecimal text, or one of 17 English names.
struct PVColor {
    // An sRGB colour, each channel 0...1.
    struct RGBA {
        double red = 0;
        double green = 0;
        double blue = 0;
        double alpha = 1;
        friend bool operator==(const RGBA &, const RGBA &) = default;
    };

    // A list of exactly 3 or 4 numbers (booleans count as 1 and 0), each finite and within
    // 0...1, gives that colour (alpha 1 for three). A string is trimmed of blanks and tabs at
    // both ends and lower-cased; "#" followed by 3, 6 or 8 hexadecimal digits (three doubled;
    // one leading "+" allowed) or a palette name gives its colour. Anything else: nothing.
    static std::optional<RGBA> parse(const PVValue &value);
    static std::optional<RGBA> parse(std::string_view text);
};

} // namespace pictavo
