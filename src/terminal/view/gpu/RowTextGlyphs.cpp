#include "terminal/view/gpu/RowTextGlyphs.h"

#include "terminal/view/draw/ClusterGlyphs.h"

#include <cmath>

namespace pictavo::term {

void RowTextGlyphs::append(const std::vector<ViewLineSegment> &segments,
                           const std::vector<std::shared_ptr<const ShapedRun>> &shapes,
                           const RowTextPlacement &placement, const RowQuadGeometry &geometry,
                           GlyphEntryCache &cache, const GlyphAtlas &grayscale,
                           const GlyphAtlas &color, std::vector<TextCell> &grayOut,
                           std::vector<TextCell> &colorOut) {
    const double scale = placement.scale;
    // Double-height halves are drawn at twice the size, and double-width lines twice as wide,
    // as the painter's doubled transforms rasterise them, rather than stretched from the
    // single-size bitmap.
    using Mode = BufferLine::RenderLineMode;
    const bool tall = geometry.mode == Mode::doubledTop || geometry.mode == Mode::doubledDown;
    const bool wide = geometry.mode == Mode::doubleWidth;
    const double rasterScale = tall ? 2 * scale : scale;
    const double stretchX = wide ? 2 : 1;
    // One glyph as an atlas quad, its pen at (x, y) in points from the view's top left.
    const auto appendGlyph = [&](const ShapedRun::Piece &piece, quint32 glyph, double x, double y,
                                 double fitScale, const QColor &ink) {
        const auto entry =
            cache.fittedGlyph(piece.font, piece.faceKey, glyph, rasterScale, fitScale, stretchX);
        if (!entry || entry->size.width() <= 0 || entry->size.height() <= 0)
            return;
        // The pen in device pixels, y down from the view's top, as the painter snaps it.
        double penX = std::round(scale * x);
        double penY = std::round(scale * y);
        if (tall) {
            // The pen in the doubled frame: x twice as far, y twice as far from the pivot (given
            // y up, in pixels).
            const double pivotDown = placement.viewHeightPx - geometry.pivotY;
            penX = std::round(2 * scale * x);
            penY = std::round(pivotDown + 2 * (scale * y - pivotDown));
        } else if (wide) {
            // Snapped before the doubling, as the painter snaps under its transform.
            penX = 2 * std::round(scale * x);
        }
        const double x0 = penX + entry->bearing.x();
        const double y0 = placement.viewHeightPx - penY + entry->bearing.y();
        const bool inColor = entry->atlasKind == GlyphAtlasKind::color;
        const GlyphAtlas &atlas = inColor ? color : grayscale;
        const auto side = float(atlas.size());
        const AtlasRegion &r = entry->region;
        const TexRect tex{float(r.x) / side, float(r.y) / side, float(r.x + r.width) / side,
                          float(r.y + r.height) / side};
        const PixelRect rect =
            tall || wide
                ? PixelRect{float(x0), float(y0), float(x0 + entry->size.width()),
                            float(y0 + entry->size.height())}
                : geometry.transform(x0, y0, x0 + entry->size.width(), y0 + entry->size.height());
        const auto placed = geometry.clipTextured(rect, tex);
        if (!placed)
            return;
        (inColor ? colorOut : grayOut)
            .push_back(
                textCell(placed->first, placed->second, entry->isColor ? QColor(Qt::white) : ink));
    };
    std::vector<ClusterGlyph> cluster;
    std::size_t shapeIndex = 0;
    for (const ViewLineSegment &segment : segments) {
        std::int64_t counter = 0;
        for (const TextRun &run : segment.runs) {
            if (shapeIndex >= shapes.size())
                return;
            const auto &shaped = shapes[shapeIndex++];
            if (!shaped)
                continue;
            const QColor ink =
                run.style.foreground.isValid() ? run.style.foreground : placement.nativeForeground;
            const std::int64_t runStart = segment.column + counter * segment.columnWidth;
            counter += segment.slotCount(shaped->glyphCount);
            if (segment.cluster) {
                // Every glyph of the cell in its one slot, at the base glyph's fit.
                const ShapedRun::Piece *base = ClusterGlyphs::basePiece(*shaped);
                if (!base)
                    continue;
                GlyphSlotFit fit{0, 0, 1};
                if (segment.columnWidth >= 2 && placement.fit)
                    fit = placement.fit(*base, base->glyphs.front(), segment.columnWidth);
                ClusterGlyphs::place(*shaped, placement.cellWidth * double(segment.columnWidth),
                                     fit, cluster);
                const double slotLeft = placement.cellWidth * double(runStart);
                for (const ClusterGlyph &g : cluster)
                    appendGlyph(*g.piece, g.glyph, slotLeft + g.offset.x(),
                                placement.baseline + g.offset.y(), fit.scale, ink);
                continue;
            }
            std::size_t index = 0;
            for (const ShapedRun::Piece &piece : shaped->pieces) {
                for (std::size_t i = 0; i < piece.glyphs.size(); ++i, ++index) {
                    GlyphSlotFit fit{0, 0, 1};
                    if (segment.columnWidth >= 2 && placement.fit)
                        fit = placement.fit(piece, piece.glyphs[i], segment.columnWidth);
                    const double column =
                        double(runStart + std::int64_t(index) * segment.columnWidth);
                    appendGlyph(piece, piece.glyphs[i], placement.cellWidth * column + fit.dx,
                                placement.baseline + piece.positions[i].y() - fit.dy, fit.scale,
                                ink);
                }
            }
        }
    }
}

} // namespace pictavo::term
