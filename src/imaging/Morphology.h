#pragma once

#include "imaging/EdgeMode.h"

#include <QImage>

namespace pictavo {

// Disc morphology of a premultiplied image: the circular maximum ("dilate": light and opaque
// areas grow) and minimum ("erode": they shrink).
//
// Formula: the disc of radius r holds the offsets (dx, dy) with dx² + dy² ≤ ⌊r²⌋ (the disc of
// ImageMagick's `Disk:r`). maximum: every channel of the premultiplied pixel, alpha included,
// becomes the largest value of that channel over the disc centred on it; minimum: the smallest.
// Either keeps colour ≤ alpha, so the result is valid premultiplied data. Beyond the edge the
// image is clear (EdgeMode::transparent: the minimum eats in from the border) or repeated.
// ⌊r²⌋ = 0 (radius below 1, or not finite) returns the image unchanged; r is at most maxRadius.
//
// Cost: the disc is taken row by row. Each half of it (the rows below and above) is swept
// through the image in the direction in which every input row is needed with ever wider
// horizontal runs, so a run grows one pixel at a time (a maximum of three neighbours) and is
// never recomputed: about 4r per-byte max/min operations per pixel, on rows that stay in the
// cache, with bands of rows on separate threads.
class Morphology {
public:
    static constexpr double maxRadius = 500.0;

    static QImage maximum(const QImage &image, double radius,
                          EdgeMode edge = EdgeMode::transparent);
    static QImage minimum(const QImage &image, double radius,
                          EdgeMode edge = EdgeMode::transparent);
};

} // namespace pictavo
