#pragma once

#include "document/GradientStop.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"
#include "document/StyleFieldList.h"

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
//
// The fields of LineStyle, one line each: type, name (also the JSON key and the Annotation field it
// stands for), the annotation's range for it and default (see ShapeStyle.h). The record's
// members, its coding, capture and apply are made from it.
// headStart and headEnd are LineEnd codes.
#define PICTAVO_LINE_STYLE_FIELDS(X)                                                               \
    X(std::vector<double>, color, none, 0, 0, 0, 1)                                                \
    X(double, lineWidth, length, 4)                                                                \
    X(std::int64_t, dashStyle, none, 0)                                                            \
    X(bool, lineCapRound, none, false)                                                             \
    X(std::int64_t, headStart, none, 0)                                                            \
    X(std::int64_t, headEnd, none, 2)                                                              \
    X(double, opacity, none, 1)                                                                    \
    X(double, strokeOpacity, none, 1)                                                              \
    X(double, outlineWidth, length, 0)                                                             \
    X(std::optional<std::vector<double>>, outlineColor, none)                                      \
    X(std::int64_t, strokeGradient, none, -1)                                                      \
    X(double, gradientAngle, none, 0)                                                              \
    X(double, waveAmplitude, length, 0)                                                            \
    X(double, widthEnd, length, 0)                                                                 \
    X(double, dashGap, length, 1)                                                                  \
    X(bool, lineJump, none, false)                                                                 \
    X(double, headStartSize, length, 1)                                                            \
    X(double, headEndSize, length, 1)                                                              \
    X(double, shadowStrength, length, 0)                                                           \
    X(double, shadowOpacity, none, 0.5)                                                            \
    X(std::vector<GradientStop>, strokeGradientStops, none)                                        \
    PICTAVO_STYLE_STROKE_OUTLINE_SHADOW_FIELDS(X)                                                  \
    X(bool, knockout, none, false)                                                                 \
    PICTAVO_STYLE_HALFTONE_FIELDS(X)

struct LineStyle {
    PICTAVO_LINE_STYLE_FIELDS(PICTAVO_STYLE_MEMBER)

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
