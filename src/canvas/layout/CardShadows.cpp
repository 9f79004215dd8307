#include "canvas/layout/CardShadows.h"

#include "document/payload/CanvasFraming.h"

#include <algorithm>
#include <cmath>

namespace pictavo::CardShadows {

using CardPlacement::releaseCanvasSize;

CardRefresh setBgShadowOpacity(CanvasFraming &f, double opacity) {
    if (!std::isfinite(opacity))
        return CardRefresh::none;
    const double o = std::clamp(opacity, 0.0, 1.0);
    f.bgShadowOpacity = o;
    if (!f.bgShadowSpecs.empty())
        f.bgShadowSpecs.front().opacity = 1 - (1 - o) * (1 - o);
    return CardRefresh::redraw;
}

CardRefresh setBgShadowSpecsDirect(CanvasFraming &f, std::vector<ShadowSpec> specs) {
    f.bgShadowSpecs = std::move(specs);
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

CardRefresh setBgShadowsOn(CanvasFraming &f, bool on, bool ensureVisible) {
    f.bgShadowsOn = on;
    if (on && ensureVisible) {
        if (f.bgShadowSpecs.empty())
            f.bgShadowSpecs.push_back(ShadowSpec{});
        else if (std::none_of(f.bgShadowSpecs.begin(), f.bgShadowSpecs.end(),
                              [](const ShadowSpec &s) { return s.opacity > 0.001; }))
            f.bgShadowSpecs.front().opacity = 0.5;
    }
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

} // namespace pictavo::CardShadows
