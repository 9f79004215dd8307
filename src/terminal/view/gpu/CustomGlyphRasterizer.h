#pragma once

#include "terminal/view/gpu/GlyphBitmap.h"

#include <optional>

namespace pictavo::term {

// Draws a box-drawing, powerline or block-element character the way the QPainter path draws it
// into one cell, in white on transparent, for the grayscale atlas: the row tints the coverage
// with the cell's foreground. Box and powerline shapes are never antialiased (so that lines join
// from cell to cell); block elements follow `antiAlias`.
class CustomGlyphRasterizer {
public:
    // Nothing for characters drawn from fonts, for block characters without rectangles and for
    // sizes that cannot hold a pixel.
    static std::optional<GlyphBitmap> rasterize(char32_t codePoint, int cellWidthPx,
                                                int cellHeightPx, double scale, int baseThicknessPx,
                                                bool antiAlias);
};

} // namespace pictavo::term
