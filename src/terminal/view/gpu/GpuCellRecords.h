#pragma once

#include <array>
#include <cstddef>

namespace pictavo::term {

// The records the vertex shaders read, byte for byte. Positions and sizes are drawable pixels
// with the origin at the bottom-left corner and y upwards; colours are straight (not
// premultiplied) red, green, blue, alpha; texture coordinates are normalised, and the smaller v
// belongs to the bottom edge (atlases and image textures store their bottom row first).
struct alignas(16) GlyphVertex {
    float position[2];
    float texCoord[2];
    float color[4];
};

struct alignas(16) ColorVertex {
    float position[2];
    float padding[2];
    float color[4];
};

// One textured quad as one instance: the shader expands it into six corners.
struct alignas(16) TextCell {
    float position[2];  // minimum corner
    float size[2];      // both positive
    float texOrigin[2]; // at the minimum corner
    float texSize[2];   // the maximum corner samples texOrigin + texSize
    float color[4];     // (1, 1, 1, 1) for colour glyphs
};

// One flat-coloured quad as one instance (backgrounds, underlines, strikethroughs).
struct alignas(16) ColorCell {
    float position[2];
    float size[2];
    float color[4];
};

// The instanced attribute pointers and the shaders depend on this layout.
static_assert(sizeof(GlyphVertex) == 32 && offsetof(GlyphVertex, texCoord) == 8 &&
              offsetof(GlyphVertex, color) == 16);
static_assert(sizeof(ColorVertex) == 32 && offsetof(ColorVertex, color) == 16);
static_assert(sizeof(TextCell) == 48 && offsetof(TextCell, size) == 8 &&
              offsetof(TextCell, texOrigin) == 16 && offsetof(TextCell, texSize) == 24 &&
              offsetof(TextCell, color) == 32);
static_assert(sizeof(ColorCell) == 32 && offsetof(ColorCell, size) == 8 &&
              offsetof(ColorCell, color) == 16);

// The corners of a quad as two triangles, as 0 for the minimum and 1 for the maximum of x and
// y: (x0, y0), (x1, y0), (x0, y1), (x1, y0), (x1, y1), (x0, y1).
inline constexpr std::array<std::array<int, 2>, 6> quadCorners{
    {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}};

} // namespace pictavo::term
