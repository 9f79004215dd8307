#include "terminal/view/widget/RowRepaintArea.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

QRect RowRepaintArea::of(std::optional<std::pair<std::int64_t, std::int64_t>> rows,
                         std::int64_t gridRows, QSizeF cell, QSize viewSize) {
    const QRect whole(QPoint(0, 0), viewSize);
    if (!rows || gridRows <= 0 || cell.height() <= 0)
        return whole;
    const std::int64_t first = std::max<std::int64_t>(rows->first, 0);
    const std::int64_t last = std::min(rows->second, gridRows - 1);
    if (first > last)
        return whole;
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

} // namespace pictavo::term
