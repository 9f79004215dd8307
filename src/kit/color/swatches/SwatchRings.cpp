/*
 * Works out which swatches of a colour grid show the selection ring; a gradient index or the
 * custom gradient overrides a solid colour.
 */
#include "kit/color/swatches/SwatchRings.h"

#include "kit/color/stores/ColorText.h"

namespace pictavo {

SwatchRings SwatchRings::compute(const Selection &s, const std::vector<Rgb> &presetColors,
                                 std::size_t gradientCount) {
    SwatchRings r;
    const bool solidSide = !s.gradientIndex && !s.customGradientSelected;
    r.first = solidSide && !s.color;
    // The text stays empty without a solid selection, which keeps both the presets and the wheel
    // unringed.
    const QString selected = solidSide && s.color ? ColorText::hex(*s.color).toLower() : QString();
    bool matched = false;
    for (const Rgb &c : presetColors) {
        const bool on = !selected.isEmpty() && ColorText::hex(c).toLower() == selected;
        matched = matched || on;
        r.presets.push_back(on);
    }
    r.wheel = !selected.isEmpty() && !matched;
    // An index outside the range rings no gradient.
    for (std::size_t i = 0; i < gradientCount; ++i)
        r.gradients.push_back(s.gradientIndex && *s.gradientIndex == static_cast<long long>(i));
    r.customGradient = s.customGradientSelected;
    return r;
}

} // namespace pictavo
