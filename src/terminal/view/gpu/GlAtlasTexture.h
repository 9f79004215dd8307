#pragma once

#include "terminal/view/gpu/AtlasTexture.h"
#include "terminal/view/gpu/GlyphAtlasFormat.h"

class QOpenGLFunctions_3_3_Core;

namespace pictavo::term {

// An atlas texture in the current OpenGL 3.3 context: GL_R8 for coverage, GL_RGBA8 for colour
// (uploaded from B, G, R, A bytes), sampled linearly and clamped to the edge. Made, used and
// destroyed with the same context current.
class GlAtlasTexture final : public AtlasTexture {
public:
    GlAtlasTexture(QOpenGLFunctions_3_3_Core &gl, GlyphAtlasFormat format);
    ~GlAtlasTexture() override;
    GlAtlasTexture(const GlAtlasTexture &) = delete;
    GlAtlasTexture &operator=(const GlAtlasTexture &) = delete;

    bool allocate(std::int64_t side) override;
    void upload(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                const std::uint8_t *data, std::int64_t rowStride) override;

    unsigned id() const { return id_; }
    std::int64_t side() const { return side_; }

private:
    QOpenGLFunctions_3_3_Core &gl_;
    GlyphAtlasFormat format_;
    unsigned id_ = 0;
    std::int64_t side_ = 0;
};

} // namespace pictavo::term
