#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pictavo::term {

// How much of the colour a block-element rectangle shows.
enum class BlockAlpha { full, dark, medium, light };

double rawValue(BlockAlpha alpha);
// Exactly 1, 0.75, 0.5 and 0.25; anything else has no block alpha.
std::optional<BlockAlpha> blockAlphaFromRaw(double value);

// One rectangle of a block element, in eighths of the cell: x from the left edge, y from the top
// edge, ends exclusive.
struct BlockElementRect {
    std::uint8_t x0 = 0;
    std::uint8_t x1 = 0;
    std::uint8_t y0 = 0;
    std::uint8_t y1 = 0;
    BlockAlpha alpha = BlockAlpha::full;

    bool operator==(const BlockElementRect &) const = default;
};

// The characters of the Block Elements range as up to three rectangles each.
struct BlockElementMapping {
    static const std::unordered_map<char32_t, std::vector<BlockElementRect>> &mapping();
    // The rectangles of `codePoint`, or null when it is not a block element.
    static const std::vector<BlockElementRect> *find(char32_t codePoint);
};

} // namespace pictavo::term
