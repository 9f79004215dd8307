#pragma once

#include "terminal/view/ViewLineInfo.h"
#include "terminal/view/draw/ShaperCache.h"
#include "terminal/view/gpu/RowCustomGlyphs.h"
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <memory>
#include <vector>

namespace pictavo::term {

// The cell backgrounds of a row as flat quads, one per run: a run covers one slot of its
// segment's column width per glyph, in glyph order; a selected run takes the selection colour.
// A run that reaches the last column runs on to the view's right edge in the view's background,
// its own colour when it is that background.
class RowBackgroundCells {
public:
    RowBackgroundCells() = delete;
    // `shapes` holds one entry per run of `segments`, in order; null for runs without text.
    static void append(const std::vector<ViewLineSegment> &segments,
                       const std::vector<std::shared_ptr<const ShapedRun>> &shapes,
                       const RowPixels &row, std::int64_t cols, double viewWidthPx,
                       const QColor &nativeBackground, const RowQuadGeometry &geometry,
                       std::vector<ColorCell> &out);
};

} // namespace pictavo::term
