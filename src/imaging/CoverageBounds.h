#pragma once

#include <QImage>
#include <QRect>

namespace pictavo {

// The smallest rectangle holding every pixel with coverage (alpha in a 32-bit image, the value
// in a one-byte Grayscale8 or Alpha8 plane), looked for `within` the image (the whole image when
// null; the image is clear outside it); empty for a clear image.
QRect coverageBounds(const QImage &image, QRect within = {});

} // namespace pictavo
