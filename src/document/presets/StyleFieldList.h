#pragma once

// What the style records' field lists are made of (see ShapeStyle.h, LineStyle.h): each list is
// `X(type, name, default...)`, the default a brace initialiser's contents (empty for a value-
// initialised member), so that a new field is one line of its record's list. The name is the
// member, the JSON key and the Annotation field it stands for. Runs of fields that several
// records hold in the same order are written once below; their order is the written JSON's.

#define PICTAVO_STYLE_MEMBER(type, name, ...) type name{__VA_ARGS__};

// The paint of a fill or a stroke beyond its colour and gradient (`fill`, `stroke`): kind, mesh,
// image and look.
#define PICTAVO_STYLE_SURFACE_PAINT_FIELDS(X, part)                                                \
    X(std::int64_t, part##Kind, 0)                                                                 \
    X(std::int64_t, part##Mesh, 0)                                                                 \
    X(std::optional<MeshSpec>, part##MeshSpec)                                                     \
    X(std::int64_t, part##Image, 0)                                                                \
    X(double, part##Brightness, 0)                                                                 \
    X(double, part##Blur, 0)

// The paint of one outline ring (`outline`, `outline2`): kind, gradient, mesh, image and look.
#define PICTAVO_STYLE_RING_PAINT_FIELDS(X, ring)                                                   \
    X(std::int64_t, ring##Kind, 0)                                                                 \
    X(std::int64_t, ring##Gradient, -1)                                                            \
    X(std::vector<GradientStop>, ring##GradientStops)                                              \
    X(std::int64_t, ring##Mesh, 0)                                                                 \
    X(std::optional<MeshSpec>, ring##MeshSpec)                                                     \
    X(std::int64_t, ring##Image, 0)                                                                \
    X(double, ring##Brightness, 0)                                                                 \
    X(double, ring##Blur, 0)                                                                       \
    X(double, ring##Opacity, 1)                                                                    \
    X(double, ring##Angle, 0)

// The stroke's paint, the first outline ring's and the shadow stack.
#define PICTAVO_STYLE_STROKE_OUTLINE_SHADOW_FIELDS(X)                                              \
    PICTAVO_STYLE_SURFACE_PAINT_FIELDS(X, stroke)                                                  \
    PICTAVO_STYLE_RING_PAINT_FIELDS(X, outline)                                                    \
    X(std::vector<ShadowSpec>, shadows)                                                            \
    X(bool, shadowsOn, true)

// The halftone effect.
#define PICTAVO_STYLE_HALFTONE_FIELDS(X)                                                           \
    X(bool, halftoneOn, false)                                                                     \
    X(std::int64_t, halftoneStyle, 0)                                                              \
    X(double, halftoneDotSize, 8)                                                                  \
    X(double, halftoneAngle, 0)                                                                    \
    X(double, halftoneSharpness, 0.7)                                                              \
    X(std::int64_t, halftoneColorMode, 0)                                                          \
    X(std::optional<std::vector<double>>, halftoneFg)                                              \
    X(std::optional<std::vector<double>>, halftoneBg)                                              \
    X(std::int64_t, halftoneFade, 0)                                                               \
    X(double, halftoneFadeAngle, 90)                                                               \
    X(bool, halftoneFadeInvert, false)
