#pragma once

// What the style field lists are made of (Annotation.h, presets/ShapeStyle.h,
// presets/LineStyle.h): each list is `X(type, name, range, default...)`, the range the bound
// the annotation's reader holds the value to (a fieldcoding::Limit: none, length or count) and
// the default a brace initialiser's contents (empty for a value-initialised member), so that a
// new field is one line of its list. The name is the member, the JSON key and the Annotation
// field it stands for. Runs of fields that several records hold in the same order are written
// once below; their order is the written JSON's.

#define PICTAVO_STYLE_MEMBER(type, name, range, ...) type name{__VA_ARGS__};

// A run's fields are written by their name's end (`Kind`, `Blur`...): the records' lists take
// them as `part` + end (PICTAVO_STYLE_PART_FIELD); the next annotation's style also builds its
// own names from the same lines.
#define PICTAVO_STYLE_PART_FIELD(X, part, Part, type, End, range, ...)                             \
    X(type, part##End, range, __VA_ARGS__)

// The paint of a fill or a stroke beyond its colour and gradient (`fill`, `stroke`): kind, mesh,
// image and look. `F(context..., type, End, range, default...)` for every field.
#define PICTAVO_STYLE_SURFACE_PAINT_RUN(F, ...)                                                    \
    F(__VA_ARGS__, std::int64_t, Kind, none, 0)                                                    \
    F(__VA_ARGS__, std::int64_t, Mesh, none, 0)                                                    \
    F(__VA_ARGS__, std::optional<MeshSpec>, MeshSpec, none)                                        \
    F(__VA_ARGS__, std::int64_t, Image, none, 0)                                                   \
    F(__VA_ARGS__, double, Brightness, none, 0)                                                    \
    F(__VA_ARGS__, double, Blur, length, 0)

// The paint of one outline ring (`outline`, `outline2`): kind, gradient, mesh, image and look.
#define PICTAVO_STYLE_RING_PAINT_RUN(F, ...)                                                       \
    F(__VA_ARGS__, std::int64_t, Kind, none, 0)                                                    \
    F(__VA_ARGS__, std::int64_t, Gradient, none, -1)                                               \
    F(__VA_ARGS__, std::vector<GradientStop>, GradientStops, none)                                 \
    F(__VA_ARGS__, std::int64_t, Mesh, none, 0)                                                    \
    F(__VA_ARGS__, std::optional<MeshSpec>, MeshSpec, none)                                        \
    F(__VA_ARGS__, std::int64_t, Image, none, 0)                                                   \
    F(__VA_ARGS__, double, Brightness, none, 0)                                                    \
    F(__VA_ARGS__, double, Blur, length, 0)                                                        \
    F(__VA_ARGS__, double, Opacity, none, 1)                                                       \
    F(__VA_ARGS__, double, Angle, none, 0)

// The two runs as `X(type, name, range, default...)` lines of a record's list.
#define PICTAVO_STYLE_SURFACE_PAINT_FIELDS(X, part)                                                \
    PICTAVO_STYLE_SURFACE_PAINT_RUN(PICTAVO_STYLE_PART_FIELD, X, part, _)
#define PICTAVO_STYLE_RING_PAINT_FIELDS(X, ring)                                                   \
    PICTAVO_STYLE_RING_PAINT_RUN(PICTAVO_STYLE_PART_FIELD, X, ring, _)

// The stroke's paint, the first outline ring's and the shadow stack.
#define PICTAVO_STYLE_STROKE_OUTLINE_SHADOW_FIELDS(X)                                              \
    PICTAVO_STYLE_SURFACE_PAINT_FIELDS(X, stroke)                                                  \
    PICTAVO_STYLE_RING_PAINT_FIELDS(X, outline)                                                    \
    X(std::vector<ShadowSpec>, shadows, none)                                                      \
    X(bool, shadowsOn, none, true)

// The halftone effect.
#define PICTAVO_STYLE_HALFTONE_FIELDS(X)                                                           \
    X(bool, halftoneOn, none, false)                                                               \
    X(std::int64_t, halftoneStyle, none, 0)                                                        \
    X(double, halftoneDotSize, length, 8)                                                          \
    X(double, halftoneAngle, none, 0)                                                              \
    X(double, halftoneSharpness, none, 0.7)                                                        \
    X(std::int64_t, halftoneColorMode, none, 0)                                                    \
    X(std::optional<std::vector<double>>, halftoneFg, none)                                        \
    X(std::optional<std::vector<double>>, halftoneBg, none)                                        \
    X(std::int64_t, halftoneFade, none, 0)                                                         \
    X(double, halftoneFadeAngle, none, 90)                                                         \
    X(bool, halftoneFadeInvert, none, false)
