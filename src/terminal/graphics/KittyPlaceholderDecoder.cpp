/*
 * Works out which piece of which picture a placeholder cell shows, from its diacritics and its
 * colours. The decoder keeps no state: the caller hands in the previous cell's result and
 * attribute, so a row has to be decoded from left to right for cells to inherit from their
 * neighbour.
 */
#include "terminal/graphics/KittyPlaceholderDecoder.h"

#include <algorithm>

namespace pictavo::term {

namespace {

// The 24 bits a colour carries: a palette index or the three components; none for defaults.
std::uint32_t colourBits(const Attribute::Color &c) {
    switch (c.kind()) {
    case Attribute::Color::Kind::ansi256:
        return c.code();
    case Attribute::Color::Kind::trueColor:
        // Red 1, green 2, blue 3 gives 65536 + 512 + 3 = 66051.
        return std::uint32_t(c.red()) << 16 | std::uint32_t(c.green()) << 8 | c.blue();
    default:
        return 0;
    }
}

} // namespace

const std::unordered_map<char32_t, int> &KittyPlaceholder::diacriticIndex() {
    // A function-local static is initialised on first use, once even if several threads arrive
    // together, and is only read afterwards.
    static const auto index = [] {
        std::unordered_map<char32_t, int> m;
        for (int i = 0; i < int(diacritics.size()); ++i)
            m.emplace(diacritics[std::size_t(i)], i);
        return m;
    }();
    return index;
}

std::optional<KittyPlaceholderCell>
KittyPlaceholderDecoder::decode(std::u32string_view character, const Attribute &attribute,
                                std::int64_t row, std::int64_t col,
                                const std::optional<KittyPlaceholderCell> &previous,
                                const std::optional<Attribute> &previousAttribute) {
    if (character.empty() || character.front() != KittyPlaceholder::placeholder)
        return std::nullopt;
    const auto &index = KittyPlaceholder::diacriticIndex();
    int found[3] = {0, 0, 0};
    int n = 0;
    // Characters not in the table are skipped without using up a position. Those after the third
    // are counted but not stored, so four behave like three.
    for (char32_t s : character.substr(1)) {
        auto it = index.find(s);
        if (it == index.end())
            continue;
        if (n < 3)
            found[n] = it->second;
        ++n;
    }
    // The colours carry the ids, so a cell with other colours may belong to another picture and
    // must not inherit.
    const bool continues = previous && previousAttribute &&
                           previousAttribute->fg() == attribute.fg() &&
                           previousAttribute->underlineColor() == attribute.underlineColor() &&
                           previous->row == row && col == previous->col + 1;

    KittyPlaceholderCell cell;
    cell.row = row;
    cell.col = col;
    // Say the previous cell has row 2, column 5, msb 1 and this one continues it. No diacritics
    // give 2, 6, 1; a single one for row 2 gives the same, but one for row 3 gives 3, 0, 0. Two
    // for 2, 6 inherit msb 1; two for 2, 9 leave it 0. Without a neighbour to continue, missing
    // values stay 0.
    if (n == 0) {
        if (continues) {
            cell.placeholderRow = previous->placeholderRow;
            cell.placeholderCol = previous->placeholderCol + 1;
            cell.msb = previous->msb;
        }
    } else if (n == 1) {
        cell.placeholderRow = found[0];
        if (continues && found[0] == previous->placeholderRow) {
            cell.placeholderCol = previous->placeholderCol + 1;
            cell.msb = previous->msb;
        }
    } else if (n == 2) {
        cell.placeholderRow = found[0];
        cell.placeholderCol = found[1];
        if (continues && found[0] == previous->placeholderRow &&
            found[1] == previous->placeholderCol + 1)
            cell.msb = previous->msb;
    } else {
        cell.placeholderRow = found[0];
        cell.placeholderCol = found[1];
        cell.msb = found[2];
    }
    // The table has 297 entries, so msb can reach 296 and is capped to fit the top byte; cell.msb
    // itself keeps the uncapped value. Palette colour 42 with msb 2 gives 42 + 33554432 =
    // 33554474.
    cell.imageId = colourBits(attribute.fg()) +
                   std::uint32_t(std::min<std::int64_t>(cell.msb, 255)) * 16777216u;
    const auto underline = attribute.underlineColor();
    cell.placementId = underline ? colourBits(*underline) : 0;
    return cell;
}

} // namespace pictavo::term
