#include "terminal/view/draw/ClusterGlyphs.h"

#include <QList>

namespace pictavo::term {

const ShapedRun::Piece *ClusterGlyphs::basePiece(const ShapedRun &shaped) {
    for (const ShapedRun::Piece &piece : shaped.pieces)
        if (!piece.glyphs.empty())
            return &piece;
    return nullptr;
}

void ClusterGlyphs::place(const ShapedRun &shaped, double slotWidth, const GlyphSlotFit &fit,
                          std::vector<ClusterGlyph> &out) {
    out.clear();
    const ShapedRun::Piece *base = basePiece(shaped);
    if (!base)
        return;
    // The base glyph sits where a glyph alone in the slot would, scaled with it into a wide
    // slot. A mark without an advance of its own keeps the shaper's offset from the base.
    // Monospaced fonts often give marks a whole cell's advance with the ink centred in it
    // (meant to be struck over the base): the shaper then sets them in the cells after the
    // base, so they are centred in the base's slot instead.
    const double baseX = base->positions.front().x();
    for (const ShapedRun::Piece &piece : shaped.pieces) {
        const auto advances = piece.font.advancesForGlyphIndexes(
            QList<quint32>(piece.glyphs.begin(), piece.glyphs.end()));
        for (std::size_t i = 0; i < piece.glyphs.size(); ++i) {
            const QPointF shifted = (piece.positions[i] - QPointF(baseX, 0)) * fit.scale;
            double x = fit.dx + shifted.x();
            const double advance =
                i < std::size_t(advances.size()) ? advances[qsizetype(i)].x() : 0;
            const bool isBase = &piece == base && i == 0;
            if (!isBase && advance > 0)
                x = (slotWidth - advance * fit.scale) / 2;
            out.push_back(ClusterGlyph{&piece, piece.glyphs[i], QPointF(x, shifted.y() - fit.dy)});
        }
    }
}

} // namespace pictavo::term
