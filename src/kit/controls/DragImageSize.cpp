/*
 * Scales a size to fit 240 by 240: 480 x 120 becomes 240 x 60, while 100 x 50 stays.
 */
#include "kit/controls/DragImageSize.h"

#include <algorithm>

namespace pictavo {

QSizeF dragImageSize(QSizeF s) {
    const double w = s.width(), h = s.height();
    if (w > 0) {
        const double scale = 240 / std::max(w, h);
        if (scale < 1)
            return {std::max(w * scale, 1.0), std::max(h * scale, 1.0)};
    }
    return {std::max(w, 1.0), std::max(h, 1.0)};
}

} // namespace pictavo
