#pragma once

#include <QRect>
#include <QRegion>
#include <vector>

namespace pictavo {

// The bands of rows one repaint of `region` (widget points) is split into, to be drawn on as
// many threads: at most `count`, each across the region's whole width and at least `minRows`
// rows tall, consecutive from its top to its bottom row, each holding about the same share of
// the work. The work is the region's area and, on top of it, the part within the region of
// each of `drawn` (the areas of what the repaint draws over its fills, one rectangle per
// drawing): a band where many annotations lie is drawn longer than one of bare background.
// One band over the region's bounds when it is too small to split; none when it is empty.
std::vector<QRect> paintBands(const QRegion &region, int count, int minRows,
                              const std::vector<QRect> &drawn = {});

} // namespace pictavo
