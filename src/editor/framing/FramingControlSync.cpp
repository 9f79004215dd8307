/*
 * Collects the framing, the layout, the outline being edited and the light values into one set of
 * inputs, has BackgroundSync::decide turn them into a plan, and applies that plan to the
 * inspector's rows.
 */
#include "editor/framing/FramingControlSync.h"

#include "canvas/CanvasView.h"
#include "editor/framing/FramingColor.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/InspectorPlanApply.h"
#include "editor/inspector/decision/BackgroundSync.h"

namespace pictavo {

namespace {

// A stop with fewer than three components yields no colour and is left out of the swatch. With
// exactly three it is opaque: 1, 0, 0 becomes solid red.
std::optional<QColor> stopColor(const GradientStop &s) {
    if (s.rgba.size() < 3)
        return std::nullopt;
    const double a = s.rgba.size() > 3 ? s.rgba[3] : 1.0;
    return QColor::fromRgbF(float(s.rgba[0]), float(s.rgba[1]), float(s.rgba[2]), float(a));
}

} // namespace

int syncFramingControls(FramingInspector &inspector) {
    CanvasView *canvas = inspector.canvas();
    if (!canvas)
        return 0;
    const CanvasFraming &f = canvas->document().framing;
    BackgroundSync::Inputs in;
    // A pointer to the live framing, not a copy, so the inputs must not outlast this call.
    in.framing = &f;
    in.layout = canvas->document().layout();
    in.outlineEditTarget = inspector.outlineEditTarget();
    in.ratioValues = framingRatioValues();
    // The background swatch shows its colour, or its gradient's colours.
    if (f.bgKind == BGKind::solid)
        in.swatchColor = FramingColor::toQColor(f.bgColor);
    else if (f.bgKind == BGKind::linearGradient)
        for (const GradientStop &s : f.bgLinearStops)
            if (auto c = stopColor(s))
                in.swatchGradient.push_back(*c);
    const bool second = in.outlineEditTarget == 2;
    if (const auto &inset = second ? f.bgInset2Color : f.bgInsetColor)
        in.insetColor = FramingColor::toQColor(*inset);
    in.lightBrightness = canvas->lightBrightness;
    in.glossiness = canvas->glossiness;
    return InspectorPlanApply::apply(BackgroundSync::decide(in), inspector.rows());
}

} // namespace pictavo
