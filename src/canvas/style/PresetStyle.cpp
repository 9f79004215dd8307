#include "canvas/style/PresetStyle.h"

#include "document/Annotation.h"

namespace pictavo::PresetStyle {

void copyPresetStyle(const Annotation &s, Annotation &t) {
    // Basic
    t.color = s.color;
    t.lineWidth = s.lineWidth;
    t.opacity = s.opacity;
    t.smoothing = s.smoothing;
    // Text
    t.fontFamily = s.fontFamily;
    t.fontWeight = s.fontWeight;
    t.isItalic = s.isItalic;
    t.textAlign = s.textAlign;
    t.textVAlign = s.textVAlign;
    t.lineSpacingMul = s.lineSpacingMul;
    t.letterSpacing = s.letterSpacing;
    t.textUnderline = s.textUnderline;
    t.textUnderlineColor = s.textUnderlineColor;
    t.vertical = s.vertical;
    t.hasTextShadow = s.hasTextShadow;
    t.textBoxStyle = s.textBoxStyle;
    t.textBoxPadX = s.textBoxPadX;
    t.textBoxPadY = s.textBoxPadY;
    // Fill
    t.filled = s.filled;
    t.fillColor = s.fillColor;
    t.fillKind = s.fillKind;
    t.fillGradient = s.fillGradient;
    t.fillGradientStops = s.fillGradientStops;
    t.fillMesh = s.fillMesh;
    t.fillMeshSpec = s.fillMeshSpec;
    t.fillImage = s.fillImage;
    t.fillBrightness = s.fillBrightness;
    t.fillBlur = s.fillBlur;
    t.fillOpacity = s.fillOpacity;
    // Stroke
    t.strokeEnabled = s.strokeEnabled;
    t.strokeKind = s.strokeKind;
    t.strokeGradient = s.strokeGradient;
    t.strokeGradientStops = s.strokeGradientStops;
    t.strokeMesh = s.strokeMesh;
    t.strokeMeshSpec = s.strokeMeshSpec;
    t.strokeImage = s.strokeImage;
    t.strokeBrightness = s.strokeBrightness;
    t.strokeBlur = s.strokeBlur;
    t.strokeOpacity = s.strokeOpacity;
    t.gradientAngle = s.gradientAngle;
    // Outline
    t.outlineWidth = s.outlineWidth;
    t.outlineColor = s.outlineColor;
    t.outlineKind = s.outlineKind;
    t.outlineGradient = s.outlineGradient;
    t.outlineGradientStops = s.outlineGradientStops;
    t.outlineMesh = s.outlineMesh;
    t.outlineMeshSpec = s.outlineMeshSpec;
    t.outlineImage = s.outlineImage;
    t.outlineBrightness = s.outlineBrightness;
    t.outlineBlur = s.outlineBlur;
    t.outlineOpacity = s.outlineOpacity;
    t.outlineAngle = s.outlineAngle;
    // Second outline
    t.outline2Width = s.outline2Width;
    t.outline2Color = s.outline2Color;
    t.outline2Kind = s.outline2Kind;
    t.outline2Gradient = s.outline2Gradient;
    t.outline2GradientStops = s.outline2GradientStops;
    t.outline2Mesh = s.outline2Mesh;
    t.outline2MeshSpec = s.outline2MeshSpec;
    t.outline2Image = s.outline2Image;
    t.outline2Brightness = s.outline2Brightness;
    t.outline2Blur = s.outline2Blur;
    t.outline2Opacity = s.outline2Opacity;
    t.outline2Angle = s.outline2Angle;
    // Stroke shape
    t.cornerRadius = s.cornerRadius;
    t.dashStyle = s.dashStyle;
    t.dashGap = s.dashGap;
    t.lineCapRound = s.lineCapRound;
    t.knockout = s.knockout;
    t.dashed = s.dashStyle == 1;
    // Shadows
    t.shadowStrength = s.shadowStrength;
    t.shadowOpacity = s.shadowOpacity;
    t.shadows = s.shadows;
    t.shadowsOn = s.shadowsOn;
    // Smart invert
    t.smartInvert = s.smartInvert;
    // Halftone
    t.halftoneOn = s.halftoneOn;
    t.halftoneStyle = s.halftoneStyle;
    t.halftoneDotSize = s.halftoneDotSize;
    t.halftoneAngle = s.halftoneAngle;
    t.halftoneSharpness = s.halftoneSharpness;
    t.halftoneColorMode = s.halftoneColorMode;
    t.halftoneFg = s.halftoneFg;
    t.halftoneBg = s.halftoneBg;
    t.halftoneFade = s.halftoneFade;
    t.halftoneFadeAngle = s.halftoneFadeAngle;
    t.halftoneFadeInvert = s.halftoneFadeInvert;
    // Counter
    t.counterNumberStyle = s.counterNumberStyle;
    t.isSquare = s.isSquare;
    t.counterShape = s.counterShape;
    t.counterScale = s.counterScale;
    // Callout
    t.hasTail = s.hasTail;
    t.calloutOval = s.calloutOval;
    t.calloutTailWidth = s.calloutTailWidth;
}

Color contrastBW(const Color &c) {
    const double luminance = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
    return luminance > 0.55 ? Color::rgba(0, 0, 0, 1) : Color::rgba(1, 1, 1, 1);
}

} // namespace pictavo::PresetStyle
