/*
 * Writes effect values through SelectionStyle::change, giving it one function for the next
 * annotation's style and one for an annotation. Halftone and mosaic edits check the tool on the
 * annotation side, while the style side writes without such a check. Floating-point values go
 * through SelectionStyle::rejects before any setter changes something. HalftoneChange works apart
 * from that path: it writes straight into the annotation or style it is handed, and neither
 * applyTo calls valid, so that is left to the caller.
 */
#include "canvas/setters/EffectSetters.h"

#include "canvas/painters/HalftoneStylize.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/SmartInvert.h"
#include "document/presets/NextAnnotationStyle.h"

#include <algorithm>
#include <cmath>

namespace pictavo::EffectSetters {

namespace {
using Style = NextAnnotationStyle;

bool halftoneTool(const Annotation &a) {
    return HalftoneStylize::usesHalftoneStylize(a.tool);
}
// Blur boxes are added because they take the halftone values too, though not the halftoneOn
// switch.
bool halftoneOrBlur(const Annotation &a) {
    return a.tool == Tool::blur || halftoneTool(a);
}

// T is deduced from both member pointers and the value, so all three must agree on one type: a
// colour passes as std::optional<Color>, and nullopt is stored like any other value, clearing it.
// The functions given to change refer to `value`, so they must run before this returns.
template <class T>
void setHalftone(SelectionStyle &s, T Annotation::*field, T Style::*def, const T &value) {
    s.change([&](Style &d) { d.*def = value; },
             [&](Annotation &a) {
                 if (halftoneOrBlur(a))
                     a.*field = value;
             });
}

void setHalftoneNumber(SelectionStyle &s, double Annotation::*field, double Style::*def,
                       double value) {
    if (!SelectionStyle::rejects({value}))
        setHalftone(s, field, def, value);
}

// The same function edits the default and the annotations, so it may run several times and must
// give the same result each time. No tool is checked.
void mutateSmartInvert(SelectionStyle &s, const std::function<void(SmartInvert &)> &change) {
    s.change([&](Style &d) { change(d.styleSmartInvert); },
             [&](Annotation &a) { change(a.smartInvert); });
}
} // namespace

void setHalftoneOn(SelectionStyle &s, bool on) {
    s.change([&](Style &d) { d.styleHalftoneOn = on; },
             [=](Annotation &a) {
                 if (halftoneTool(a))
                     a.halftoneOn = on;
             });
}
void setHalftoneStyle(SelectionStyle &s, std::int64_t style) {
    setHalftone(s, &Annotation::halftoneStyle, &Style::styleHalftoneStyle, style);
}
void setHalftoneDotSize(SelectionStyle &s, double size) {
    setHalftoneNumber(s, &Annotation::halftoneDotSize, &Style::styleHalftoneDotSize, size);
}
void setHalftoneAngle(SelectionStyle &s, double degrees) {
    setHalftoneNumber(s, &Annotation::halftoneAngle, &Style::styleHalftoneAngle, degrees);
}
void setHalftoneSharpness(SelectionStyle &s, double sharpness) {
    setHalftoneNumber(s, &Annotation::halftoneSharpness, &Style::styleHalftoneSharpness, sharpness);
}
void setHalftoneColorMode(SelectionStyle &s, std::int64_t mode) {
    setHalftone(s, &Annotation::halftoneColorMode, &Style::styleHalftoneColorMode, mode);
}
void setHalftoneFg(SelectionStyle &s, const std::optional<Color> &color) {
    setHalftone(s, &Annotation::halftoneFg, &Style::styleHalftoneFg, color);
}
void setHalftoneBg(SelectionStyle &s, const std::optional<Color> &color) {
    setHalftone(s, &Annotation::halftoneBg, &Style::styleHalftoneBg, color);
}
void setHalftoneFade(SelectionStyle &s, std::int64_t fade) {
    setHalftone(s, &Annotation::halftoneFade, &Style::styleHalftoneFade, fade);
}
void setHalftoneFadeAngle(SelectionStyle &s, double degrees) {
    setHalftoneNumber(s, &Annotation::halftoneFadeAngle, &Style::styleHalftoneFadeAngle, degrees);
}
void setHalftoneFadeInvert(SelectionStyle &s, bool invert) {
    setHalftone(s, &Annotation::halftoneFadeInvert, &Style::styleHalftoneFadeInvert, invert);
}

// Absent numbers pass. One NaN or infinite value fails the change as a whole; integers, colours
// and switches are not looked at.
bool HalftoneChange::valid() const {
    for (const auto &v : {dotSize, angle, sharpness, fadeAngle})
        if (v && !std::isfinite(*v))
            return false;
    return true;
}

void HalftoneChange::applyTo(Annotation &a) const {
    // Only what can show a halftone takes it: a spotlight or a counter stays as it is.
    if (!halftoneOrBlur(a))
        return;
    // A blur box skips the switch; for it, `enabled` counts only through mosaicStyle below.
    if (enabled && a.tool != Tool::blur)
        a.halftoneOn = *enabled;
    if (style)
        a.halftoneStyle = *style;
    if (dotSize)
        a.halftoneDotSize = *dotSize;
    if (angle)
        a.halftoneAngle = *angle;
    if (sharpness)
        a.halftoneSharpness = *sharpness;
    if (colorMode)
        a.halftoneColorMode = *colorMode;
    if (fade)
        a.halftoneFade = *fade;
    if (fadeAngle)
        a.halftoneFadeAngle = *fadeAngle;
    if (fadeInvert)
        a.halftoneFadeInvert = *fadeInvert;
    // The flag alone decides: an fg given without hasFg is ignored.
    if (hasFg)
        a.halftoneFg = fg;
    if (hasBg)
        a.halftoneBg = bg;
    // Absent counts as enabled: a change holding only dotSize 8 still sets 4, and only an explicit
    // false sets 0.
    a.mosaicStyle = enabled.value_or(true) ? 4 : 0;
}

void HalftoneChange::applyTo(Style &d) const {
    if (style)
        d.styleHalftoneStyle = *style;
    if (dotSize)
        d.styleHalftoneDotSize = *dotSize;
    if (angle)
        d.styleHalftoneAngle = *angle;
    if (sharpness)
        d.styleHalftoneSharpness = *sharpness;
    if (colorMode)
        d.styleHalftoneColorMode = *colorMode;
    if (hasFg)
        d.styleHalftoneFg = fg;
    if (hasBg)
        d.styleHalftoneBg = bg;
    d.styleMosaicStyle = enabled.value_or(true) ? 4 : 0;
    // Written only when `enabled` is given, so a change of dot size alone selects mosaic 4 for the
    // next annotation without turning its halftone switch on.
    if (enabled)
        d.styleHalftoneOn = *enabled;
}

void setMosaicStyle(SelectionStyle &s, std::int64_t style) {
    s.change([&](Style &d) { d.styleMosaicStyle = style; },
             [=](Annotation &a) {
                 if (a.tool == Tool::blur)
                     a.mosaicStyle = style;
             });
}

void setMosaicStrength(SelectionStyle &s, double strength) {
    if (SelectionStyle::rejects({strength}))
        return;
    // Equal steps of strength multiply the scale by equal factors: 50 gives 6 x sqrt(15), about
    // 23.2. The clamp makes 150 count as 100, so 90.
    setMosaicIntensity(s, 6 * std::pow(15.0, std::clamp(strength, 0.0, 100.0) / 100));
}

void setMosaicIntensity(SelectionStyle &s, double scale) {
    if (SelectionStyle::rejects({scale}))
        return;
    // No range is applied here: setMosaicStrength stays within 6 to 90, but a scale passed
    // directly is stored as given.
    s.change([&](Style &d) { d.styleBlurScale = scale; },
             [=](Annotation &a) {
                 if (a.tool == Tool::blur)
                     a.blurPixelScale = scale;
             });
}

void setSmartInvertMode(SelectionStyle &s, std::int64_t mode) {
    mutateSmartInvert(s, [=](SmartInvert &i) { i.mode = mode; });
}
void setSmartInvertSensitivity(SelectionStyle &s, double sensitivity) {
    if (SelectionStyle::rejects({sensitivity}))
        return;
    // Clamped once, before the edit, so the default and the annotations get the same number: 450
    // becomes 300, and -5 becomes 0.
    const double v = std::clamp(sensitivity, 0.0, 300.0);
    mutateSmartInvert(s, [=](SmartInvert &i) { i.sensitivity = v; });
}
void setSmartInvertMinRegion(SelectionStyle &s, double width) {
    if (SelectionStyle::rejects({width}))
        return;
    const double v = std::clamp(width, 0.0, 500.0);
    mutateSmartInvert(s, [=](SmartInvert &i) { i.minRegionWidth = v; });
}
void setSmartInvertStyle(SelectionStyle &s, std::int64_t style) {
    mutateSmartInvert(s, [=](SmartInvert &i) { i.invertStyle = style; });
}
void setSmartInvertScope(SelectionStyle &s, std::int64_t scope) {
    mutateSmartInvert(s, [=](SmartInvert &i) { i.scope = scope; });
}
void setSmartInvertFixedColor(SelectionStyle &s, const std::optional<Color> &color) {
    mutateSmartInvert(s, [&](SmartInvert &i) { i.fixedColor = color; });
}

// No tool is checked: whichever annotations change hands over take the flag.
void setKnockout(SelectionStyle &s, bool knockout) {
    s.change([&](Style &d) { d.styleKnockout = knockout; },
             [=](Annotation &a) { a.knockout = knockout; });
}

} // namespace pictavo::EffectSetters
