#pragma once

// The field table of ShapeStyle: every field in declaration (and JSON writing) order, with its
// JSON key and the annotation field it stands for. The coding, capture, apply and the tests walk
// this one table. Internal to src/document/presets.

#include "document/Annotation.h"
#include "document/presets/ShapeStyle.h"

namespace pictavo::shape_style_fields {

// Calls `visit(key, styleMember, annotationMember)` for every field.
template <class V> void forEach(V &&visit) {
    visit("color", &ShapeStyle::color, &Annotation::color);
    visit("fillColor", &ShapeStyle::fillColor, &Annotation::fillColor);
    visit("filled", &ShapeStyle::filled, &Annotation::filled);
    visit("strokeEnabled", &ShapeStyle::strokeEnabled, &Annotation::strokeEnabled);
    visit("lineWidth", &ShapeStyle::lineWidth, &Annotation::lineWidth);
    visit("cornerRadius", &ShapeStyle::cornerRadius, &Annotation::cornerRadius);
    visit("dashStyle", &ShapeStyle::dashStyle, &Annotation::dashStyle);
    visit("shadowStrength", &ShapeStyle::shadowStrength, &Annotation::shadowStrength);
    visit("shadowOpacity", &ShapeStyle::shadowOpacity, &Annotation::shadowOpacity);
    visit("strokeOpacity", &ShapeStyle::strokeOpacity, &Annotation::strokeOpacity);
    visit("fillOpacity", &ShapeStyle::fillOpacity, &Annotation::fillOpacity);
    visit("pointRadius", &ShapeStyle::pointRadius, &Annotation::pointRadius);
    visit("starPoints", &ShapeStyle::starPoints, &Annotation::starPoints);
    visit("starInnerRatio", &ShapeStyle::starInnerRatio, &Annotation::starInnerRatio);
    visit("triangleDir", &ShapeStyle::triangleDir, &Annotation::triangleDir);
    visit("polygonSides", &ShapeStyle::polygonSides, &Annotation::polygonSides);
    visit("lineCapRound", &ShapeStyle::lineCapRound, &Annotation::lineCapRound);
    visit("outlineWidth", &ShapeStyle::outlineWidth, &Annotation::outlineWidth);
    visit("outlineColor", &ShapeStyle::outlineColor, &Annotation::outlineColor);
    visit("fillGradient", &ShapeStyle::fillGradient, &Annotation::fillGradient);
    visit("gradientAngle", &ShapeStyle::gradientAngle, &Annotation::gradientAngle);
    visit("dashGap", &ShapeStyle::dashGap, &Annotation::dashGap);
    visit("fillGradientStops", &ShapeStyle::fillGradientStops, &Annotation::fillGradientStops);
    visit("fillKind", &ShapeStyle::fillKind, &Annotation::fillKind);
    visit("fillMesh", &ShapeStyle::fillMesh, &Annotation::fillMesh);
    visit("fillMeshSpec", &ShapeStyle::fillMeshSpec, &Annotation::fillMeshSpec);
    visit("fillImage", &ShapeStyle::fillImage, &Annotation::fillImage);
    visit("fillBrightness", &ShapeStyle::fillBrightness, &Annotation::fillBrightness);
    visit("fillBlur", &ShapeStyle::fillBlur, &Annotation::fillBlur);
    visit("strokeKind", &ShapeStyle::strokeKind, &Annotation::strokeKind);
    visit("strokeMesh", &ShapeStyle::strokeMesh, &Annotation::strokeMesh);
    visit("strokeMeshSpec", &ShapeStyle::strokeMeshSpec, &Annotation::strokeMeshSpec);
    visit("strokeImage", &ShapeStyle::strokeImage, &Annotation::strokeImage);
    visit("strokeBrightness", &ShapeStyle::strokeBrightness, &Annotation::strokeBrightness);
    visit("strokeBlur", &ShapeStyle::strokeBlur, &Annotation::strokeBlur);
    visit("outlineKind", &ShapeStyle::outlineKind, &Annotation::outlineKind);
    visit("outlineGradient", &ShapeStyle::outlineGradient, &Annotation::outlineGradient);
    visit("outlineGradientStops", &ShapeStyle::outlineGradientStops,
          &Annotation::outlineGradientStops);
    visit("outlineMesh", &ShapeStyle::outlineMesh, &Annotation::outlineMesh);
    visit("outlineMeshSpec", &ShapeStyle::outlineMeshSpec, &Annotation::outlineMeshSpec);
    visit("outlineImage", &ShapeStyle::outlineImage, &Annotation::outlineImage);
    visit("outlineBrightness", &ShapeStyle::outlineBrightness, &Annotation::outlineBrightness);
    visit("outlineBlur", &ShapeStyle::outlineBlur, &Annotation::outlineBlur);
    visit("outlineOpacity", &ShapeStyle::outlineOpacity, &Annotation::outlineOpacity);
    visit("outlineAngle", &ShapeStyle::outlineAngle, &Annotation::outlineAngle);
    visit("shadows", &ShapeStyle::shadows, &Annotation::shadows);
    visit("shadowsOn", &ShapeStyle::shadowsOn, &Annotation::shadowsOn);
    visit("strokeGradient", &ShapeStyle::strokeGradient, &Annotation::strokeGradient);
    visit("strokeGradientStops", &ShapeStyle::strokeGradientStops,
          &Annotation::strokeGradientStops);
    visit("outline2Width", &ShapeStyle::outline2Width, &Annotation::outline2Width);
    visit("outline2Color", &ShapeStyle::outline2Color, &Annotation::outline2Color);
    visit("outline2Kind", &ShapeStyle::outline2Kind, &Annotation::outline2Kind);
    visit("outline2Gradient", &ShapeStyle::outline2Gradient, &Annotation::outline2Gradient);
    visit("outline2GradientStops", &ShapeStyle::outline2GradientStops,
          &Annotation::outline2GradientStops);
    visit("outline2Mesh", &ShapeStyle::outline2Mesh, &Annotation::outline2Mesh);
    visit("outline2MeshSpec", &ShapeStyle::outline2MeshSpec, &Annotation::outline2MeshSpec);
    visit("outline2Image", &ShapeStyle::outline2Image, &Annotation::outline2Image);
    visit("outline2Brightness", &ShapeStyle::outline2Brightness, &Annotation::outline2Brightness);
    visit("outline2Blur", &ShapeStyle::outline2Blur, &Annotation::outline2Blur);
    visit("outline2Opacity", &ShapeStyle::outline2Opacity, &Annotation::outline2Opacity);
    visit("outline2Angle", &ShapeStyle::outline2Angle, &Annotation::outline2Angle);
    visit("opacity", &ShapeStyle::opacity, &Annotation::opacity);
    visit("knockout", &ShapeStyle::knockout, &Annotation::knockout);
    visit("smartInvert", &ShapeStyle::smartInvert, &Annotation::smartInvert);
    visit("halftoneOn", &ShapeStyle::halftoneOn, &Annotation::halftoneOn);
    visit("halftoneStyle", &ShapeStyle::halftoneStyle, &Annotation::halftoneStyle);
    visit("halftoneDotSize", &ShapeStyle::halftoneDotSize, &Annotation::halftoneDotSize);
    visit("halftoneAngle", &ShapeStyle::halftoneAngle, &Annotation::halftoneAngle);
    visit("halftoneSharpness", &ShapeStyle::halftoneSharpness, &Annotation::halftoneSharpness);
    visit("halftoneColorMode", &ShapeStyle::halftoneColorMode, &Annotation::halftoneColorMode);
    visit("halftoneFg", &ShapeStyle::halftoneFg, &Annotation::halftoneFg);
    visit("halftoneBg", &ShapeStyle::halftoneBg, &Annotation::halftoneBg);
    visit("halftoneFade", &ShapeStyle::halftoneFade, &Annotation::halftoneFade);
    visit("halftoneFadeAngle", &ShapeStyle::halftoneFadeAngle, &Annotation::halftoneFadeAngle);
    visit("halftoneFadeInvert", &ShapeStyle::halftoneFadeInvert, &Annotation::halftoneFadeInvert);
    visit("cornerStyles", &ShapeStyle::cornerStyles, &Annotation::cornerStyles);
    visit("cornerRadii", &ShapeStyle::cornerRadii, &Annotation::cornerRadii);
    visit("fillPattern", &ShapeStyle::fillPattern, &Annotation::fillPattern);
    visit("patternScale", &ShapeStyle::patternScale, &Annotation::patternScale);
    visit("patternAngle", &ShapeStyle::patternAngle, &Annotation::patternAngle);
    visit("patternColor2", &ShapeStyle::patternColor2, &Annotation::patternColor2);
    visit("grain", &ShapeStyle::grain, &Annotation::grain);
    visit("arcStart", &ShapeStyle::arcStart, &Annotation::arcStart);
    visit("arcEnd", &ShapeStyle::arcEnd, &Annotation::arcEnd);
}

} // namespace pictavo::shape_style_fields
