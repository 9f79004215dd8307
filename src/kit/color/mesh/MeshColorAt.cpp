/*
 * Gives a displayable colour for a place on the mesh, whatever the blend yields.
 */
#include "kit/color/mesh/MeshColorAt.h"

#include "document/paint/MeshGradients.h"
#include "kit/color/stores/ColorPalettes.h"

#include <cmath>

namespace pictavo {

Rgb meshColorAt(const MeshSpec &spec, double u, double v) {
    if (spec.points.empty())
        return RgbOps::of(ColorPalettes::systemGray());
    const MeshGradients::Blend c = MeshGradients::blendAt(spec, u, v);
    // One component that is infinite or NaN discards all three, so no partly valid colour comes
    // out.
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b))
        return RgbOps::of(ColorPalettes::systemGray());
    return {RgbOps::clampComponent(c.r), RgbOps::clampComponent(c.g), RgbOps::clampComponent(c.b)};
}

} // namespace pictavo
