#pragma once

#include "terminal/view/gpu/GlCellPipelines.h"
#include "terminal/view/gpu/GlFrameEncoder.h"
#include "terminal/view/gpu/GlImageTextures.h"
#include "terminal/view/gpu/GpuFramePass.h"

#include <memory>
#include <optional>
#include <string>

class QOpenGLFunctions_3_3_Core;

namespace pictavo::term {

// The GPU drawing of one terminal: glyph atlases, programs, picture textures and the frame pass,
// all living in one OpenGL 3.3 core context, made, used and destroyed with it current.
class GlTerminalRenderer {
public:
    // Nothing when the atlases or the programs cannot be made; `error` then says why.
    static std::unique_ptr<GlTerminalRenderer>
    create(QOpenGLFunctions_3_3_Core &gl, TerminalHost &host, Terminal &terminal, RowBuilder &rows,
           TerminalContentsPainter &contents, std::string *error = nullptr);

    // Builds and draws one frame into the bound framebuffer; false when the frame was skipped
    // (the program holds synchronized output): the framebuffer is then left as it was.
    bool render(const GpuFrameView &view);

    const GpuFrameStats &stats() const { return pass_->stats(); }
    // Glyph quads of the last frame (grayscale and colour).
    std::size_t lastGlyphCount() const { return lastGlyphCount_; }
    GlyphAtlas &grayscaleAtlas() { return *grayscale_; }
    GlyphAtlas &colorAtlas() { return *color_; }
    GpuFramePass &pass() { return *pass_; }

private:
    GlTerminalRenderer() = default;

    std::unique_ptr<GlyphAtlas> grayscale_;
    std::unique_ptr<GlyphAtlas> color_;
    std::unique_ptr<GlyphEntryCache> cache_;
    std::unique_ptr<GlCellPipelines> pipelines_;
    std::unique_ptr<GlImageTextures> images_;
    std::unique_ptr<GlFrameEncoder> encoder_;
    std::unique_ptr<GpuFramePass> pass_;
    std::size_t lastGlyphCount_ = 0;
};

} // namespace pictavo::term
