#pragma once

#include <cstdint>
#include <string_view>

namespace pictavo::term {

namespace unicode_tables {
struct Range;
}

// Column widths and the character classes the printer needs. The BMP answers come from tables
// built once on first use; scalars above the BMP are classified with a binary search over the
// generated range tables (UnicodeTables.cpp, Unicode 15.0).
struct UnicodeUtil {
    // Classification of a byte as the start of a UTF-8 sequence: 0xF0 a single ASCII byte, 0xF1
    // not a valid first byte; otherwise the low nibble is the length of the sequence and the high
    // nibble selects the range of the second byte (0 plain, 1 after E0, 2 after ED, 3 after F0,
    // 4 after F4).
    static const std::uint8_t first[256];

    // -1 for non-printing scalars (controls, surrogates), 0 for zero-width ones, 1 or 2 columns.
    static int computeColumnWidth(char32_t rune);
    // The width of a BMP scalar from the 64 KiB table.
    static int bmpWidth(char32_t rune);
    // The width of any scalar: the BMP table below 0x10000, the range search above it.
    static int width(char32_t rune) {
        return rune < 0x10000 ? bmpWidth(rune) : computeColumnWidth(rune);
    }

    // Non-zero canonical combining class, emoji modifier, variation selector or U+200D.
    static bool isCombineCandidate(char32_t rune);
    static bool isAmbiguous(char32_t rune);
    static bool isWide(char32_t rune);
    // Has an emoji presentation sequence (rune + U+FE0F).
    static bool isVariationBase(char32_t rune);
    static bool isEmojiModifier(char32_t rune) { return rune >= 0x1F3FB && rune <= 0x1F3FF; }
    static bool isRegionalIndicator(char32_t rune) { return rune >= 0x1F1E6 && rune <= 0x1F1FF; }

    // 1 when the rune lies in one of the ranges table[0...max], else 0.
    static int bisearch(char32_t rune, const unicode_tables::Range *table, std::int64_t max);

    // True only for a single scalar above U+00FF that is an emoji whose default presentation is
    // text (it shows as an emoji only with U+FE0F).
    static bool prefersTextPresentation(std::u32string_view character);

    // The Unicode version of the tables.
    static std::string_view unicodeVersion();
};

} // namespace pictavo::term
