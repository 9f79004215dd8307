#pragma once

#include "document/GradientStop.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"
#include "document/SmartInvert.h"
#include "document/StyleFieldList.h"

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
//
// The fields of ShapeStyle, one line each: type, name (also the JSON key and the Annotation field
// it stands for), the annotation's range for it and default. The record's members, its coding,
// capture and apply are made from it; the range is the annotation's, which a test holds them to
// (a style's own reading takes numbers as they are).
#define PICTAVO_SHAPE_STYLE_FIELDS(X)                                                              \
    X(std::vector<double>, color, none, 0.27, 0.51, 0.96, 1)                                       \
    X(std::optional<std::vector<double>>, fillColor, none)                                         \
    X(bool, filled, none, false)                                                                   \
    X(bool, strokeEnabled, none, true)                                                             \
    X(double, lineWidth, length, 4)                                                                \
    X(double, cornerRadius, length, 8)                                                             \
    X(std::int64_t, dashStyle, none, 0)                                                            \
    X(double, shadowStrength, length, 0)                                                           \
    X(double, shadowOpacity, none, 0.5)                                                            \
    X(double, strokeOpacity, none, 1)                                                              \
    X(double, fillOpacity, none, 1)                                                                \
    X(double, pointRadius, length, 0)                                                              \
    X(std::int64_t, starPoints, count, 5)                                                          \
    X(double, starInnerRatio, none, 0.42)                                                          \
    X(std::int64_t, triangleDir, none, 0)                                                          \
    X(std::int64_t, polygonSides, count, 6)                                                        \
    X(bool, lineCapRound, none, false)                                                             \
    X(double, outlineWidth, length, 0)                                                             \
    X(std::optional<std::vector<double>>, outlineColor, none)                                      \
    X(std::int64_t, fillGradient, none, -1)                                                        \
    X(double, gradientAngle, none, 0)                                                              \
    X(double, dashGap, length, 1)                                                                  \
    X(std::vector<GradientStop>, fillGradientStops, none)                                          \
    PICTAVO_STYLE_SURFACE_PAINT_FIELDS(X, fill)                                                    \
    PICTAVO_STYLE_STROKE_OUTLINE_SHADOW_FIELDS(X)                                                  \
    X(std::int64_t, strokeGradient, none, -1)                                                      \
    X(std::vector<GradientStop>, strokeGradientStops, none)                                        \
    X(double, outline2Width, length, 0)                                                            \
    X(std::optional<std::vector<double>>, outline2Color, none)                                     \
    PICTAVO_STYLE_RING_PAINT_FIELDS(X, outline2)                                                   \
    X(double, opacity, none, 1)                                                                    \
    X(bool, knockout, none, false)                                                                 \
    X(SmartInvert, smartInvert, none)                                                              \
    PICTAVO_STYLE_HALFTONE_FIELDS(X)                                                               \
    X(std::vector<std::int64_t>, cornerStyles, none)                                               \
    X(std::vector<double>, cornerRadii, length)                                                    \
    X(std::int64_t, fillPattern, none, 0)                                                          \
    X(double, patternScale, length, 24)                                                            \
    X(double, patternAngle, none, 0)                                                               \
    X(std::optional<std::vector<double>>, patternColor2, none)                                     \
    X(double, grain, none, 0)                                                                      \
    X(double, arcStart, none, 0)                                                                   \
    X(double, arcEnd, none, 360)

struct ShapeStyle {
    PICTAVO_SHAPE_STYLE_FIELDS(PICTAVO_STYLE_MEMBER)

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
