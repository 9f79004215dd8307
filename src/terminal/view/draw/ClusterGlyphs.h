#pragma once

#include "terminal/view/GlyphSlotFitter.h"
#include "terminal/view/draw/ShaperCache.h"

#include <QPointF>

#include <vector>

namespace pictavo::term {

// One glyph of a cell of several code points, set in that cell.
struct ClusterGlyph {
    const ShapedRun::Piece *piece = nullptr;
    quint32 glyph = 0;
    // Right of the slot's left edge and down from the baseline, in points, before snapping.
    QPointF offset;
};

// Where the glyphs of a cell of several code points (a letter with its marks, or a character with
// a presentation selector) go in their one slot, for every path that draws terminal text.
class ClusterGlyphs {
public:
    ClusterGlyphs() = delete;
    // The first glyph of `shaped`, which the rest are placed against; null when it has none.
    static const ShapedRun::Piece *basePiece(const ShapedRun &shaped);
    // Replaces `out` with the glyphs of `shaped` in a slot `slotWidth` points wide. `fit` is the
    // base glyph's fit into the slot (the default when it is not fitted); every glyph of the cell
    // is drawn at its scale.
    static void place(const ShapedRun &shaped, double slotWidth, const GlyphSlotFit &fit,
                      std::vector<ClusterGlyph> &out);
};

} // namespace pictavo::term
