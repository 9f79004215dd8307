/*
 * Classifies code points by ICU properties; the wider test adds three joiners to the word-start
 * test.
 */
#include "terminal/selection/WordClass.h"

#include <unicode/uchar.h>

namespace pictavo::term::WordClass {

bool isWordStart(char32_t c) {
    const auto scalar = static_cast<UChar32>(c);
    return u_isUAlphabetic(scalar) || u_getNumericValue(scalar) != U_NO_NUMERIC_VALUE;
}

bool isWordCharacter(char32_t c) {
    return c == U'.' || c == U'_' || c == U'-' || isWordStart(c);
}

} // namespace pictavo::term::WordClass
