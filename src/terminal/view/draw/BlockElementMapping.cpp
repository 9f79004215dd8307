/*
 * Describes the characters U+2580 to U+259F as rectangles in eighths of a cell, and converts shade
 * levels to and from their opacity. The table is built on first use and not changed afterwards, so
 * the pointers find returns stay valid while the process runs.
 */
#include "terminal/view/draw/BlockElementMapping.h"

namespace pictavo::term {

double rawValue(BlockAlpha alpha) {
    switch (alpha) {
    case BlockAlpha::full:
        return 1.0;
    case BlockAlpha::dark:
        return 0.75;
    case BlockAlpha::medium:
        return 0.5;
    case BlockAlpha::light:
        return 0.25;
    }
    // Reached only by a value outside the enumeration, which counts as opaque.
    return 1.0;
}

// Searches through rawValue, so both directions share one set of numbers. Exact comparison works
// because all four are exact in binary; 0.6 gives none.
std::optional<BlockAlpha> blockAlphaFromRaw(double value) {
    for (BlockAlpha a : {BlockAlpha::full, BlockAlpha::dark, BlockAlpha::medium, BlockAlpha::light})
        if (rawValue(a) == value)
            return a;
    return std::nullopt;
}

const std::unordered_map<char32_t, std::vector<BlockElementRect>> &BlockElementMapping::mapping() {
    static const auto table = [] {
        using R = BlockElementRect;
        // The four quadrants do not overlap, so the shapes built from them below cover no area
        // twice.
        const R upperLeft{0, 4, 0, 4}, upperRight{4, 8, 0, 4}, lowerLeft{0, 4, 4, 8},
            lowerRight{4, 8, 4, 8};
        std::unordered_map<char32_t, std::vector<BlockElementRect>> m;
        // Upper half, then the lower eighths growing upwards, then the left eighths shrinking.
        m[0x2580] = {{0, 8, 0, 4}};
        // i = 3 gives U+2583 with y from 5 to 8, the lower three eighths; i = 8 gives the full
        // block U+2588.
        for (std::uint8_t i = 1; i <= 8; ++i)
            m[0x2580 + i] = {{0, 8, std::uint8_t(8 - i), 8}};
        // i = 1 gives U+2589, seven eighths wide; i = 7 gives U+258F, one eighth wide.
        for (std::uint8_t i = 1; i <= 7; ++i)
            m[0x2588 + i] = {{0, std::uint8_t(8 - i), 0, 8}};
        m[0x2590] = {{4, 8, 0, 8}};
        m[0x2591] = {{0, 8, 0, 8, BlockAlpha::light}};
        m[0x2592] = {{0, 8, 0, 8, BlockAlpha::medium}};
        m[0x2593] = {{0, 8, 0, 8, BlockAlpha::dark}};
        m[0x2594] = {{0, 8, 0, 1}};
        m[0x2595] = {{7, 8, 0, 8}};
        m[0x2596] = {lowerLeft};
        m[0x2597] = {lowerRight};
        m[0x2598] = {upperLeft};
        m[0x2599] = {upperLeft, lowerLeft, lowerRight};
        m[0x259A] = {upperLeft, lowerRight};
        m[0x259B] = {upperLeft, upperRight, lowerLeft};
        m[0x259C] = {upperLeft, upperRight, lowerRight};
        m[0x259D] = {upperRight};
        m[0x259E] = {upperRight, lowerLeft};
        m[0x259F] = {upperRight, lowerLeft, lowerRight};
        return m;
    }();
    return table;
}

const std::vector<BlockElementRect> *BlockElementMapping::find(char32_t codePoint) {
    const auto &m = mapping();
    const auto it = m.find(codePoint);
    return it == m.end() ? nullptr : &it->second;
}

} // namespace pictavo::term
