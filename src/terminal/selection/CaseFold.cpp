/*
 * Folds UTF-16 text for case-insensitive comparison without moving any offset. The folding of a
 * whole term and the in-place comparison share one rule, ASCII through foldAscii and the rest
 * through foldedScalar, so a term folded once can be compared with raw text.
 */
#include "terminal/selection/CaseFold.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace pictavo::term::CaseFold {

namespace {

// The folded scalar at `i` (advancing `i`), or the scalar itself when its fold would change the
// number of units.
UChar32 foldedScalar(std::u16string_view text, std::size_t &i) {
    const std::size_t from = i;
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    // The Kelvin sign U+212A folds to k, one unit for one, and is replaced; an unpaired surrogate
    // comes back as itself.
    return U16_LENGTH(f) == static_cast<int>(i - from) ? f : c;
}

} // namespace

std::u16string fold(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] < 0x80) {
            out.push_back(foldAscii(text[i++]));
            continue;
        }
        const UChar32 f = foldedScalar(text, i);
        if (f < 0x10000) {
            out.push_back(static_cast<char16_t>(f));
        } else {
            out.push_back(static_cast<char16_t>(U16_LEAD(f)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(f)));
        }
    }
    return out;
}

bool matchesAt(std::u16string_view text, std::size_t at, std::u16string_view foldedTerm) {
    if (at + foldedTerm.size() > text.size())
        return false;
    std::size_t i = at, k = 0;
    // Equal scalars take equal numbers of units, so i - at and k stay in step and the size check
    // above bounds text[i].
    while (k < foldedTerm.size()) {
        if (text[i] < 0x80) {
            if (foldAscii(text[i++]) != foldedTerm[k++])
                return false;
            continue;
        }
        const UChar32 f = foldedScalar(text, i);
        UChar32 t;
        U16_NEXT(foldedTerm.data(), k, foldedTerm.size(), t);
        if (f != t)
            return false;
    }
    return i - at == foldedTerm.size();
}

} // namespace pictavo::term::CaseFold
