/*
 * Works out the column count, then the rows, the view size and each tile's rectangle, filling the
 * grid row by row.
 */
#include "panels/ShakeHUDViewLayout.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

ShakeHUDViewLayout ShakeHUDViewLayout::make(bool recording, bool row8, double s, bool anyShortcut) {
    ShakeHUDViewLayout l;
    l.shortcutRow = !recording && anyShortcut;
    const double W = 84 * s, H = (l.shortcutRow ? 76 : 64) * s, gap = 4 * s, margin = 14 * s;
    const int n = recording ? 1 : 8;
    if (row8 && !recording) {
        l.columns = 8;
    } else {
        // For 8 tiles the root of 12.8 rounds up to 4 columns, giving 2 rows. For the stop tile
        // the root of 1.6 rounds up to 2, so at scale 1 the view is 28 + 168 + 4 = 200 wide.
        const int g = static_cast<int>(std::ceil(std::sqrt(1.6 * n)));
        l.columns = n > 3 ? std::min(std::max(g, 4), 10) : std::min(std::max(g, n), 10);
    }
    l.rows = (n + l.columns - 1) / l.columns;
    l.size = QSizeF(2 * margin + l.columns * W + (l.columns - 1) * gap,
                    2 * margin + l.rows * H + (l.rows - 1) * gap);
    if (recording) {
        // The stop tile keeps the short height and sits on the bottom margin.
        l.tiles.push_back(QRectF(margin, l.size.height() - margin - 64 * s, W, 64 * s));
        return l;
    }
    for (int i = 0; i < n; ++i) {
        const int column = i % l.columns, row = i / l.columns;
        l.tiles.push_back(QRectF(margin + (W + gap) * column, margin + (H + gap) * row, W, H));
    }
    return l;
}

} // namespace pictavo
