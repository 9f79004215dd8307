#pragma once

#include <QImage>

namespace pictavo {

// 3 × 3 median of a premultiplied image.
//
// Formula: every channel of the premultiplied pixel, alpha included, becomes the median (the
// 5th of 9 sorted values) of that channel over the 3 × 3 block centred on it; the edge pixels
// repeat beyond the border. The channel-wise median keeps colour ≤ alpha. Same size and format.
class MedianFilter {
public:
    static QImage apply(const QImage &image);
};

} // namespace pictavo
