#pragma once

#include "terminal/view/GlyphSlotFitter.h"
#include "terminal/view/ViewLineInfo.h"
#include "terminal/view/draw/ShaperCache.h"
#include "terminal/view/gpu/GlyphEntryCache.h"
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace pictavo::term {

// Where a row's text sits, in points from the top of the view, and the frame it is drawn into.
struct RowTextPlacement {
    double scale = 1;
    double cellWidth = 0;    // points
    double baseline = 0;     // points from the view's top
    double viewHeightPx = 0; // the drawable's height, for the y-up flip
    QColor nativeForeground; // for runs without their own colour
    // Where a glyph sits in a slot two or more columns wide; absent: at the slot's left edge.
    std::function<GlyphSlotFit(const ShapedRun::Piece &, quint32 glyph, std::int64_t columnWidth)>
        fit;
};

// The text glyphs of a row as atlas quads, placed as the QPainter path places them: each glyph
// at its column's x and its shaped y, snapped to whole device pixels, rasterised through the
// painter's device-pixel-ratio transform. Grayscale glyphs carry the run's colour; colour glyphs
// white. Glyphs of slots two or more columns wide are fitted into the slot; the glyphs of a cell
// of several code points all go into its one slot, as `ClusterGlyphs` places them.
class RowTextGlyphs {
public:
    RowTextGlyphs() = delete;
    // `shapes` holds one entry per run of `segments`, in order; null for runs without text.
    static void append(const std::vector<ViewLineSegment> &segments,
                       const std::vector<std::shared_ptr<const ShapedRun>> &shapes,
                       const RowTextPlacement &placement, const RowQuadGeometry &geometry,
                       GlyphEntryCache &cache, const GlyphAtlas &grayscale, const GlyphAtlas &color,
                       std::vector<TextCell> &grayOut, std::vector<TextCell> &colorOut);
};

} // namespace pictavo::term
