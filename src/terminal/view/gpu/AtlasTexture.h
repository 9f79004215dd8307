#pragma once

#include <cstdint>

namespace pictavo::term {

// Where a glyph atlas keeps its pixels for drawing: a square texture of the atlas's format. The
// atlas holds the authoritative copy; the texture only ever receives uploads from it.
class AtlasTexture {
public:
    virtual ~AtlasTexture() = default;

    // Replaces the storage with an uninitialised `side` × `side` texture. False when it cannot be
    // made; the old storage is then kept.
    virtual bool allocate(std::int64_t side) = 0;

    // Uploads the rectangle [x0, x1) × [y0, y1) from `data`, whose rows are `rowStride` bytes
    // apart and whose first byte is pixel (0, 0).
    virtual void upload(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        const std::uint8_t *data, std::int64_t rowStride) = 0;
};

} // namespace pictavo::term
