/*
 * Fills a rectangle from the top down in slices, the last cut to fit: a height of 200 gives 64,
 * 64, 64 and 8.
 */
#include "video/timeline/BandFill.h"

#include <QPainter>
#include <algorithm>

namespace pictavo {

void fillInBands(QPainter &p, const QRectF &r, const QBrush &brush) {
    constexpr double band = 64;
    for (double y = r.top(); y < r.bottom(); y += band)
        p.fillRect(QRectF(r.left(), y, r.width(), std::min(band, r.bottom() - y)), brush);
}

} // namespace pictavo
