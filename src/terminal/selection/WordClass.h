#pragma once

#include <string_view>

namespace pictavo::term::WordClass {

// A letter (Alphabetic property) or a number (any Unicode numeric type): what a word may start
// with.
bool isWordStart(char32_t c);
// A word start, or one of the joiners "." "_" "-" that a token may hold inside.
bool isWordCharacter(char32_t c);
// The first scalar of a cell's character decides its class; an empty character counts as NUL.
inline char32_t leadScalar(std::u32string_view character) {
    return character.empty() ? U'\0' : character.front();
}

} // namespace pictavo::term::WordClass
