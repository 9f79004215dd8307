#pragma once

#include "document/Color.h"
#include "document/GradientStop.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"
#include "document/SmartInvert.h"
#include "document/StyleFieldList.h"
#include "document/TextStyle.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A field of a shared run (StyleFieldList.h) as a line of the list below: the name `style`, the
// part and the run's end (`styleOutlineKind`), standing for the annotation's part and end.
#define PICTAVO_NEXT_STYLE_PART_FIELD(X, part, Part, type, End, range, ...)                        \
    X(type, style##Part##End, part##End, __VA_ARGS__)

// One outline ring's fields (`Outline`, `outline`; `Outline2`, `outline2`): width, colour and
// paint.
#define PICTAVO_NEXT_STYLE_RING_FIELDS(X, Part, part)                                              \
    X(double, style##Part##Width, part##Width, 0)                                                  \
    X(std::optional<Color>, style##Part##Color, part##Color)                                       \
    PICTAVO_STYLE_RING_PAINT_RUN(PICTAVO_NEXT_STYLE_PART_FIELD, X, part, Part)

// The paint of a fill or a stroke beyond its colour and gradient (`Fill`, `fill`; `Stroke`,
// `stroke`): kind, mesh, image and look.
#define PICTAVO_NEXT_STYLE_SURFACE_PAINT_FIELDS(X, Part, part)                                     \
    PICTAVO_STYLE_SURFACE_PAINT_RUN(PICTAVO_NEXT_STYLE_PART_FIELD, X, part, Part)

// The fields of NextAnnotationStyle, one line each: type, name, the Annotation field it stands for
// and default. The name is also the key the style changes use, and the order is the one every
// walk over the fields (capture, apply, the tests) follows. The members and
// NextAnnotationStyleFields.h are made from it, so a new field is one line here.
#define PICTAVO_NEXT_ANNOTATION_STYLE_FIELDS(X)                                                    \
    X(double, styleOpacity, opacity, 1)                                                            \
    X(bool, styleFilled, filled, false)                                                            \
    X(bool, styleDashed, dashed, false)                                                            \
    X(bool, styleStrokeEnabled, strokeEnabled, true)                                               \
    X(double, styleShadowStrength, shadowStrength, 0)                                              \
    X(double, styleShadowOpacity, shadowOpacity, 0.5)                                              \
    X(double, styleStrokeOpacity, strokeOpacity, 1)                                                \
    X(double, styleFillOpacity, fillOpacity, 1)                                                    \
    X(std::int64_t, styleDashStyle, dashStyle, 0)                                                  \
    X(double, styleDashGap, dashGap, 1)                                                            \
    X(double, styleCornerRadius, cornerRadius, 8) /* not the record default 3 */                   \
    X(std::optional<Color>, styleFillColor, fillColor)                                             \
    X(double, stylePointRadius, pointRadius, 0)                                                    \
    X(std::int64_t, styleStarPoints, starPoints, 5)                                                \
    X(double, styleStarInnerRatio, starInnerRatio, 0.42)                                           \
    X(std::int64_t, styleTriangleDir, triangleDir, 0)                                              \
    X(bool, styleIsSquare, isSquare, false)                                                        \
    X(std::int64_t, styleCounterShape, counterShape, 0)                                            \
    X(double, styleCounterScale, counterScale, 1)                                                  \
    X(double, styleIconStrokeWidth, iconStrokeWidth, 0)                                            \
    X(double, styleMagnification, magnification, 2)                                                \
    X(bool, styleMagnifierScope, magScope, false)                                                  \
    X(std::int64_t, styleCounterGroup, counterGroup, 0)                                            \
    X(std::int64_t, styleCounterNumberStyle, counterNumberStyle, 0)                                \
    X(std::int64_t, stylePolygonSides, polygonSides, 6)                                            \
    X(bool, styleLineCapRound, lineCapRound, false)                                                \
    X(double, styleSmoothing, smoothing, 0.5)                                                      \
    X(bool, styleLineJump, lineJump, true) /* off in the record */                                 \
    PICTAVO_NEXT_STYLE_RING_FIELDS(X, Outline, outline)                                            \
    PICTAVO_NEXT_STYLE_RING_FIELDS(X, Outline2, outline2)                                          \
    X(double, styleWaveAmplitude, waveAmplitude, 0)                                                \
    X(std::int64_t, styleFillGradient, fillGradient, -1)                                           \
    X(std::int64_t, styleStrokeGradient, strokeGradient, -1)                                       \
    X(std::vector<GradientStop>, styleFillGradientStops, fillGradientStops)                        \
    X(std::vector<GradientStop>, styleStrokeGradientStops, strokeGradientStops)                    \
    PICTAVO_NEXT_STYLE_SURFACE_PAINT_FIELDS(X, Fill, fill)                                         \
    PICTAVO_NEXT_STYLE_SURFACE_PAINT_FIELDS(X, Stroke, stroke)                                     \
    X(double, styleGradientAngle, gradientAngle, 0)                                                \
    X(double, styleBlurScale, blurPixelScale, 35) /* 0 in the record */                            \
    X(bool, styleBlurGaussian, blurIsGaussian, false)                                              \
    X(std::int64_t, styleMosaicStyle, mosaicStyle, 0)                                              \
    X(std::int64_t, styleHalftoneStyle, halftoneStyle, 0)                                          \
    X(double, styleHalftoneDotSize, halftoneDotSize, 8)                                            \
    X(double, styleHalftoneAngle, halftoneAngle, 0)                                                \
    X(double, styleHalftoneSharpness, halftoneSharpness, 0.7)                                      \
    X(std::int64_t, styleHalftoneColorMode, halftoneColorMode, 0)                                  \
    X(bool, styleShadowsOn, shadowsOn, true)                                                       \
    X(bool, styleHalftoneOn, halftoneOn, false)                                                    \
    X(std::int64_t, styleHalftoneFade, halftoneFade, 0)                                            \
    X(double, styleHalftoneFadeAngle, halftoneFadeAngle, 90)                                       \
    X(bool, styleHalftoneFadeInvert, halftoneFadeInvert, false)                                    \
    X(std::optional<Color>, styleHalftoneFg, halftoneFg)                                           \
    X(std::optional<Color>, styleHalftoneBg, halftoneBg)                                           \
    X(std::int64_t, styleHeadStart, headStart, 0) /* see initial() */                              \
    X(std::int64_t, styleHeadEnd, headEnd, 2)     /* see initial(); 0 in the record */             \
    X(double, styleHeadStartSize, headStartSize, 1)                                                \
    X(double, styleHeadEndSize, headEndSize, 1)                                                    \
    X(double, styleWidthEnd, widthEnd, 12) /* 0 in the record */                                   \
    X(TextStyle, styleTextStyle, textStyle, TextStyle::standard)                                   \
    X(std::optional<QString>, styleFontFamily, fontFamily)                                         \
    X(double, styleFontWeight, fontWeight, 0.4)                                                    \
    X(bool, styleIsItalic, isItalic, false)                                                        \
    X(std::int64_t, styleTextAlign, textAlign, 0)                                                  \
    X(std::int64_t, styleTextVAlign, textVAlign, 1)                                                \
    X(double, styleLineSpacingMul, lineSpacingMul, 1)                                              \
    X(double, styleLetterSpacing, letterSpacing, 0)                                                \
    X(bool, styleVertical, vertical, false)                                                        \
    X(std::int64_t, styleTextUnderline, textUnderline, 0)                                          \
    X(bool, styleHasTextShadow, hasTextShadow, false)                                              \
    X(bool, styleTextBox, filled, false) /* `filled` of a text annotation: its background box */   \
    X(std::int64_t, styleTextBoxStyle, textBoxStyle, 2)                                            \
    X(double, styleCalloutTailWidth, calloutTailWidth, 22)                                         \
    X(bool, styleHasTail, hasTail, true)                                                           \
    X(bool, styleCalloutOval, calloutOval, false)                                                  \
    X(std::vector<ShadowSpec>, styleShadows, shadows)                                              \
    X(bool, styleKnockout, knockout, false)                                                        \
    X(SmartInvert, styleSmartInvert, smartInvert)                                                  \
    X(std::optional<Color>, styleTextUnderlineColor, textUnderlineColor)                           \
    X(double, styleTextBoxPadX, textBoxPadX, -1)                                                   \
    X(double, styleTextBoxPadY, textBoxPadY, -1)                                                   \
    X(std::vector<std::int64_t>, styleCornerStyles, cornerStyles)                                  \
    X(std::vector<double>, styleCornerRadii, cornerRadii)                                          \
    X(std::int64_t, styleFillPattern, fillPattern, 0)                                              \
    X(double, stylePatternScale, patternScale, 24)                                                 \
    X(double, stylePatternAngle, patternAngle, 0)                                                  \
    X(std::optional<Color>, stylePatternColor2, patternColor2)                                     \
    X(double, styleGrain, grain, 0)                                                                \
    X(double, styleArcStart, arcStart, 0)                                                          \
    X(double, styleArcEnd, arcEnd, 360)                                                            \
    X(bool, styleAutoContrast, autoContrastText, false)

#define PICTAVO_NEXT_ANNOTATION_STYLE_MEMBER(type, name, field, ...) type name{__VA_ARGS__};

namespace pictavo {

class Defaults;

// The style the next annotation is drawn with: what a style change writes while nothing is
// selected, and what the canvas builds a new annotation from. Each field has the type and meaning
// of the annotation field it stands for (the prefix `style` dropped, with five exceptions the
// list above spells out). A default-constructed value is a fresh canvas's style when the
// user has never chosen a line head; `initial` adds the heads the user chose last time.
struct NextAnnotationStyle {
    // The user-defaults keys of the last chosen line heads (LineEnd codes 0...4); the only style
    // that outlives a canvas.
    static constexpr std::string_view headStartKey = "style.headStart";
    static constexpr std::string_view headEndKey = "style.headEnd";

    PICTAVO_NEXT_ANNOTATION_STYLE_FIELDS(PICTAVO_NEXT_ANNOTATION_STYLE_MEMBER)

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
