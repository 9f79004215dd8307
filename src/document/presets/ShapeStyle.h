#pragma once

#include "document/GradientStop.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"
#include "document/SmartInvert.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;

// A saved bundle of the visual settings of a closed shape (stroke and fill, corners, shape
// parameters, paint of fill, stroke and both outline rings, shadows, knockout, smart invert,
// halftone, pattern). Every field means what the annotation field of the same name means; colours
// are plain lists of sRGB red, green, blue, alpha, so a style needs no drawing library. A style
// has no name: it is known by its position in its store.
struct ShapeStyle {
    std::vector<double> color{0.27, 0.51, 0.96, 1};
    std::optional<std::vector<double>> fillColor;
    bool filled = false;
    bool strokeEnabled = true;
    double lineWidth = 4;
    double cornerRadius = 8;
    std::int64_t dashStyle = 0;
    double shadowStrength = 0;
    double shadowOpacity = 0.5;
    double strokeOpacity = 1;
    double fillOpacity = 1;
    double pointRadius = 0;
    std::int64_t starPoints = 5;
    double starInnerRatio = 0.42;
    std::int64_t triangleDir = 0;
    std::int64_t polygonSides = 6;
    bool lineCapRound = false;
    double outlineWidth = 0;
    std::optional<std::vector<double>> outlineColor;
    std::int64_t fillGradient = -1;
    double gradientAngle = 0;
    double dashGap = 1;
    std::vector<GradientStop> fillGradientStops;
    std::int64_t fillKind = 0;
    std::int64_t fillMesh = 0;
    std::optional<MeshSpec> fillMeshSpec;
    std::int64_t fillImage = 0;
    double fillBrightness = 0;
    double fillBlur = 0;
    std::int64_t strokeKind = 0;
    std::int64_t strokeMesh = 0;
    std::optional<MeshSpec> strokeMeshSpec;
    std::int64_t strokeImage = 0;
    double strokeBrightness = 0;
    double strokeBlur = 0;
    std::int64_t outlineKind = 0;
    std::int64_t outlineGradient = -1;
    std::vector<GradientStop> outlineGradientStops;
    std::int64_t outlineMesh = 0;
    std::optional<MeshSpec> outlineMeshSpec;
    std::int64_t outlineImage = 0;
    double outlineBrightness = 0;
    double outlineBlur = 0;
    double outlineOpacity = 1;
    double outlineAngle = 0;
    std::vector<ShadowSpec> shadows;
    bool shadowsOn = true;
    std::int64_t strokeGradient = -1;
    std::vector<GradientStop> strokeGradientStops;
    double outline2Width = 0;
    std::optional<std::vector<double>> outline2Color;
    std::int64_t outline2Kind = 0;
    std::int64_t outline2Gradient = -1;
    std::vector<GradientStop> outline2GradientStops;
    std::int64_t outline2Mesh = 0;
    std::optional<MeshSpec> outline2MeshSpec;
    std::int64_t outline2Image = 0;
    double outline2Brightness = 0;
    double outline2Blur = 0;
    double outline2Opacity = 1;
    double outline2Angle = 0;
    double opacity = 1;
    bool knockout = false;
    SmartInvert smartInvert;
    bool halftoneOn = false;
    std::int64_t halftoneStyle = 0;
    double halftoneDotSize = 8;
    double halftoneAngle = 0;
    double halftoneSharpness = 0.7;
    std::int64_t halftoneColorMode = 0;
    std::optional<std::vector<double>> halftoneFg;
    std::optional<std::vector<double>> halftoneBg;
    std::int64_t halftoneFade = 0;
    double halftoneFadeAngle = 90;
    bool halftoneFadeInvert = false;
    std::vector<std::int64_t> cornerStyles;
    std::vector<double> cornerRadii;
    std::int64_t fillPattern = 0;
    double patternScale = 24;
    double patternAngle = 0;
    std::optional<std::vector<double>> patternColor2;
    double grain = 0;
    double arcStart = 0;
    double arcEnd = 360;

    // Captures the style of an annotation; colours become their sRGB components (system red for
    // a colour without an sRGB form). Never fails.
    static ShapeStyle from(const Annotation &annotation);
    // Overwrites the annotation's style fields: colour lists of any length but four give system
    // red, an absent optional colour clears the annotation's, `dashed` follows `dashStyle` == 1,
    // and the arc is set only on an ellipse. Nothing else of the annotation changes.
    void apply(Annotation &annotation) const;

    bool operator==(const ShapeStyle &) const = default;

    // Every field in declaration order; absent optionals are left out. Throws EncodeError for a
    // non-finite number.
    nlohmann::ordered_json toJson() const;
    // Every key optional (missing or null gives the default above), unknown keys ignored, no
    // range checks. Throws DecodeError naming the key when a value has the wrong JSON type.
    static ShapeStyle fromJson(const nlohmann::json &object);
};

} // namespace pictavo
