#pragma once

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace pictavo {

// Rows that wrap at a width, in reading order: the first row at the top, each view placed after
// the previous one with `hGap` between them, a new row (`vGap` below the tallest of the row)
// when the next view would cross the width. A view wider than the width sits alone on its row.
struct WrapLayout {
    std::vector<QRectF> frames;
    double height = 0;

    static WrapLayout compute(const std::vector<QSizeF> &sizes, double width, double hGap = 5,
                              double vGap = 5);
};

} // namespace pictavo
