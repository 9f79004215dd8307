/*
 * Answers width and class questions about code points by binary search in range tables. Below
 * 0x10000, widths and combine candidates are computed once, on first use, and then read by index;
 * the other queries search their table each time. A separate table classes bytes by their role at
 * the start of a UTF-8 sequence.
 */
#include "terminal/support/UnicodeUtil.h"

#include "terminal/support/UnicodeTables.h"

#include <array>

namespace pictavo::term {

namespace ut = unicode_tables;

namespace {

// Bytes 0x80 to 0xC1 and those above 0xF4 cannot begin a sequence and share one value. 0xE0, 0xED,
// 0xF0 and 0xF4 get values of their own because UTF-8 narrows the range of the byte after them.
constexpr std::array<std::uint8_t, 256> makeFirst() {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80)
            t[b] = 0xF0;
        else if (b < 0xC2 || b > 0xF4)
            t[b] = 0xF1;
        else if (b <= 0xDF)
            t[b] = 0x02;
        else if (b == 0xE0)
            t[b] = 0x13;
        else if (b == 0xED)
            t[b] = 0x23;
        else if (b <= 0xEF)
            t[b] = 0x03;
        else if (b == 0xF0)
            t[b] = 0x34;
        else if (b <= 0xF3)
            t[b] = 0x04;
        else
            t[b] = 0x44;
    }
    return t;
}

constexpr auto kFirst = makeFirst();

bool inTable(char32_t rune, const ut::Range *table, std::size_t count) {
    // The search takes the last index, not the count.
    return count > 0 && UnicodeUtil::bisearch(rune, table, std::int64_t(count) - 1) == 1;
}

struct BmpTables {
    std::array<std::int8_t, 0x10000> width{};
    std::array<bool, 0x10000> combine{};
    BmpTables() {
        for (char32_t c = 0; c < 0x10000; ++c) {
            // computeColumnWidth must not read bmpTables(), which would re-enter the
            // initialisation still running here.
            width[c] = (c >= 0xD800 && c <= 0xDFFF)
                           ? std::int8_t(-1)
                           : std::int8_t(UnicodeUtil::computeColumnWidth(c));
            combine[c] = inTable(c, ut::combineCandidate, ut::combineCandidateCount);
        }
    }
};

const BmpTables &bmpTables() {
    static const BmpTables tables; // thread-safe one-time initialisation
    return tables;
}

} // namespace

const std::uint8_t UnicodeUtil::first[256] = {
#define ROW(i) kFirst[i]
#define ROW8(i)                                                                                    \
    ROW(i), ROW(i + 1), ROW(i + 2), ROW(i + 3), ROW(i + 4), ROW(i + 5), ROW(i + 6), ROW(i + 7)
#define ROW64(i)                                                                                   \
    ROW8(i), ROW8(i + 8), ROW8(i + 16), ROW8(i + 24), ROW8(i + 32), ROW8(i + 40), ROW8(i + 48),    \
        ROW8(i + 56)
    ROW64(0), ROW64(64), ROW64(128), ROW64(192)
#undef ROW64
#undef ROW8
#undef ROW
};

// The ranges must be sorted and disjoint; both ends are inclusive.
int UnicodeUtil::bisearch(char32_t rune, const ut::Range *table, std::int64_t max) {
    if (max < 0 || rune < table[0].lo || rune > table[max].hi)
        return 0;
    std::int64_t lo = 0, hi = max;
    while (lo <= hi) {
        const std::int64_t mid = (lo + hi) / 2;
        if (rune > table[mid].hi)
            lo = mid + 1;
        else if (rune < table[mid].lo)
            hi = mid - 1;
        else
            return 1;
    }
    return 0;
}

// The order of the checks decides: a rune in both the zero-width and the wide table gets 0.
// Controls such as 7 give -1, while 0 itself gives 0.
int UnicodeUtil::computeColumnWidth(char32_t rune) {
    if (rune == 0)
        return 0;
    if (rune < 32 || (rune >= 127 && rune <= 159))
        return -1;
    if (rune < 127)
        return 1;
    if (rune > 0x10FFFF)
        return -1;
    if (inTable(rune, ut::zeroWidth, ut::zeroWidthCount))
        return 0;
    if (isRegionalIndicator(rune))
        return 2;
    if (rune >= 0x1100 && rune <= 0x3FFFD && inTable(rune, ut::wide, ut::wideCount))
        return 2;
    return 1;
}

int UnicodeUtil::bmpWidth(char32_t rune) {
    // Meant for runes below 0x10000; the mask only keeps the index in range, so 0x10041 would read
    // the entry of 0x41.
    return bmpTables().width[rune & 0xFFFF];
}

bool UnicodeUtil::isCombineCandidate(char32_t rune) {
    if (rune < 0x10000)
        return bmpTables().combine[rune];
    return inTable(rune, ut::combineCandidate, ut::combineCandidateCount);
}

bool UnicodeUtil::isAmbiguous(char32_t rune) {
    return inTable(rune, ut::ambiguous, ut::ambiguousCount);
}

bool UnicodeUtil::isWide(char32_t rune) {
    return inTable(rune, ut::wide, ut::wideCount);
}

bool UnicodeUtil::isVariationBase(char32_t rune) {
    return inTable(rune, ut::variationBase, ut::variationBaseCount);
}

bool UnicodeUtil::prefersTextPresentation(std::u32string_view character) {
    // Only a lone code point can qualify: one followed by a variation selector has size 2 and
    // gives false, as does 0xA9, whatever the table holds.
    return character.size() == 1 && character[0] > 0xFF &&
           inTable(character[0], ut::textDefaultEmoji, ut::textDefaultEmojiCount);
}

std::string_view UnicodeUtil::unicodeVersion() {
    return ut::unicodeVersion;
}

} // namespace pictavo::term
