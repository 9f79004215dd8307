#pragma once

#include "document/GradientStop.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;

// A saved bundle of the visual settings of a line-like annotation: colour and width, dashes,
// caps, the two end heads and their sizes, taper, waves and line jumps, the paint of the stroke
// and of one outline ring, shadows, knockout and halftone. Fields mean what the annotation fields
// of the same names mean; colours are sRGB component lists. Known by its position in its store.
struct LineStyle {
    std::vector<double> color{0, 0, 0, 1};
    double lineWidth = 4;
    std::int64_t dashStyle = 0;
    bool lineCapRound = false;
    std::int64_t headStart = 0; // LineEnd code
    std::int64_t headEnd = 2;
    double opacity = 1;
    double strokeOpacity = 1;
    double outlineWidth = 0;
    std::optional<std::vector<double>> outlineColor;
    std::int64_t strokeGradient = -1;
    double gradientAngle = 0;
    double waveAmplitude = 0;
    double widthEnd = 0;
    double dashGap = 1;
    bool lineJump = false;
    double headStartSize = 1;
    double headEndSize = 1;
    double shadowStrength = 0;
    double shadowOpacity = 0.5;
    std::vector<GradientStop> strokeGradientStops;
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
    bool knockout = false;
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

    // Captures the line style of an annotation (colours as sRGB components, system red for a
    // colour without an sRGB form). The annotation's `dashed` and older arrow flags are not read.
    static LineStyle from(const Annotation &annotation);
    // Overwrites the annotation's line style fields, for every tool alike; `dashed` follows
    // `dashStyle` == 1. The annotation's older arrow flags keep what they hold.
    void apply(Annotation &annotation) const;

    bool operator==(const LineStyle &) const = default;

    // Every field in declaration order, absent optionals left out; never the older keys
    // "arrowStartHead" and "arrowEndHead". Throws EncodeError for a non-finite number.
    nlohmann::ordered_json toJson() const;
    // Every key optional, null as missing, unknown keys ignored, no range checks. The older
    // boolean keys "arrowStartHead" and "arrowEndHead" decide a head whose own key is missing:
    // a true start flag gives head 2 (else 0), a false end flag gives head 0 (else 2). Throws
    // DecodeError naming the key for a value of the wrong JSON type.
    static LineStyle fromJson(const nlohmann::json &object);
};

} // namespace pictavo
