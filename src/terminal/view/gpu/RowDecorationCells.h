#pragma once

#include "terminal/buffer/CharacterStyle.h"
#include "terminal/view/TextRunStyle.h"
#include "terminal/view/draw/RunDecorations.h"
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <cstdint>
#include <vector>

namespace pictavo::term {

// Where a row's decorations are measured from: points from the view's top, as the painter lays
// the row out, and the drawable they land in.
struct RowDecorationPlacement {
    double scale = 1;
    double cellWidth = 0;    // points
    double baseline = 0;     // points from the view's top
    double viewHeightPx = 0; // the drawable's height, for the y-up flip
    QColor nativeForeground; // for runs without their own decoration colour
    DecorationFont normalFont;
};

// Underlines and strikethroughs as flat quads: the same positions, thicknesses and patterns as
// the painter's strokes, cut into rectangles (dots, dashes, and the curly line as steps one
// amplitude wide at the height of the sine at their left edge).
class RowDecorationCells {
public:
    RowDecorationCells() = delete;

    // One span from x0 to x1 (pixels, y up) centred on yCenter. Pattern lengths grow with
    // `patternScale` (pixels per point) and the thickness.
    static void appendSegments(double x0, double x1, double yCenter, double thickness,
                               const QColor &color, UnderlineStyle style, double patternScale,
                               const RowQuadGeometry &geometry, std::vector<ColorCell> &out);

    // The underline spans, then the strikethrough spans, of a run filling `slotCount` slots of
    // `columnWidth` columns each from `startColumn`; each span one cell wide (rounded up).
    static void appendRun(const TextRunStyle &style, std::int64_t startColumn,
                          std::int64_t columnWidth, std::size_t slotCount,
                          const DecorationFont &runFont, const RowDecorationPlacement &placement,
                          const RowQuadGeometry &geometry, std::vector<ColorCell> &out);
};

} // namespace pictavo::term
