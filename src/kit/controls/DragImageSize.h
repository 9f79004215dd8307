#pragma once

#include <QSizeF>

namespace pictavo {

// The size of a file drag's preview: the image scaled down to fit 240 points on its longer side
// (never enlarged), each side at least 1 point.
QSizeF dragImageSize(QSizeF imageSize);

// A press becomes a drag once the pointer is more than this far away (strictly).
inline constexpr double dragStartDistance = 5.0;

} // namespace pictavo
