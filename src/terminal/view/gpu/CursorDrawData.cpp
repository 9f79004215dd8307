/*
 * Turns the caret's state into pixel quads: one flat shape and, for a block style, the glyphs of
 * the character under it. `build` flips y-down points into y-up pixels, shapes the text through
 * the contents painter, fetches each glyph from the entry cache and clips it to the caret's cell.
 * Glyph quads are kept in two lists by the atlas they sample, since each list's texture
 * coordinates are fractions of its own atlas's side.
 */
#include "terminal/view/gpu/CursorDrawData.h"

#include "terminal/view/draw/TerminalContentsPainter.h"
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

bool block(CursorStyle style) {
    return style == CursorStyle::blinkBlock || style == CursorStyle::steadyBlock;
}

} // namespace

CursorDrawData CursorDrawData::build(const CursorFrame &cursor, double scale, double heightPx,
                                     TerminalContentsPainter &contents, GlyphEntryCache &cache,
                                     const GlyphAtlas &grayscale, const GlyphAtlas &color) {
    CursorDrawData out;
    if (!cursor.visible || !cursor.focused || (isBlinkingStyle(cursor.style) && !cursor.blinkOn) ||
        cursor.bounds.isEmpty())
        return out;
    if (scale <= 0)
        scale = 1;
    const QRectF &b = cursor.bounds;
    const double x0 = scale * b.left(), x1 = scale * b.right();
    // The flip gives the cell's lower edge the smaller y: with a height of 100, scale 2 and a cell
    // from 10 to 20 points, `bottom` is 60 and `top` is 80.
    const double bottom = heightPx - scale * b.bottom(), top = heightPx - scale * b.top();
    // Two points, but at least one pixel: scale 2 gives 4 pixels, scale 0.25 gives 1 instead of
    // 0.5.
    const double thickness = std::max(2 * scale, 1.0);
    PixelRect shape{float(x0), float(bottom), float(x1), float(top)};
    switch (cursor.style) {
    case CursorStyle::blinkBlock:
    case CursorStyle::steadyBlock:
        break;
    case CursorStyle::blinkUnderline:
    case CursorStyle::steadyUnderline:
        // y grows upwards here, so the underline rises from the cell's lower edge.
        shape.y1 = float(bottom + thickness);
        break;
    case CursorStyle::blinkBar:
    case CursorStyle::steadyBar:
        shape.x1 = float(x0 + thickness);
        break;
    }
    out.shape.push_back(colorCell(shape, cursor.caretColor));
    if (!block(cursor.style) || cursor.text.isEmpty())
        return out;

    // The character stays readable on the block: drawn over it, fitted into its slot.
    RowQuadGeometry inCell;
    inCell.clip = PixelRect{float(x0), float(bottom), float(x1), float(top)};
    const double baseline = b.bottom() - contents.baselineRise();
    const auto shaped = contents.shape(cursor.text, cursor.face);
    for (const ShapedRun::Piece &piece : shaped->pieces) {
        for (const quint32 glyph : piece.glyphs) {
            const GlyphSlotFit fit = contents.fitGlyph(piece, glyph, cursor.columnWidth);
            const auto entry =
                cache.fittedGlyph(piece.font, piece.faceKey, glyph, scale, fit.scale);
            // A glyph without an entry or without pixels adds no quad, and the rest of the text is
            // still drawn.
            if (!entry || entry->size.width() <= 0 || entry->size.height() <= 0)
                continue;
            // The pen is rounded after scaling, so that it lands on a whole device pixel and not
            // merely on a whole point.
            const double penX = std::round(scale * (b.left() + fit.dx));
            const double penY = std::round(scale * (baseline - fit.dy));
            const double gx0 = penX + entry->bearing.x();
            const double gy0 = heightPx - penY + entry->bearing.y();
            // Atlas and tint are chosen separately: `atlasKind` picks the texture and the list,
            // while `isColor` picks white over the caret's text colour.
            const bool inColor = entry->atlasKind == GlyphAtlasKind::color;
            const auto side = float((inColor ? color : grayscale).size());
            const AtlasRegion &r = entry->region;
            const TexRect tex{float(r.x) / side, float(r.y) / side, float(r.x + r.width) / side,
                              float(r.y + r.height) / side};
            const auto placed = inCell.clipTextured(PixelRect{float(gx0), float(gy0),
                                                              float(gx0 + entry->size.width()),
                                                              float(gy0 + entry->size.height())},
                                                    tex);
            if (!placed)
                continue;
            (inColor ? out.glyphsColor : out.glyphsGray)
                .push_back(textCell(placed->first, placed->second,
                                    entry->isColor ? QColor(Qt::white) : cursor.textColor));
        }
    }
    return out;
}

} // namespace pictavo::term
