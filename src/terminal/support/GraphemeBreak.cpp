/*
 * Splits UTF-32 text into grapheme clusters by looking at each pair of neighbouring scalars. One
 * walk classifies the scalars, applies the break rules and reports each boundary to a callback.
 * The public queries differ only in what their callback does: collect every offset, or stop at the
 * first one.
 */
#include "terminal/support/GraphemeBreak.h"

#include "terminal/support/UnicodeTables.h"
#include "terminal/support/UnicodeUtil.h"

namespace pictavo::term::GraphemeBreak {

namespace ut = unicode_tables;

Class classOf(char32_t c) {
    if (c < 0x7F) {
        if (c == '\r')
            return Class::cr;
        if (c == '\n')
            return Class::lf;
        return c < 0x20 ? Class::control : Class::other;
    }
    // Binary search over [lo, hi), which relies on table ranges that are sorted and do not
    // overlap; a code point in a gap is `other`. The cast relies on the table's values matching
    // the order of the Class enumerators.
    std::size_t lo = 0, hi = ut::graphemeBreakCount;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (c > ut::graphemeBreak[mid].hi)
            lo = mid + 1;
        else if (c < ut::graphemeBreak[mid].lo)
            hi = mid;
        else
            return static_cast<Class>(ut::graphemeBreak[mid].value);
    }
    return Class::other;
}

bool isExtendedPictographic(char32_t c) {
    // The bound is the last valid index, not the count. Code points below U+00A9 skip the search.
    return c >= 0xA9 && UnicodeUtil::bisearch(c, ut::extendedPictographic,
                                              std::int64_t(ut::extendedPictographicCount) - 1) == 1;
}

namespace {

// Walks the text and calls `onBreak(i)` for every boundary before index i (0 < i < size);
// stops early when onBreak returns false.
template <typename F> void walk(std::u32string_view text, F onBreak) {
    if (text.empty())
        return;
    Class prev = classOf(text[0]);
    // Number of regional indicators in the run that ends at the previous scalar.
    std::size_t riRun = prev == Class::regionalIndicator ? 1 : 0;
    // An Extended_Pictographic followed by Extend* (and, in `emojiZwj`, then a ZWJ).
    bool emojiSeq = isExtendedPictographic(text[0]);
    bool emojiZwj = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char32_t c = text[i];
        const Class cur = classOf(c);
        const bool pict = isExtendedPictographic(c);
        // The first matching rule wins, so order matters: CR LF must be tested before the rule
        // that breaks after CR, and the control rules before the extend rule, or a combining mark
        // after a line feed would join it.
        bool join;
        if (prev == Class::cr && cur == Class::lf)
            join = true; // GB3
        else if (prev == Class::cr || prev == Class::lf || prev == Class::control)
            join = false; // GB4
        else if (cur == Class::cr || cur == Class::lf || cur == Class::control)
            join = false; // GB5
        else if (prev == Class::l &&
                 (cur == Class::l || cur == Class::v || cur == Class::lv || cur == Class::lvt))
            join = true; // GB6
        else if ((prev == Class::lv || prev == Class::v) && (cur == Class::v || cur == Class::t))
            join = true; // GB7
        else if ((prev == Class::lvt || prev == Class::t) && cur == Class::t)
            join = true; // GB8
        else if (cur == Class::extend || cur == Class::zwj || cur == Class::spacingMark)
            join = true; // GB9, GB9a
        else if (prev == Class::prepend)
            join = true; // GB9b
        else if (emojiZwj && pict)
            join = true; // GB11
        else if (prev == Class::regionalIndicator && cur == Class::regionalIndicator)
            join = riRun % 2 == 1; // GB12, GB13
        else
            join = false; // GB999
        // The state below still describes the text before c up to here, as the rules above need;
        // it takes in c only afterwards.
        if (!join && !onBreak(i))
            return;
        // Emoji-sequence state for GB11.
        if (pict) {
            emojiSeq = true;
            emojiZwj = false;
        } else if (emojiSeq && cur == Class::extend) {
            emojiZwj = false;
        } else if (emojiSeq && cur == Class::zwj) {
            emojiZwj = true;
            // Only a pictograph directly after the joiner may join by GB11, so a second ZWJ or an
            // Extend here falls through to the reset.
            emojiSeq = false;
        } else {
            emojiSeq = false;
            emojiZwj = false;
        }
        // An odd run means an unpaired indicator: for four in a row the counts before each step
        // are 1, 2, 3, giving join, break, join, and so two pairs.
        riRun = cur == Class::regionalIndicator ? riRun + 1 : 0;
        prev = cur;
    }
}

} // namespace

std::vector<std::size_t> boundaries(std::u32string_view text) {
    std::vector<std::size_t> out;
    walk(text, [&](std::size_t i) {
        out.push_back(i);
        return true;
    });
    return out;
}

bool isSingleCluster(std::u32string_view text) {
    if (text.empty())
        return false;
    bool single = true;
    walk(text, [&](std::size_t) {
        single = false;
        return false;
    });
    return single;
}

std::size_t firstClusterLength(std::u32string_view text) {
    // Stays at the full size when no boundary is reported, which covers a single cluster and gives
    // 0 for empty text.
    std::size_t length = text.size();
    walk(text, [&](std::size_t i) {
        length = i;
        return false;
    });
    return length;
}

} // namespace pictavo::term::GraphemeBreak
