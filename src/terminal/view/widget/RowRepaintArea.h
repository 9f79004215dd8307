#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <utility>

namespace pictavo::term {

// The part of the view that output changed: the band of the screen rows it wrote, across the
// whole width (the strip right of the last column is painted with its row). A keystroke's echo
// then repaints one row instead of the whole grid. The whole view when the rows are not known.
struct RowRepaintArea {
    // `rows` inclusive screen rows as the terminal reports them (the end may be the row count
    // after a full invalidation); `gridRows` the terminal's height; `viewSize` in points.
    static QRect of(std::optional<std::pair<std::int64_t, std::int64_t>> rows,
                    std::int64_t gridRows, QSizeF cell, QSize viewSize);

    // Columns `first`…`last` (inclusive) of one screen row, widened by `margin` cells on each
    // side for glyphs and strokes that reach into their neighbours; a span that reaches the
    // last column takes the strip right of the grid too. Empty when `first > last`.
    static QRect ofColumns(std::int64_t row, std::int64_t first, std::int64_t last,
                           std::int64_t margin, std::int64_t gridRows, std::int64_t gridCols,
                           QSizeF cell, QSize viewSize);
};

} // namespace pictavo::term
