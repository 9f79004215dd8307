/*
 * Works out a line character's arms by parsing its ICU character name rather than from a
 * hand-written list. The first lookup builds a table for the whole range, passing the names
 * through the word parser, and later lookups only index into it. A name that cannot be fetched or
 * parsed leaves its entry empty, so the caller gets an absent value.
 */
#include "terminal/view/draw/BoxLineArms.h"

#include <unicode/uchar.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace pictavo::term {

namespace {

constexpr char32_t firstBox = 0x2500;
constexpr char32_t lastBox = 0x257F;

// The gaps are dashes, arcs and diagonals, such as 0x2504 to 0x250B and 0x256D to 0x2573, whose
// shape arms alone do not give.
bool isLineCharacter(char32_t c) {
    return (c >= 0x2500 && c <= 0x2503) || (c >= 0x250C && c <= 0x254B) ||
           (c >= 0x2550 && c <= 0x256C) || (c >= 0x2574 && c <= 0x257F);
}

std::optional<ArmWeight> weightWord(const std::string &w) {
    if (w == "LIGHT" || w == "SINGLE")
        return ArmWeight::light;
    if (w == "HEAVY")
        return ArmWeight::heavy;
    if (w == "DOUBLE")
        return ArmWeight::double_;
    return std::nullopt;
}

// Bits: up 1, right 2, down 4, left 8.
int directionWord(const std::string &w) {
    if (w == "UP")
        return 1;
    if (w == "RIGHT")
        return 2;
    if (w == "DOWN")
        return 4;
    if (w == "LEFT")
        return 8;
    if (w == "VERTICAL")
        return 1 | 4;
    if (w == "HORIZONTAL")
        return 2 | 8;
    return 0;
}

} // namespace

// Light down and right packs to 0x00010100: right in the second byte, down in the third.
std::uint32_t BoxLineArms::packed() const {
    return std::uint32_t(up) | std::uint32_t(right) << 8 | std::uint32_t(down) << 16 |
           std::uint32_t(left) << 24;
}

// Names read as clauses joined by "AND", each a set of directions with at most one weight
// before or after them ("LIGHT DOWN", "DOWN LIGHT"); a clause without a weight takes the one
// before it ("LIGHT DOWN AND RIGHT").
std::optional<BoxLineArms> BoxLineArms::fromName(const char *name) {
    BoxLineArms arms;
    std::istringstream words(name);
    std::string word;
    std::optional<ArmWeight> current;
    int directions = 0;
    std::optional<ArmWeight> clauseWeight;
    bool any = false;
    auto finishClause = [&] {
        if (clauseWeight)
            current = clauseWeight;
        // A clause needs a direction and a weight, its own or an inherited one; a first clause of
        // just "DOWN" fails the whole name.
        if (!directions || !current)
            return false;
        const ArmWeight w = *current;
        if (directions & 1)
            arms.up = w;
        if (directions & 2)
            arms.right = w;
        if (directions & 4)
            arms.down = w;
        if (directions & 8)
            arms.left = w;
        // `current` is kept while the rest starts afresh: in "LIGHT DOWN AND RIGHT" the second
        // clause has no weight of its own, so right becomes light too.
        directions = 0;
        clauseWeight.reset();
        any = true;
        return true;
    };
    while (words >> word) {
        if (word == "AND") {
            if (!finishClause())
                return std::nullopt;
        } else if (auto w = weightWord(word)) {
            if (clauseWeight)
                return std::nullopt;
            clauseWeight = w;
        } else if (int d = directionWord(word)) {
            directions |= d;
        } else {
            return std::nullopt;
        }
    }
    // No "AND" follows the last clause, so it is closed here; an empty name fails at this point.
    if (!finishClause() || !any)
        return std::nullopt;
    return arms;
}

std::optional<BoxLineArms> BoxLineArms::of(char32_t codePoint) {
    static const auto table = [] {
        std::array<std::optional<BoxLineArms>, lastBox - firstBox + 1> t;
        static constexpr const char prefix[] = "BOX DRAWINGS ";
        for (char32_t c = firstBox; c <= lastBox; ++c) {
            if (!isLineCharacter(c))
                continue;
            char name[128];
            UErrorCode error = U_ZERO_ERROR;
            const int32_t length =
                u_charName(UChar32(c), U_UNICODE_CHAR_NAME, name, sizeof name, &error);
            if (U_FAILURE(error) || length <= 0 ||
                std::strncmp(name, prefix, sizeof prefix - 1) != 0)
                continue;
            // `sizeof prefix` counts the terminating zero, hence the - 1 to land on the first word
            // after the prefix.
            t[c - firstBox] = fromName(name + sizeof prefix - 1);
        }
        return t;
    }();
    if (codePoint < firstBox || codePoint > lastBox)
        return std::nullopt;
    return table[codePoint - firstBox];
}

} // namespace pictavo::term
