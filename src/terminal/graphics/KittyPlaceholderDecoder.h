#pragma once

#include "terminal/buffer/Attribute.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace pictavo::term {

// Image placeholder cells: U+10EEEE followed by combining diacritics whose positions in
// `diacritics` give the picture row, column and the image id's top byte.
struct KittyPlaceholder {
    static constexpr char32_t placeholder = 0x10EEEE;
    static const std::array<char32_t, 297> diacritics;
    // Scalar to position, built once.
    static const std::unordered_map<char32_t, int> &diacriticIndex();
};

// One decoded placeholder cell: the screen cell, the image and placement it shows, and which
// piece of the picture.
struct KittyPlaceholderCell {
    std::int64_t row = 0;
    std::int64_t col = 0;
    std::uint32_t imageId = 0;
    std::uint32_t placementId = 0;
    std::int64_t placeholderRow = 0;
    std::int64_t placeholderCol = 0;
    std::int64_t msb = 0;
    bool operator==(const KittyPlaceholderCell &) const = default;
};

// Decodes a cell of a row, given the previous decoded cell of that row (cells left out of the
// diacritics continue it when the colours match and the cell is adjacent).
struct KittyPlaceholderDecoder {
    static std::optional<KittyPlaceholderCell>
    decode(std::u32string_view character, const Attribute &attribute, std::int64_t row,
           std::int64_t col, const std::optional<KittyPlaceholderCell> &previous,
           const std::optional<Attribute> &previousAttribute);
};

} // namespace pictavo::term
