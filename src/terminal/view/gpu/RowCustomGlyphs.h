#pragma once

#include "terminal/view/ViewLineInfo.h"
#include "terminal/view/gpu/GlyphEntryCache.h"
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <vector>

namespace pictavo::term {

// One row's measures in drawable pixels (y upwards).
struct RowPixels {
    double scale = 1;
    double cellWidthPx = 0;    // not rounded
    double rawRowHeightPx = 0; // not rounded
    int cellHeightPx = 1;      // rounded half away from zero, at least 1
    double rowBottomPx = 0;    // not rounded
};

// The box-drawing and block-element cells of a row as atlas quads, on the same whole pixels the
// QPainter path fills: box glyphs at rounded column edges, never antialiased; block glyphs
// following the view's antialias setting.
class RowCustomGlyphs {
public:
    // Appends the box quads, then the block quads, to `out`. Items that draw nothing or find no
    // atlas room are skipped.
    static void append(const std::vector<CustomGlyphItem> &boxItems,
                       const std::vector<CustomGlyphItem> &blockItems, const RowPixels &row,
                       int baseThicknessPx, bool antiAlias, const RowQuadGeometry &geometry,
                       GlyphEntryCache &cache, const GlyphAtlas &grayscale,
                       std::vector<TextCell> &out);
};

} // namespace pictavo::term
