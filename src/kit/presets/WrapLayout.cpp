/*
 * Fills rows left to right in one pass, tracking the next x, the row's top and its tallest view.
 */
#include "kit/presets/WrapLayout.h"

#include <algorithm>

namespace pictavo {

WrapLayout WrapLayout::compute(const std::vector<QSizeF> &sizes, double width, double hGap,
                               double vGap) {
    WrapLayout out;
    double x = 0, y = 0, rowHeight = 0;
    for (const QSizeF &s : sizes) {
        // At width 100 with gap 5, widths 60 and 40 wrap, since 65 + 40 exceeds 100.
        if (x > 0 && x + s.width() > width) {
            y += rowHeight + vGap;
            x = 0;
            rowHeight = 0;
        }
        out.frames.emplace_back(QPointF(x, y), s);
        rowHeight = std::max(rowHeight, s.height());
        x += s.width() + hGap;
    }
    out.height = sizes.empty() ? 0 : y + rowHeight;
    return out;
}

} // namespace pictavo
