#pragma once

#include <QRect>
#include <QRegion>
#include <vector>

namespace pictavo {

// The bands of rows one repaint of `region` (widget points) is split into, to be drawn on as
// many threads: at most `count`, each across the region's whole width and at least `minRows`
// rows tall, consecutive from its top to its bottom row, each holding about the same share of
// the region's area. One band over the region's bounds when it is too small to split; none
// when it is empty.
std::vector<QRect> paintBands(const QRegion &region, int count, int minRows);

} // namespace pictavo
