#include "canvas/render/PaintBands.h"

#include <algorithm>
#include <cstdint>

namespace pictavo {

std::vector<QRect> paintBands(const QRegion &region, int count, int minRows,
                              const std::vector<QRect> &drawn) {
    const QRect bounds = region.boundingRect();
    if (bounds.isEmpty())
        return {};
    minRows = std::max(minRows, 1);
    const int rows = bounds.height();
    const int n = std::clamp(std::min(count, rows / minRows), 1, rows);
    if (n == 1)
        return {bounds};
    // The work in each row, summed from the top: first each row's own, kept as the change
    // from the row above (a rectangle adds its width at its top row and takes it away below
    // its bottom row).
    std::vector<std::int64_t> below(std::size_t(rows) + 2, 0);
    const auto add = [&](const QRect &r) {
        below[std::size_t(r.top() - bounds.top()) + 1] += r.width();
        below[std::size_t(r.bottom() - bounds.top()) + 2] -= r.width();
    };
    for (const QRect &r : region)
        add(r);
    // The region's rectangles do not overlap: their parts within `d` are the region's part
    // within it, row for row, without a region made for each.
    for (const QRect &d : drawn)
        if (d.intersects(bounds))
            for (const QRect &r : region)
                if (r.intersects(d))
                    add(r & d);
    for (int pass = 0; pass < 2; ++pass) // the rows' work, then the sums from the top
        for (std::size_t y = 1; y < below.size(); ++y)
            below[y] += below[y - 1];
    below.pop_back();
    const std::int64_t total = below.back();
    std::vector<QRect> bands;
    int top = 0; // rows from bounds.top()
    for (int k = 1; k < n; ++k) {
        // The first row boundary past this band's share, leaving each band to come its rows.
        const std::int64_t share = total * k / n;
        int end = top + minRows;
        while (end < rows && below[std::size_t(end)] < share)
            ++end;
        end = std::min(end, rows - (n - k) * minRows);
        if (end <= top)
            continue;
        bands.emplace_back(bounds.left(), bounds.top() + top, bounds.width(), end - top);
        top = end;
    }
    bands.emplace_back(bounds.left(), bounds.top() + top, bounds.width(), rows - top);
    return bands;
}

} // namespace pictavo
