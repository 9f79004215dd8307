/*
 * Turns a slider's control name and raw value into a setter call. `run` finds the row through
 * `entryForControl`, passes the value through the row's `convert`, hands the result to its `apply`
 * and returns the follow-up for the caller to act on. The rows live in one static table, and the
 * lookup index, built on the first lookup, holds pointers into it. Converters deal with units,
 * limits and rounding, while the `apply` functions route the value to the style, pen or text
 * setters reached through `Targets`. Sliders that share a row get the same conversion.
 */
#include "canvas/setters/StyleEntries.h"

#include "canvas/interaction/text/TextModel.h"
#include "canvas/setters/EffectSetters.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/LineSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/ShapeSetters.h"
#include "canvas/setters/StrokeSetters.h"
#include "canvas/setters/TransformSetters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace pictavo::StyleEntries {

namespace {

using T = Targets;

// Sets no limit, so an out-of-range slider value reaches the setter unchanged.
double asIs(double v) {
    return v;
}
// Rescales without limiting: 40 becomes 0.4, and 150 becomes 1.5.
double percent(double v) {
    return v / 100;
}
// Uses the scale of `percent` but holds the result within 0...1: 150 becomes 1 and -20 becomes 0.
double percentClamped(double v) {
    return std::clamp(v / 100, 0.0, 1.0);
}
// Maps -100...100 to -1...1 and holds anything beyond at the ends: 25 becomes 0.25, 140 becomes 1.
double brightness(double v) {
    return std::clamp(v * 0.01, -1.0, 1.0);
}
// `setStrokeBlur` applies the same floor itself, so a caller that bypasses the table gets it too.
double nonNegative(double v) {
    return std::max(v, 0.0);
}
// The rotation, yaw, pitch and text curvature rows use this, so their setters receive radians: 180
// becomes about 3.1416.
double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}
// Integer settings drop the fraction toward zero.
double truncated(double v) {
    // 2.9 gives 2 and -2.9 gives -2. The result stays a double because the converters share one
    // signature; `whole` makes the integer later.
    return std::trunc(v);
}
// The anchor count rounds half away from zero.
double roundedCount(double v) {
    // 2.5 gives 3 here, where the cast in `whole` alone would give 2.
    return std::round(v);
}
// The upper end is 300, not 100, so this is no percentage: 150 passes unchanged and 350 becomes
// 300.
double sensitivity(double v) {
    return std::clamp(v, 0.0, 300.0);
}
double minRegion(double v) {
    return std::clamp(v, 0.0, 500.0);
}
// The lower bound is above zero, so a slider at 0 still gives a width of 0.25.
double iconStroke(double v) {
    return std::clamp(v, 0.25, 6.0);
}

// Needs a finite value within the range of `std::int64_t`, since casting any other double is
// undefined behaviour. The rows call it on values already truncated or rounded, so the cast loses
// no fraction.
std::int64_t whole(double v) {
    return static_cast<std::int64_t>(v);
}

} // namespace

// The table is built on the first call and then stays put as a const static, so references and row
// pointers taken from it remain valid for later callers. The namespaces are opened inside the
// function to let the rows name setters without a prefix; names that need telling apart, such as
// the outline slots, stay qualified.
const std::vector<Entry> &table() {
    using namespace StrokeSetters;
    using namespace FillSetters;
    using namespace OutlineSetters;
    using namespace LineSetters;
    using namespace ShapeSetters;
    using namespace EffectSetters;
    using namespace TransformSetters;
    using F = FollowUp;
    // A row gives the setter's name, its controls, the converter, the call and, where needed, a
    // follow-up; leaving out the last means `FollowUp::none`. The lambdas must stay free of
    // captures, because only such lambdas convert to the plain function pointer in `apply`. A new
    // slider for an existing setter needs only its name added to the controls.
    static const std::vector<Entry> entries{
        {"setStrokeWidth",
         {"strokeLS", "widthStartLS"},
         asIs,
         [](T &t, double v) { PenSetters::setStrokeWidth(t.styles, t.pen, v); }},
        {"setWidthEnd", {"widthEndLS"}, asIs, [](T &t, double v) { setWidthEnd(t.styles, v); }},
        {"setDashGap", {"dashGapLS"}, asIs, [](T &t, double v) { setDashGap(t.styles, v); }},
        {"setHeadStartSize",
         {"headStartSizeLS"},
         asIs,
         [](T &t, double v) { setHeadStartSize(t.styles, v); }},
        {"setHeadEndSize",
         {"headEndSizeLS"},
         asIs,
         [](T &t, double v) { setHeadEndSize(t.styles, v); }},
        {"setWaveAmplitude",
         {"waveLS"},
         asIs,
         [](T &t, double v) { setWaveAmplitude(t.styles, v); }},
        {"setSmoothing",
         {"smoothLS"},
         percentClamped,
         [](T &t, double v) { setSmoothing(t.styles, v); }},
        {"setGradientAngle",
         {"fillGradAngleLS", "lineGradAngleLS"},
         asIs,
         [](T &t, double v) { setGradientAngle(t.styles, v); }},
        {"setStrokeBrightness",
         {"strokeBrightnessLS"},
         brightness,
         [](T &t, double v) { setStrokeBrightness(t.styles, v); }},
        {"setStrokeBlur",
         {"strokeBlurLS"},
         nonNegative,
         [](T &t, double v) { setStrokeBlur(t.styles, v); }},
        {"setStrokeOpacity",
         {"strokeOpacityLS"},
         percent,
         [](T &t, double v) { setStrokeOpacity(t.styles, v); }},
        {"setColorOpacity",
         {"colorOpacityLS"},
         percent,
         [](T &t, double v) { setColorOpacity(t.styles, v); }},
        {"setControlPointCount",
         {"controlPtsLS"},
         roundedCount,
         [](T &t, double v) { PenSetters::setControlPointCount(t.styles, whole(v)); },
         F::inspector},
        {"setFillOpacity",
         {"fillOpacityLS"},
         percent,
         [](T &t, double v) { setFillOpacity(t.styles, v); }},
        {"setFillBlur",
         {"fillBlurLS"},
         nonNegative,
         [](T &t, double v) { setFillBlur(t.styles, v); }},
        {"setFillBrightness",
         {"fillBrightnessLS"},
         brightness,
         [](T &t, double v) { setFillBrightness(t.styles, v); }},
        {"setPatternScale",
         {"patternScaleLS"},
         asIs,
         [](T &t, double v) { setPatternScale(t.styles, v); }},
        {"setPatternAngle",
         {"patternAngleLS"},
         asIs,
         [](T &t, double v) { setPatternAngle(t.styles, v); }},
        {"setGrainAmount",
         {"grainLS"},
         percent,
         [](T &t, double v) { setGrainAmount(t.styles, v); }},
        {"setOutlineWidth",
         {"outlineLS"},
         asIs,
         [](T &t, double v) { setOutlineWidth(t.styles, OutlineSetters::Slot::first, v); },
         F::objectRows},
        {"setOutlineAngle",
         {"outlineGradAngleLS"},
         asIs,
         [](T &t, double v) { setOutlineAngle(t.styles, OutlineSetters::Slot::first, v); }},
        {"setOutlineBlur",
         {"outlineBlurLS"},
         nonNegative,
         [](T &t, double v) { setOutlineBlur(t.styles, OutlineSetters::Slot::first, v); }},
        {"setOutlineOpacity",
         {"outlineOpacityLS"},
         percentClamped,
         [](T &t, double v) { setOutlineOpacity(t.styles, OutlineSetters::Slot::first, v); }},
        {"setOutlineBrightness",
         {"outlineBrightnessLS"},
         brightness,
         [](T &t, double v) { setOutlineBrightness(t.styles, OutlineSetters::Slot::first, v); }},
        {"setOutline2Width",
         {"outline2LS"},
         asIs,
         [](T &t, double v) { setOutlineWidth(t.styles, OutlineSetters::Slot::second, v); },
         F::objectRows},
        {"setOutline2Angle",
         {"outline2GradAngleLS"},
         asIs,
         [](T &t, double v) { setOutlineAngle(t.styles, OutlineSetters::Slot::second, v); }},
        {"setOutline2Blur",
         {"outline2BlurLS"},
         nonNegative,
         [](T &t, double v) { setOutlineBlur(t.styles, OutlineSetters::Slot::second, v); }},
        {"setOutline2Opacity",
         {"outline2OpacityLS"},
         percentClamped,
         [](T &t, double v) { setOutlineOpacity(t.styles, OutlineSetters::Slot::second, v); }},
        {"setOutline2Brightness",
         {"outline2BrightnessLS"},
         brightness,
         [](T &t, double v) { setOutlineBrightness(t.styles, OutlineSetters::Slot::second, v); }},
        {"setTextSize",
         {"fontSizeLS"},
         asIs,
         [](T &t, double v) { PenSetters::setTextSize(t.styles, t.pen, v); }},
        {"setLineSpacingMul",
         {"lineSpacingLS"},
         asIs,
         [](T &t, double v) { t.text.setLineSpacingMul(v); }},
        {"setLetterSpacing",
         {"letterSpacingLS"},
         asIs,
         [](T &t, double v) { t.text.setLetterSpacing(v); }},
        {"setTextPathCurvature",
         {"pathCurvatureLS"},
         radians,
         [](T &t, double v) { t.text.setTextPathCurvature(v); }},
        {"setTextPathPointCount",
         {"pathPointsLS"},
         truncated,
         [](T &t, double v) { t.text.setTextPathPointCount(int(whole(v))); }},
        {"setTextBoxPad", {"boxPadLS"}, asIs, [](T &t, double v) { t.text.setTextBoxPad(v); }},
        {"setSmartInvertSensitivity",
         {"smartInvertSensLS"},
         sensitivity,
         [](T &t, double v) { setSmartInvertSensitivity(t.styles, v); }},
        {"setSmartInvertMinRegion",
         {"smartInvertMinSizeLS"},
         minRegion,
         [](T &t, double v) { setSmartInvertMinRegion(t.styles, v); }},
        {"setHalftoneDotSize",
         {"halftoneDotSizeLS", "htDotLS"},
         asIs,
         [](T &t, double v) { setHalftoneDotSize(t.styles, v); }},
        {"setHalftoneAngle",
         {"halftoneAngleLS", "htAngleLS"},
         asIs,
         [](T &t, double v) { setHalftoneAngle(t.styles, v); }},
        {"setHalftoneSharpness",
         {"halftoneSharpLS", "htSharpLS"},
         percent,
         [](T &t, double v) { setHalftoneSharpness(t.styles, v); }},
        {"setHalftoneFadeAngle",
         {"htFadeAngleLS"},
         asIs,
         [](T &t, double v) { setHalftoneFadeAngle(t.styles, v); }},
        {"setMosaicStrength",
         {"mosaicStrengthLS"},
         asIs,
         [](T &t, double v) { setMosaicStrength(t.styles, v); }},
        {"setCounterScale",
         {"counterSizeLS"},
         asIs,
         [](T &t, double v) { setCounterScale(t.styles, v); }},
        {"setCounterStartNumber",
         {"counterStartLS"},
         truncated,
         [](T &t, double v) {
             // The slider's value does not say which counters it is for, so the shown annotation
             // goes along; it may be empty. A slider at 3.7 arrives here as 3.
             PenSetters::setCounterStartNumber(t.styles, t.representative, whole(v));
         }},
        {"setMagnifierMagnification",
         {"magLS"},
         asIs,
         [](T &t, double v) { setMagnifierMagnification(t.styles, v); }},
        {"setIconStrokeWidth",
         {"iconStrokeLS"},
         iconStroke,
         [](T &t, double v) { setIconStrokeWidth(t.styles, v); }},
        {"setStarPoints",
         {"starPointsLS"},
         truncated,
         [](T &t, double v) { setStarPoints(t.styles, whole(v)); }},
        {"setStarInnerRatio",
         {"starSharpLS"},
         percent,
         [](T &t, double v) { setStarInnerRatio(t.styles, v); }},
        {"setPolygonSides",
         {"polygonSidesLS"},
         truncated,
         [](T &t, double v) { setPolygonSides(t.styles, whole(v)); }},
        {"setPointRadius",
         {"pointRadiusLS"},
         asIs,
         [](T &t, double v) { setPointRadius(t.styles, v); }},
        {"setArcStart", {"arcStartLS"}, asIs, [](T &t, double v) { setArcStart(t.styles, v); }},
        {"setArcEnd", {"arcEndLS"}, asIs, [](T &t, double v) { setArcEnd(t.styles, v); }},
        {"setCornerRadius",
         {"objCornerLS", "boxRadiusLS", "spotCornerLS"},
         asIs,
         [](T &t, double v) { setCornerRadius(t.styles, v); }},
        {"setOpacity", {"objOpacityLS"}, percent, [](T &t, double v) { setOpacity(t.styles, v); }},
        {"setSpotlightOpacity",
         {"spotOpacityLS"},
         percent,
         [](T &t, double v) { setSpotlightOpacity(t.styles, v); }},
        {"setShapeRotation",
         {"objRotationLS", "spotRotationLS", "lineRotationLS"},
         radians,
         [](T &t, double v) { setShapeRotation(t.styles, v); }},
        {"setShapeYaw",
         {"objYawLS", "spotYawLS", "lineYawLS"},
         radians,
         [](T &t, double v) { setShapeYaw(t.styles, v); }},
        {"setShapePitch",
         {"objPitchLS", "spotPitchLS", "linePitchLS"},
         radians,
         [](T &t, double v) { setShapePitch(t.styles, v); }},
    };
    return entries;
}

// Returns a pointer into the static table, which the caller must not delete; null means the name
// is not listed.
const Entry *entryForControl(std::string_view control) {
    // Every slider step looks its row up: by key, not by a walk over the rows.
    static const std::unordered_map<std::string_view, const Entry *> byControl = [] {
        std::unordered_map<std::string_view, const Entry *> index;
        // Calling `table()` here makes sure the rows exist before their addresses are stored. If
        // two rows listed the same control, `try_emplace` would keep the earlier one, so control
        // names should be unique across the table.
        for (const Entry &e : table())
            for (std::string_view c : e.controls)
                index.try_emplace(c, &e);
        return index;
    }();
    // Keys compare by their characters, so the caller's string only has to live for the length of
    // this call.
    const auto found = byControl.find(control);
    return found == byControl.end() ? nullptr : found->second;
}

// With `strokeOpacityLS` at 40, the lookup finds the `setStrokeOpacity` row, `percent` gives 0.4,
// the setter receives 0.4 and the result is `FollowUp::none`.
std::optional<FollowUp> run(Targets &targets, std::string_view control, double sliderValue) {
    const Entry *e = entryForControl(control);
    // The finite check comes before conversion because the integer rows end in a cast that is
    // undefined for NaN and infinity.
    if (!e || !std::isfinite(sliderValue))
        return std::nullopt;
    // `apply` expects a converted value; passing the raw slider value would hand `setOpacity` 40
    // instead of 0.4.
    e->apply(targets, e->convert(sliderValue));
    // `FollowUp::none` means the setter was called and nothing more is due, whereas an empty
    // optional means no setter was called.
    return e->followUp;
}

} // namespace pictavo::StyleEntries
