#pragma once

#include <QImage>
#include <QSizeF>

namespace pictavo {

// The base picture of a canvas document: the capture's pixels, the size in points they stand
// for (a 2x capture has twice as many pixels as points) and whether it is a blank canvas made
// without any capture.
struct CapturedImage {
    QImage image;
    QSizeF pointSize;
    bool isBlankCanvas = false;

    // Pixels per point across, as the capture's own export density (at least 1, whole).
    int pixelDensity() const;
};

} // namespace pictavo
