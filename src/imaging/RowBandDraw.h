#pragma once

#include <functional>

class QPainter;
class QRectF;

namespace pictavo {

// Qt's raster engine hands a blend of more than about a hundred spans (an image taller than
// that many device rows, or drawn through a clip of several rectangles) to its thread pool and
// waits for it: for the small layers and cached pictures of a canvas paint, waking the pool's
// threads costs more than the blend. `draw` (one drawing call of `p` within `bounds`, in `p`'s
// coordinates) is run once per band of device rows few enough to stay on the calling thread,
// with the clip narrowed to the band. Every pixel is blended once, by the same function from
// the same source, so the pixels equal one call over the whole area. Turned draws and other
// devices than raster images are drawn in one call.
void drawInRowBands(QPainter &p, const QRectF &bounds, const std::function<void()> &draw);

} // namespace pictavo
