#pragma once

#include <QImage>
#include <QRegion>

namespace pictavo {

// Copies the device pixels under `region` (widget points, `dpr` a whole number of device pixels
// per point) from one picture of the widget to another of the same format, 32 bits a pixel.
void copyDevicePixels(const QImage &from, QImage &to, const QRegion &region, int dpr);

} // namespace pictavo
