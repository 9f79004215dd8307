#pragma once

#include "document/Color.h"
#include "document/GradientStop.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"
#include "document/SmartInvert.h"
#include "document/TextStyle.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pictavo {

class Defaults;

// The style the next annotation is drawn with: what a style change writes while nothing is
// selected, and what the canvas builds a new annotation from. Each field has the type and meaning
// of the annotation field it stands for (the prefix `style` dropped, with five exceptions listed
// in NextAnnotationStyleFields.h). A default-constructed value is a fresh canvas's style when the
// user has never chosen a line head; `initial` adds the heads the user chose last time.
struct NextAnnotationStyle {
    // The user-defaults keys of the last chosen line heads (LineEnd codes 0...4); the only style
    // that outlives a canvas.
    static constexpr std::string_view headStartKey = "style.headStart";
    static constexpr std::string_view headEndKey = "style.headEnd";

    double styleOpacity = 1;
    bool styleFilled = false;
    bool styleDashed = false;
    bool styleStrokeEnabled = true;
    double styleShadowStrength = 0;
    double styleShadowOpacity = 0.5;
    double styleStrokeOpacity = 1;
    double styleFillOpacity = 1;
    std::int64_t styleDashStyle = 0;
    double styleDashGap = 1;
    double styleCornerRadius = 8; // not the record default 3
    std::optional<Color> styleFillColor;
    double stylePointRadius = 0;
    std::int64_t styleStarPoints = 5;
    double styleStarInnerRatio = 0.42;
    std::int64_t styleTriangleDir = 0;
    bool styleIsSquare = false;
    std::int64_t styleCounterShape = 0;
    double styleCounterScale = 1;
    double styleIconStrokeWidth = 0;
    double styleMagnification = 2;
    bool styleMagnifierScope = false;
    std::int64_t styleCounterGroup = 0;
    std::int64_t styleCounterNumberStyle = 0;
    std::int64_t stylePolygonSides = 6;
    bool styleLineCapRound = false;
    double styleSmoothing = 0.5;
    bool styleLineJump = true; // off in the record
    double styleOutlineWidth = 0;
    std::optional<Color> styleOutlineColor;
    std::int64_t styleOutlineKind = 0;
    std::int64_t styleOutlineGradient = -1;
    std::vector<GradientStop> styleOutlineGradientStops;
    std::int64_t styleOutlineMesh = 0;
    std::optional<MeshSpec> styleOutlineMeshSpec;
    std::int64_t styleOutlineImage = 0;
    double styleOutlineBrightness = 0;
    double styleOutlineBlur = 0;
    double styleOutlineOpacity = 1;
    double styleOutlineAngle = 0;
    double styleOutline2Width = 0;
    std::optional<Color> styleOutline2Color;
    std::int64_t styleOutline2Kind = 0;
    std::int64_t styleOutline2Gradient = -1;
    std::vector<GradientStop> styleOutline2GradientStops;
    std::int64_t styleOutline2Mesh = 0;
    std::optional<MeshSpec> styleOutline2MeshSpec;
    std::int64_t styleOutline2Image = 0;
    double styleOutline2Brightness = 0;
    double styleOutline2Blur = 0;
    double styleOutline2Opacity = 1;
    double styleOutline2Angle = 0;
    double styleWaveAmplitude = 0;
    std::int64_t styleFillGradient = -1;
    std::int64_t styleStrokeGradient = -1;
    std::vector<GradientStop> styleFillGradientStops;
    std::vector<GradientStop> styleStrokeGradientStops;
    std::int64_t styleFillKind = 0;
    std::int64_t styleFillMesh = 0;
    std::optional<MeshSpec> styleFillMeshSpec;
    std::int64_t styleFillImage = 0;
    double styleFillBrightness = 0;
    double styleFillBlur = 0;
    std::int64_t styleStrokeKind = 0;
    std::int64_t styleStrokeMesh = 0;
    std::optional<MeshSpec> styleStrokeMeshSpec;
    std::int64_t styleStrokeImage = 0;
    double styleStrokeBrightness = 0;
    double styleStrokeBlur = 0;
    double styleGradientAngle = 0;
    double styleBlurScale = 35; // 0 in the record
    bool styleBlurGaussian = false;
    std::int64_t styleMosaicStyle = 0;
    std::int64_t styleHalftoneStyle = 0;
    double styleHalftoneDotSize = 8;
    double styleHalftoneAngle = 0;
    double styleHalftoneSharpness = 0.7;
    std::int64_t styleHalftoneColorMode = 0;
    bool styleShadowsOn = true;
    bool styleHalftoneOn = false;
    std::int64_t styleHalftoneFade = 0;
    double styleHalftoneFadeAngle = 90;
    bool styleHalftoneFadeInvert = false;
    std::optional<Color> styleHalftoneFg;
    std::optional<Color> styleHalftoneBg;
    std::int64_t styleHeadStart = 0; // see initial()
    std::int64_t styleHeadEnd = 2;   // see initial(); 0 in the record
    double styleHeadStartSize = 1;
    double styleHeadEndSize = 1;
    double styleWidthEnd = 12; // 0 in the record
    TextStyle styleTextStyle = TextStyle::standard;
    std::optional<QString> styleFontFamily;
    double styleFontWeight = 0.4;
    bool styleIsItalic = false;
    std::int64_t styleTextAlign = 0;
    std::int64_t styleTextVAlign = 1;
    double styleLineSpacingMul = 1;
    double styleLetterSpacing = 0;
    bool styleVertical = false;
    std::int64_t styleTextUnderline = 0;
    bool styleHasTextShadow = false;
    bool styleTextBox = false; // `filled` of a text annotation: its background box
    std::int64_t styleTextBoxStyle = 2;
    double styleCalloutTailWidth = 22;
    bool styleHasTail = true;
    bool styleCalloutOval = false;
    std::vector<ShadowSpec> styleShadows;
    bool styleKnockout = false;
    SmartInvert styleSmartInvert;
    std::optional<Color> styleTextUnderlineColor;
    double styleTextBoxPadX = -1;
    double styleTextBoxPadY = -1;
    std::vector<std::int64_t> styleCornerStyles;
    std::vector<double> styleCornerRadii;
    std::int64_t styleFillPattern = 0;
    double stylePatternScale = 24;
    double stylePatternAngle = 0;
    std::optional<Color> stylePatternColor2;
    double styleGrain = 0;
    double styleArcStart = 0;
    double styleArcEnd = 360;
    bool styleAutoContrast = false;

    // The style of a new canvas: the defaults above with the stored line heads.
    static NextAnnotationStyle initial(const Defaults &defaults);
    static NextAnnotationStyle initial();

    // The stored start head when it is an integer 0...4, else 0 (none).
    static std::int64_t savedHeadStart(const Defaults &defaults);
    // The stored end head when it is an integer 0...4, else 2 (triangle).
    static std::int64_t savedHeadEnd(const Defaults &defaults);

    bool operator==(const NextAnnotationStyle &) const = default;
};

} // namespace pictavo
