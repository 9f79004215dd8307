#include "kit/color/mesh/MeshColorAt.h"

#include "kit/color/stores/ColorPalettes.h"

#include <cmath>

namespace pictavo {

Rgb meshColorAt(const MeshSpec &spec, double u, double v) {
    if (spec.points.empty())
        return RgbOps::of(ColorPalettes::systemGray());
    double sum = 0, r = 0, g = 0, b = 0;
    for (const MeshPoint &p : spec.points) {
        const double du = u - p.x, dv = v - p.y;
        const double w = std::exp(-spec.sharpness * (du * du + dv * dv)) + 0.0001;
        sum += w;
        r += w * p.r;
        g += w * p.g;
        b += w * p.b;
    }
    if (!(sum > 0) || !std::isfinite(sum))
        return RgbOps::of(ColorPalettes::systemGray());
    return {RgbOps::clampComponent(r / sum), RgbOps::clampComponent(g / sum),
            RgbOps::clampComponent(b / sum)};
}

} // namespace pictavo
