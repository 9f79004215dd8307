#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pictavo::term::CaseFold {

// Each scalar replaced by its simple case fold when that keeps its UTF-16 length, so that
// offsets into folded text are offsets into the original.
std::u16string fold(std::u16string_view text);

// Whether `text` from unit `at` reads as `foldedTerm` once folded like `fold` does. Folds only
// what it compares, so that searching needs no folded copy of the text.
bool matchesAt(std::u16string_view text, std::size_t at, std::u16string_view foldedTerm);

// The fold of an ASCII unit; a quick way to rule a position out.
inline char16_t foldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace pictavo::term::CaseFold
