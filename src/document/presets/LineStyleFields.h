#pragma once

// The field table of LineStyle: every field in declaration (and JSON writing) order, with its
// JSON key and the annotation field it stands for. Internal to src/document/presets.

#include "document/Annotation.h"
#include "document/presets/LineStyle.h"

namespace pictavo::line_style_fields {

// Calls `visit(key, styleMember, annotationMember)` for every field.
template <class V> void forEach(V &&visit) {
    visit("color", &LineStyle::color, &Annotation::color);
    visit("lineWidth", &LineStyle::lineWidth, &Annotation::lineWidth);
    visit("dashStyle", &LineStyle::dashStyle, &Annotation::dashStyle);
    visit("lineCapRound", &LineStyle::lineCapRound, &Annotation::lineCapRound);
    visit("headStart", &LineStyle::headStart, &Annotation::headStart);
    visit("headEnd", &LineStyle::headEnd, &Annotation::headEnd);
    visit("opacity", &LineStyle::opacity, &Annotation::opacity);
    visit("strokeOpacity", &LineStyle::strokeOpacity, &Annotation::strokeOpacity);
    visit("outlineWidth", &LineStyle::outlineWidth, &Annotation::outlineWidth);
    visit("outlineColor", &LineStyle::outlineColor, &Annotation::outlineColor);
    visit("strokeGradient", &LineStyle::strokeGradient, &Annotation::strokeGradient);
    visit("gradientAngle", &LineStyle::gradientAngle, &Annotation::gradientAngle);
    visit("waveAmplitude", &LineStyle::waveAmplitude, &Annotation::waveAmplitude);
    visit("widthEnd", &LineStyle::widthEnd, &Annotation::widthEnd);
    visit("dashGap", &LineStyle::dashGap, &Annotation::dashGap);
    visit("lineJump", &LineStyle::lineJump, &Annotation::lineJump);
    visit("headStartSize", &LineStyle::headStartSize, &Annotation::headStartSize);
    visit("headEndSize", &LineStyle::headEndSize, &Annotation::headEndSize);
    visit("shadowStrength", &LineStyle::shadowStrength, &Annotation::shadowStrength);
    visit("shadowOpacity", &LineStyle::shadowOpacity, &Annotation::shadowOpacity);
    visit("strokeGradientStops", &LineStyle::strokeGradientStops, &Annotation::strokeGradientStops);
    visit("strokeKind", &LineStyle::strokeKind, &Annotation::strokeKind);
    visit("strokeMesh", &LineStyle::strokeMesh, &Annotation::strokeMesh);
    visit("strokeMeshSpec", &LineStyle::strokeMeshSpec, &Annotation::strokeMeshSpec);
    visit("strokeImage", &LineStyle::strokeImage, &Annotation::strokeImage);
    visit("strokeBrightness", &LineStyle::strokeBrightness, &Annotation::strokeBrightness);
    visit("strokeBlur", &LineStyle::strokeBlur, &Annotation::strokeBlur);
    visit("outlineKind", &LineStyle::outlineKind, &Annotation::outlineKind);
    visit("outlineGradient", &LineStyle::outlineGradient, &Annotation::outlineGradient);
    visit("outlineGradientStops", &LineStyle::outlineGradientStops,
          &Annotation::outlineGradientStops);
    visit("outlineMesh", &LineStyle::outlineMesh, &Annotation::outlineMesh);
    visit("outlineMeshSpec", &LineStyle::outlineMeshSpec, &Annotation::outlineMeshSpec);
    visit("outlineImage", &LineStyle::outlineImage, &Annotation::outlineImage);
    visit("outlineBrightness", &LineStyle::outlineBrightness, &Annotation::outlineBrightness);
    visit("outlineBlur", &LineStyle::outlineBlur, &Annotation::outlineBlur);
    visit("outlineOpacity", &LineStyle::outlineOpacity, &Annotation::outlineOpacity);
    visit("outlineAngle", &LineStyle::outlineAngle, &Annotation::outlineAngle);
    visit("shadows", &LineStyle::shadows, &Annotation::shadows);
    visit("shadowsOn", &LineStyle::shadowsOn, &Annotation::shadowsOn);
    visit("knockout", &LineStyle::knockout, &Annotation::knockout);
    visit("halftoneOn", &LineStyle::halftoneOn, &Annotation::halftoneOn);
    visit("halftoneStyle", &LineStyle::halftoneStyle, &Annotation::halftoneStyle);
    visit("halftoneDotSize", &LineStyle::halftoneDotSize, &Annotation::halftoneDotSize);
    visit("halftoneAngle", &LineStyle::halftoneAngle, &Annotation::halftoneAngle);
    visit("halftoneSharpness", &LineStyle::halftoneSharpness, &Annotation::halftoneSharpness);
    visit("halftoneColorMode", &LineStyle::halftoneColorMode, &Annotation::halftoneColorMode);
    visit("halftoneFg", &LineStyle::halftoneFg, &Annotation::halftoneFg);
    visit("halftoneBg", &LineStyle::halftoneBg, &Annotation::halftoneBg);
    visit("halftoneFade", &LineStyle::halftoneFade, &Annotation::halftoneFade);
    visit("halftoneFadeAngle", &LineStyle::halftoneFadeAngle, &Annotation::halftoneFadeAngle);
    visit("halftoneFadeInvert", &LineStyle::halftoneFadeInvert, &Annotation::halftoneFadeInvert);
}

} // namespace pictavo::line_style_fields
