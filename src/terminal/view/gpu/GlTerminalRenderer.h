#pragma once

#include "terminal/view/gpu/GlCellPipelines.h"
#include "terminal/view/gpu/GlFrameEncoder.h"
#include "terminal/view/gpu/GlImageTextures.h"
#include "terminal/view/gpu/GpuFramePass.h"

#include <map>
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
    // `keptTarget` names a framebuffer that keeps its pixels between frames and holds what this
    // renderer last drew under that name: only the pixel rows that changed since are drawn, and
    // nothing at all when nothing did. Without it, the whole frame is drawn.
    bool render(const GpuFrameView &view, std::optional<std::uint64_t> keptTarget = std::nullopt);
    // The framebuffer named `keptTarget` no longer holds what was drawn into it (new storage):
    // its next frame is drawn whole.
    void forgetTarget(std::uint64_t keptTarget) { drawn_.erase(keptTarget); }

    const GpuFrameStats &stats() const { return pass_->stats(); }
    // Glyph quads of the last frame (grayscale and colour).
    std::size_t lastGlyphCount() const { return lastGlyphCount_; }
    // The pixel rows the last frame drew, bottom up; one span over the drawable for a whole
    // frame, none when nothing changed.
    const std::vector<PixelSpan> &lastDrawnSpans() const { return lastSpans_; }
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
    std::vector<PixelSpan> lastSpans_;
    std::map<std::uint64_t, DrawnFrame> drawn_;
};

} // namespace pictavo::term
