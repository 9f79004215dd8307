/*
 * Converts grid rows and columns into view rectangles to repaint, rounded outwards to whole
 * pixels. `of` falls back to the whole view when it cannot narrow the area, while `ofColumns`
 * takes its vertical band from `of` and returns an empty rectangle when there are no columns to
 * repaint.
 */
#include "terminal/view/widget/RowRepaintArea.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

QRect RowRepaintArea::of(std::optional<std::pair<std::int64_t, std::int64_t>> rows,
                         std::int64_t gridRows, QSizeF cell, QSize viewSize) {
    const QRect whole(QPoint(0, 0), viewSize);
    if (!rows || gridRows <= 0 || cell.height() <= 0)
        return whole;
    // Rows outside the grid are cut off; if none remain, the whole view is repainted.
    const std::int64_t first = std::max<std::int64_t>(rows->first, 0);
    const std::int64_t last = std::min(rows->second, gridRows - 1);
    if (first > last)
        return whole;
    // Floor here and ceil below keep shared pixels in: with cells 16.5 high, row 1 covers 16 to
    // 33.
    const int top = int(std::floor(double(first) * cell.height()));
    // The last row also owns the strip below the grid.
    const int bottom = last == gridRows - 1
                           ? viewSize.height()
                           : std::min(viewSize.height(),
                                      int(std::ceil(double(last + 1) * cell.height())));
    if (bottom <= top)
        return whole;
    return QRect(0, top, viewSize.width(), bottom - top);
}

QRect RowRepaintArea::ofColumns(std::int64_t row, std::int64_t first, std::int64_t last,
                                std::int64_t margin, std::int64_t gridRows, std::int64_t gridCols,
                                QSizeF cell, QSize viewSize) {
    if (first > last || cell.width() <= 0)
        return {};
    const QRect band = of(std::pair(row, row), gridRows, cell, viewSize);
    const std::int64_t from = std::max<std::int64_t>(first - margin, 0);
    // The margin widens the span on both sides: column 3 with margin 1 and cells 10 wide gives 20
    // to 50.
    const std::int64_t to = last + margin;
    const int left = int(std::floor(double(from) * cell.width()));
    // Reaching the last column takes in the strip right of the grid as well.
    const int right = to >= gridCols - 1
                          ? viewSize.width()
                          : std::min(viewSize.width(), int(std::ceil(double(to + 1) * cell.width())));
    if (right <= left)
        return {};
    return QRect(left, band.top(), right - left, band.height());
}

} // namespace pictavo::term
