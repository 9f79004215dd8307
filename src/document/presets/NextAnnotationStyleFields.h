#pragma once

// The field table of NextAnnotationStyle: every style field in declaration order with the
// annotation field it stands for. The name is the annotation field's with the prefix `style`
// (`styleDashGap` for `dashGap`), except styleMagnifierScope (`magScope`), styleBlurScale
// (`blurPixelScale`), styleBlurGaussian (`blurIsGaussian`), styleTextBox (`filled`, of a text
// annotation) and styleAutoContrast (`autoContrastText`). Both members have the same type.

#include "document/Annotation.h"
#include "document/presets/NextAnnotationStyle.h"

namespace pictavo::next_annotation_style_fields {

// Calls `visit(name, styleMember, annotationMember)` for every style field.
template <class V> void forEach(V &&visit) {
    visit("styleOpacity", &NextAnnotationStyle::styleOpacity, &Annotation::opacity);
    visit("styleFilled", &NextAnnotationStyle::styleFilled, &Annotation::filled);
    visit("styleDashed", &NextAnnotationStyle::styleDashed, &Annotation::dashed);
    visit("styleStrokeEnabled", &NextAnnotationStyle::styleStrokeEnabled,
          &Annotation::strokeEnabled);
    visit("styleShadowStrength", &NextAnnotationStyle::styleShadowStrength,
          &Annotation::shadowStrength);
    visit("styleShadowOpacity", &NextAnnotationStyle::styleShadowOpacity,
          &Annotation::shadowOpacity);
    visit("styleStrokeOpacity", &NextAnnotationStyle::styleStrokeOpacity,
          &Annotation::strokeOpacity);
    visit("styleFillOpacity", &NextAnnotationStyle::styleFillOpacity, &Annotation::fillOpacity);
    visit("styleDashStyle", &NextAnnotationStyle::styleDashStyle, &Annotation::dashStyle);
    visit("styleDashGap", &NextAnnotationStyle::styleDashGap, &Annotation::dashGap);
    visit("styleCornerRadius", &NextAnnotationStyle::styleCornerRadius, &Annotation::cornerRadius);
    visit("styleFillColor", &NextAnnotationStyle::styleFillColor, &Annotation::fillColor);
    visit("stylePointRadius", &NextAnnotationStyle::stylePointRadius, &Annotation::pointRadius);
    visit("styleStarPoints", &NextAnnotationStyle::styleStarPoints, &Annotation::starPoints);
    visit("styleStarInnerRatio", &NextAnnotationStyle::styleStarInnerRatio,
          &Annotation::starInnerRatio);
    visit("styleTriangleDir", &NextAnnotationStyle::styleTriangleDir, &Annotation::triangleDir);
    visit("styleIsSquare", &NextAnnotationStyle::styleIsSquare, &Annotation::isSquare);
    visit("styleCounterShape", &NextAnnotationStyle::styleCounterShape, &Annotation::counterShape);
    visit("styleCounterScale", &NextAnnotationStyle::styleCounterScale, &Annotation::counterScale);
    visit("styleIconStrokeWidth", &NextAnnotationStyle::styleIconStrokeWidth,
          &Annotation::iconStrokeWidth);
    visit("styleMagnification", &NextAnnotationStyle::styleMagnification,
          &Annotation::magnification);
    visit("styleMagnifierScope", &NextAnnotationStyle::styleMagnifierScope, &Annotation::magScope);
    visit("styleCounterGroup", &NextAnnotationStyle::styleCounterGroup, &Annotation::counterGroup);
    visit("styleCounterNumberStyle", &NextAnnotationStyle::styleCounterNumberStyle,
          &Annotation::counterNumberStyle);
    visit("stylePolygonSides", &NextAnnotationStyle::stylePolygonSides, &Annotation::polygonSides);
    visit("styleLineCapRound", &NextAnnotationStyle::styleLineCapRound, &Annotation::lineCapRound);
    visit("styleSmoothing", &NextAnnotationStyle::styleSmoothing, &Annotation::smoothing);
    visit("styleLineJump", &NextAnnotationStyle::styleLineJump, &Annotation::lineJump);
    visit("styleOutlineWidth", &NextAnnotationStyle::styleOutlineWidth, &Annotation::outlineWidth);
    visit("styleOutlineColor", &NextAnnotationStyle::styleOutlineColor, &Annotation::outlineColor);
    visit("styleOutlineKind", &NextAnnotationStyle::styleOutlineKind, &Annotation::outlineKind);
    visit("styleOutlineGradient", &NextAnnotationStyle::styleOutlineGradient,
          &Annotation::outlineGradient);
    visit("styleOutlineGradientStops", &NextAnnotationStyle::styleOutlineGradientStops,
          &Annotation::outlineGradientStops);
    visit("styleOutlineMesh", &NextAnnotationStyle::styleOutlineMesh, &Annotation::outlineMesh);
    visit("styleOutlineMeshSpec", &NextAnnotationStyle::styleOutlineMeshSpec,
          &Annotation::outlineMeshSpec);
    visit("styleOutlineImage", &NextAnnotationStyle::styleOutlineImage, &Annotation::outlineImage);
    visit("styleOutlineBrightness", &NextAnnotationStyle::styleOutlineBrightness,
          &Annotation::outlineBrightness);
    visit("styleOutlineBlur", &NextAnnotationStyle::styleOutlineBlur, &Annotation::outlineBlur);
    visit("styleOutlineOpacity", &NextAnnotationStyle::styleOutlineOpacity,
          &Annotation::outlineOpacity);
    visit("styleOutlineAngle", &NextAnnotationStyle::styleOutlineAngle, &Annotation::outlineAngle);
    visit("styleOutline2Width", &NextAnnotationStyle::styleOutline2Width,
          &Annotation::outline2Width);
    visit("styleOutline2Color", &NextAnnotationStyle::styleOutline2Color,
          &Annotation::outline2Color);
    visit("styleOutline2Kind", &NextAnnotationStyle::styleOutline2Kind, &Annotation::outline2Kind);
    visit("styleOutline2Gradient", &NextAnnotationStyle::styleOutline2Gradient,
          &Annotation::outline2Gradient);
    visit("styleOutline2GradientStops", &NextAnnotationStyle::styleOutline2GradientStops,
          &Annotation::outline2GradientStops);
    visit("styleOutline2Mesh", &NextAnnotationStyle::styleOutline2Mesh, &Annotation::outline2Mesh);
    visit("styleOutline2MeshSpec", &NextAnnotationStyle::styleOutline2MeshSpec,
          &Annotation::outline2MeshSpec);
    visit("styleOutline2Image", &NextAnnotationStyle::styleOutline2Image,
          &Annotation::outline2Image);
    visit("styleOutline2Brightness", &NextAnnotationStyle::styleOutline2Brightness,
          &Annotation::outline2Brightness);
    visit("styleOutline2Blur", &NextAnnotationStyle::styleOutline2Blur, &Annotation::outline2Blur);
    visit("styleOutline2Opacity", &NextAnnotationStyle::styleOutline2Opacity,
          &Annotation::outline2Opacity);
    visit("styleOutline2Angle", &NextAnnotationStyle::styleOutline2Angle,
          &Annotation::outline2Angle);
    visit("styleWaveAmplitude", &NextAnnotationStyle::styleWaveAmplitude,
          &Annotation::waveAmplitude);
    visit("styleFillGradient", &NextAnnotationStyle::styleFillGradient, &Annotation::fillGradient);
    visit("styleStrokeGradient", &NextAnnotationStyle::styleStrokeGradient,
          &Annotation::strokeGradient);
    visit("styleFillGradientStops", &NextAnnotationStyle::styleFillGradientStops,
          &Annotation::fillGradientStops);
    visit("styleStrokeGradientStops", &NextAnnotationStyle::styleStrokeGradientStops,
          &Annotation::strokeGradientStops);
    visit("styleFillKind", &NextAnnotationStyle::styleFillKind, &Annotation::fillKind);
    visit("styleFillMesh", &NextAnnotationStyle::styleFillMesh, &Annotation::fillMesh);
    visit("styleFillMeshSpec", &NextAnnotationStyle::styleFillMeshSpec, &Annotation::fillMeshSpec);
    visit("styleFillImage", &NextAnnotationStyle::styleFillImage, &Annotation::fillImage);
    visit("styleFillBrightness", &NextAnnotationStyle::styleFillBrightness,
          &Annotation::fillBrightness);
    visit("styleFillBlur", &NextAnnotationStyle::styleFillBlur, &Annotation::fillBlur);
    visit("styleStrokeKind", &NextAnnotationStyle::styleStrokeKind, &Annotation::strokeKind);
    visit("styleStrokeMesh", &NextAnnotationStyle::styleStrokeMesh, &Annotation::strokeMesh);
    visit("styleStrokeMeshSpec", &NextAnnotationStyle::styleStrokeMeshSpec,
          &Annotation::strokeMeshSpec);
    visit("styleStrokeImage", &NextAnnotationStyle::styleStrokeImage, &Annotation::strokeImage);
    visit("styleStrokeBrightness", &NextAnnotationStyle::styleStrokeBrightness,
          &Annotation::strokeBrightness);
    visit("styleStrokeBlur", &NextAnnotationStyle::styleStrokeBlur, &Annotation::strokeBlur);
    visit("styleGradientAngle", &NextAnnotationStyle::styleGradientAngle,
          &Annotation::gradientAngle);
    visit("styleBlurScale", &NextAnnotationStyle::styleBlurScale, &Annotation::blurPixelScale);
    visit("styleBlurGaussian", &NextAnnotationStyle::styleBlurGaussian,
          &Annotation::blurIsGaussian);
    visit("styleMosaicStyle", &NextAnnotationStyle::styleMosaicStyle, &Annotation::mosaicStyle);
    visit("styleHalftoneStyle", &NextAnnotationStyle::styleHalftoneStyle,
          &Annotation::halftoneStyle);
    visit("styleHalftoneDotSize", &NextAnnotationStyle::styleHalftoneDotSize,
          &Annotation::halftoneDotSize);
    visit("styleHalftoneAngle", &NextAnnotationStyle::styleHalftoneAngle,
          &Annotation::halftoneAngle);
    visit("styleHalftoneSharpness", &NextAnnotationStyle::styleHalftoneSharpness,
          &Annotation::halftoneSharpness);
    visit("styleHalftoneColorMode", &NextAnnotationStyle::styleHalftoneColorMode,
          &Annotation::halftoneColorMode);
    visit("styleShadowsOn", &NextAnnotationStyle::styleShadowsOn, &Annotation::shadowsOn);
    visit("styleHalftoneOn", &NextAnnotationStyle::styleHalftoneOn, &Annotation::halftoneOn);
    visit("styleHalftoneFade", &NextAnnotationStyle::styleHalftoneFade, &Annotation::halftoneFade);
    visit("styleHalftoneFadeAngle", &NextAnnotationStyle::styleHalftoneFadeAngle,
          &Annotation::halftoneFadeAngle);
    visit("styleHalftoneFadeInvert", &NextAnnotationStyle::styleHalftoneFadeInvert,
          &Annotation::halftoneFadeInvert);
    visit("styleHalftoneFg", &NextAnnotationStyle::styleHalftoneFg, &Annotation::halftoneFg);
    visit("styleHalftoneBg", &NextAnnotationStyle::styleHalftoneBg, &Annotation::halftoneBg);
    visit("styleHeadStart", &NextAnnotationStyle::styleHeadStart, &Annotation::headStart);
    visit("styleHeadEnd", &NextAnnotationStyle::styleHeadEnd, &Annotation::headEnd);
    visit("styleHeadStartSize", &NextAnnotationStyle::styleHeadStartSize,
          &Annotation::headStartSize);
    visit("styleHeadEndSize", &NextAnnotationStyle::styleHeadEndSize, &Annotation::headEndSize);
    visit("styleWidthEnd", &NextAnnotationStyle::styleWidthEnd, &Annotation::widthEnd);
    visit("styleTextStyle", &NextAnnotationStyle::styleTextStyle, &Annotation::textStyle);
    visit("styleFontFamily", &NextAnnotationStyle::styleFontFamily, &Annotation::fontFamily);
    visit("styleFontWeight", &NextAnnotationStyle::styleFontWeight, &Annotation::fontWeight);
    visit("styleIsItalic", &NextAnnotationStyle::styleIsItalic, &Annotation::isItalic);
    visit("styleTextAlign", &NextAnnotationStyle::styleTextAlign, &Annotation::textAlign);
    visit("styleTextVAlign", &NextAnnotationStyle::styleTextVAlign, &Annotation::textVAlign);
    visit("styleLineSpacingMul", &NextAnnotationStyle::styleLineSpacingMul,
          &Annotation::lineSpacingMul);
    visit("styleLetterSpacing", &NextAnnotationStyle::styleLetterSpacing,
          &Annotation::letterSpacing);
    visit("styleVertical", &NextAnnotationStyle::styleVertical, &Annotation::vertical);
    visit("styleTextUnderline", &NextAnnotationStyle::styleTextUnderline,
          &Annotation::textUnderline);
    visit("styleHasTextShadow", &NextAnnotationStyle::styleHasTextShadow,
          &Annotation::hasTextShadow);
    visit("styleTextBox", &NextAnnotationStyle::styleTextBox, &Annotation::filled);
    visit("styleTextBoxStyle", &NextAnnotationStyle::styleTextBoxStyle, &Annotation::textBoxStyle);
    visit("styleCalloutTailWidth", &NextAnnotationStyle::styleCalloutTailWidth,
          &Annotation::calloutTailWidth);
    visit("styleHasTail", &NextAnnotationStyle::styleHasTail, &Annotation::hasTail);
    visit("styleCalloutOval", &NextAnnotationStyle::styleCalloutOval, &Annotation::calloutOval);
    visit("styleShadows", &NextAnnotationStyle::styleShadows, &Annotation::shadows);
    visit("styleKnockout", &NextAnnotationStyle::styleKnockout, &Annotation::knockout);
    visit("styleSmartInvert", &NextAnnotationStyle::styleSmartInvert, &Annotation::smartInvert);
    visit("styleTextUnderlineColor", &NextAnnotationStyle::styleTextUnderlineColor,
          &Annotation::textUnderlineColor);
    visit("styleTextBoxPadX", &NextAnnotationStyle::styleTextBoxPadX, &Annotation::textBoxPadX);
    visit("styleTextBoxPadY", &NextAnnotationStyle::styleTextBoxPadY, &Annotation::textBoxPadY);
    visit("styleCornerStyles", &NextAnnotationStyle::styleCornerStyles, &Annotation::cornerStyles);
    visit("styleCornerRadii", &NextAnnotationStyle::styleCornerRadii, &Annotation::cornerRadii);
    visit("styleFillPattern", &NextAnnotationStyle::styleFillPattern, &Annotation::fillPattern);
    visit("stylePatternScale", &NextAnnotationStyle::stylePatternScale, &Annotation::patternScale);
    visit("stylePatternAngle", &NextAnnotationStyle::stylePatternAngle, &Annotation::patternAngle);
    visit("stylePatternColor2", &NextAnnotationStyle::stylePatternColor2,
          &Annotation::patternColor2);
    visit("styleGrain", &NextAnnotationStyle::styleGrain, &Annotation::grain);
    visit("styleArcStart", &NextAnnotationStyle::styleArcStart, &Annotation::arcStart);
    visit("styleArcEnd", &NextAnnotationStyle::styleArcEnd, &Annotation::arcEnd);
    visit("styleAutoContrast", &NextAnnotationStyle::styleAutoContrast,
          &Annotation::autoContrastText);
}

} // namespace pictavo::next_annotation_style_fields
