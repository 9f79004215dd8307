#pragma once

#include "kit/color/stores/Rgb.h"

#include <optional>
#include <vector>

namespace pictavo {

// Which swatches of a colour grid carry the selection ring. A solid selection matches presets by
// their hexadecimal text (so colours that truncate to the same bytes match); a solid colour that
// matches no preset rings the colour wheel.
struct SwatchRings {
    struct Selection {
        std::optional<Rgb> color;
        std::optional<long long> gradientIndex;
        bool customGradientSelected = false;
    };

    bool first = false;
    std::vector<bool> presets;
    bool wheel = false;
    std::vector<bool> gradients;
    bool customGradient = false;

    static SwatchRings compute(const Selection &selection, const std::vector<Rgb> &presetColors,
                               std::size_t gradientCount);
};

} // namespace pictavo
