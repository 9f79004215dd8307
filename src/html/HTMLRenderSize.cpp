/*
 * Checks a render's bounds in two steps: check settles width and scale before loading, and fits
 * tests the view once a height is known.
 */
#include "html/HTMLRenderSize.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

std::optional<HTMLRenderSize> HTMLRenderSize::check(double width, double scale, double extraWidth) {
    if (!std::isfinite(width) || !std::isfinite(scale) || width < 1 || width > maxWidthCSS)
        return std::nullopt;
    HTMLRenderSize size{width, std::clamp(scale, minScale, maxScale)};
    // The clamped scale counts: width 4000 at scale 10 becomes 20000 device pixels at scale 5 and
    // is refused.
    if (std::ceil((width + extraWidth) * size.scale) > maxSidePx)
        return std::nullopt;
    return size;
}

double HTMLRenderSize::measuredHeight(const std::optional<nlohmann::json> &value,
                                      double otherwise) {
    if (!value || !value->is_number())
        return otherwise;
    const double v = value->get<double>();
    return std::isfinite(v) ? std::max(1.0, v) : otherwise;
}

bool HTMLRenderSize::fits(double heightCSS, double extraWidth) const {
    const double w = std::ceil((width + extraWidth) * scale);
    const double h = std::ceil(heightCSS * scale);
    // At the full width of 16384 the area bound leaves 4096 pixels of height.
    return std::isfinite(h) && h <= maxSidePx && w * h <= maxAreaPx;
}

} // namespace pictavo
