/*
 * Walks the segments and their runs in step with the flat list of shapes, turning glyph counts
 * into column ranges and those into clipped, coloured quads. Horizontal positions stay unrounded,
 * so adjoining runs share the same edge value.
 */
#include "terminal/view/gpu/RowBackgroundCells.h"

namespace pictavo::term {

void RowBackgroundCells::append(const std::vector<ViewLineSegment> &segments,
                                const std::vector<std::shared_ptr<const ShapedRun>> &shapes,
                                const RowPixels &row, std::int64_t cols, double viewWidthPx,
                                const QColor &nativeBackground, const RowQuadGeometry &geometry,
                                std::vector<ColorCell> &out) {
    const double bottom = row.rowBottomPx, top = row.rowBottomPx + row.rawRowHeightPx;
    const auto quad = [&](double x0, double x1, const QColor &color) {
        if (const auto rect = geometry.clipped(geometry.transform(x0, bottom, x1, top)))
            out.push_back(colorCell(*rect, color));
    };
    std::size_t shapeIndex = 0;
    for (const ViewLineSegment &segment : segments) {
        std::int64_t slotsBefore = 0;
        for (const TextRun &run : segment.runs) {
            if (shapeIndex >= shapes.size())
                return;
            // Advances for null shapes too, which keeps the index level with the runs; a null
            // shape takes up no slots.
            const auto &shaped = shapes[shapeIndex++];
            if (!shaped)
                continue;
            const std::int64_t start = segment.column + slotsBefore * segment.columnWidth;
            const std::int64_t filled = segment.slotCount(shaped->glyphCount);
            const std::int64_t end = start + filled * segment.columnWidth;
            // Counted before the colour check, so a run without a background still shifts the runs
            // after it.
            slotsBefore += filled;
            const QColor color = run.style.selectionBackground.value_or(run.style.background);
            if (!color.isValid() || end <= start)
                continue;
            // For 80 columns of 9.5 px in a 766 px view, a run ending at column 80 stops at 760.
            // In the native background it is stretched to 766; in another colour, a separate
            // native quad covers 760 to 766.
            double x1 = row.cellWidthPx * double(end);
            if (end >= cols) {
                if (color == nativeBackground)
                    x1 = viewWidthPx;
                else if (x1 < viewWidthPx)
                    quad(x1, viewWidthPx, nativeBackground);
            }
            quad(row.cellWidthPx * double(start), x1, color);
        }
    }
}

} // namespace pictavo::term
