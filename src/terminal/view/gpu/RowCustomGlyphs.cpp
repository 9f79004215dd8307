/*
 * Works out a pixel rectangle for each box or block cell, asks the glyph cache for a bitmap of the
 * matching pixel size, and appends a textured quad for it. Both kinds share `appendQuad`, which
 * drops items that have no cache entry or are clipped away entirely. The bitmap size is part of
 * the cache key, so cells whose rounded widths differ use different entries.
 */
#include "terminal/view/gpu/RowCustomGlyphs.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

double roundAway(double v) {
    return std::round(v);
} // std::round rounds halves away from zero

void appendQuad(const CustomGlyphItem &item, const CustomGlyphKey &key, double x0, double x1,
                double bottom, double top, const RowQuadGeometry &geometry, GlyphEntryCache &cache,
                const GlyphAtlas &grayscale, std::vector<TextCell> &out) {
    const auto entry = cache.custom(key);
    if (!entry)
        return;
    // Read after the lookup: placing the glyph may have grown the atlas.
    const auto side = float(grayscale.size());
    // Texture coordinates are fractions of the atlas side, so they depend on its current size.
    const TexRect tex{float(entry->region.x) / side, float(entry->region.y) / side,
                      float(entry->region.x + entry->region.width) / side,
                      float(entry->region.y + entry->region.height) / side};
    const auto placed = geometry.clipTextured(geometry.transform(x0, bottom, x1, top), tex);
    if (placed)
        out.push_back(textCell(placed->first, placed->second, item.foreground));
}

} // namespace

void RowCustomGlyphs::append(const std::vector<CustomGlyphItem> &boxItems,
                             const std::vector<CustomGlyphItem> &blockItems, const RowPixels &row,
                             int baseThicknessPx, bool antiAlias, const RowQuadGeometry &geometry,
                             GlyphEntryCache &cache, const GlyphAtlas &grayscale,
                             std::vector<TextCell> &out) {
    const int integerScale = std::max(1, int(roundAway(row.scale)));
    const double cw = row.cellWidthPx;
    for (const CustomGlyphItem &item : boxItems) {
        // Both edges are rounded, not the width, so neighbours meet without a gap. With 8.4 px
        // cells, column 0 spans 0 to 8 and column 1 spans 8 to 17, giving widths of 8 and 9.
        const double x0 = roundAway(cw * double(item.column));
        const double x1 = roundAway(cw * double(item.column + item.columnWidth));
        const int widthPx = std::max(1, int(x1 - x0));
        const CustomGlyphKey key{item.codePoint,  widthPx,      row.cellHeightPx,
                                 baseThicknessPx, integerScale, false};
        const double bottom = roundAway(row.rowBottomPx);
        // With antialiasing on, the quad takes the unrounded row height while its bitmap keeps the
        // rounded one, so the texture is scaled slightly to fit.
        const double top = bottom + (antiAlias ? row.rawRowHeightPx : double(row.cellHeightPx));
        appendQuad(item, key, x0, x0 + widthPx, bottom, top, geometry, cache, grayscale, out);
    }
    for (const CustomGlyphItem &item : blockItems) {
        const double column = double(item.column), span = double(item.columnWidth);
        const double x0 = antiAlias ? cw * column : roundAway(cw * column);
        // Antialiased blocks round the span alone: at 8.4 px, column 1 uses an 8 px bitmap on a
        // quad from 8.4 to 16.8. Without antialiasing it uses rounded edges like the boxes, 8 to
        // 17, and a 9 px bitmap.
        const int widthPx =
            std::max(1, antiAlias ? int(roundAway(cw * span))
                                  : int(roundAway(cw * (column + span)) - roundAway(cw * column)));
        const double x1 = x0 + (antiAlias ? cw * span : double(widthPx));
        // Thickness is fixed at 0 here, so the keys of block glyphs do not vary with
        // `baseThicknessPx`.
        const CustomGlyphKey key{item.codePoint, widthPx,  row.cellHeightPx, 0,
                                 integerScale,   antiAlias};
        const double bottom = antiAlias ? row.rowBottomPx : roundAway(row.rowBottomPx);
        appendQuad(item, key, x0, x1, bottom, bottom + row.cellHeightPx, geometry, cache, grayscale,
                   out);
    }
}

} // namespace pictavo::term
