#include "canvas/state/CapturedImage.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

int CapturedImage::pixelDensity() const {
    const double points = std::max(pointSize.width(), 1.0);
    const double ratio = double(image.width()) / points;
    if (!std::isfinite(ratio))
        return 1;
    // std::round rounds half away from zero: 1.5 pixels per point export at 2.
    return int(std::clamp(std::round(ratio), 1.0, 64.0));
}

} // namespace pictavo
