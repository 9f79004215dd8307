/*
 * Wires up the GL parts that draw one terminal and runs them for each frame. The frame pass builds
 * the rows, the result is compared with what the target last held, and the encoder draws only the
 * spans that differ. The per-target records in drawn_ make this work, so they must match the real
 * pixels: whoever replaces a framebuffer's storage calls forgetTarget first.
 */
#include "terminal/view/gpu/GlTerminalRenderer.h"

#include "terminal/view/gpu/GlAtlasTexture.h"

#include <QOpenGLFunctions_3_3_Core>

namespace pictavo::term {

namespace {

// Starts at a side of 512 and lets the atlas grow up to a limit that respects the device's largest
// texture.
std::unique_ptr<GlyphAtlas> atlas(QOpenGLFunctions_3_3_Core &gl, GlyphAtlasFormat format) {
    GLint deviceMax = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &deviceMax);
    return GlyphAtlas::create(std::make_unique<GlAtlasTexture>(gl, format), 512,
                              GlyphAtlas::recommendedMaxSize(format, deviceMax), format);
}

// The cast holds because both atlases come from atlas(), which gives them a GlAtlasTexture.
unsigned textureOf(GlyphAtlas &atlas) {
    return static_cast<GlAtlasTexture &>(atlas.texture()).id();
}

} // namespace

std::unique_ptr<GlTerminalRenderer> GlTerminalRenderer::create(QOpenGLFunctions_3_3_Core &gl,
                                                               TerminalHost &host,
                                                               Terminal &terminal, RowBuilder &rows,
                                                               TerminalContentsPainter &contents,
                                                               std::string *error) {
    std::unique_ptr<GlTerminalRenderer> r(new GlTerminalRenderer);
    r->grayscale_ = atlas(gl, GlyphAtlasFormat::grayscale);
    r->color_ = atlas(gl, GlyphAtlasFormat::bgra);
    if (!r->grayscale_ || !r->color_) {
        if (error)
            *error = "the glyph atlas textures could not be made";
        return nullptr;
    }
    r->pipelines_ = GlCellPipelines::create(gl, error);
    if (!r->pipelines_)
        return nullptr;
    // From here on the parts keep to objects made above them, so the order matters; the members
    // are declared so that destruction runs from the pass back to the atlases.
    r->cache_ = std::make_unique<GlyphEntryCache>(*r->grayscale_, *r->color_);
    r->images_ = std::make_unique<GlImageTextures>(gl);
    r->encoder_ = std::make_unique<GlFrameEncoder>(*r->pipelines_, *r->images_);
    r->pass_ = std::make_unique<GpuFramePass>(host, terminal, rows, contents, *r->cache_,
                                              *r->grayscale_, *r->color_);
    return r;
}

bool GlTerminalRenderer::render(const GpuFrameView &view, std::optional<std::uint64_t> keptTarget) {
    const auto frame = pass_->build(view);
    // Returns before drawn_ is touched, so the record still describes the pixels left in the
    // target.
    if (!frame)
        return false;
    DrawnFrame now = frame->drawn(view.drawable);
    const PixelSpan whole{0, view.drawable.height()};
    if (keptTarget) {
        // An unknown or forgotten name gets an empty record here, which makes the whole frame
        // count as changed. The record is replaced only after the comparison. With no change there
        // are no spans, the loop below draws nothing, and the call still returns true.
        DrawnFrame &before = drawn_[*keptTarget];
        lastSpans_ = damagedSpans(before, now);
        before = std::move(now);
    } else {
        lastSpans_ = {whole};
    }
    for (const PixelSpan &span : lastSpans_)
        encoder_->draw(*frame, span, view.drawable, textureOf(*grayscale_), textureOf(*color_));
    // Pictures of rows not drawn again still show.
    for (const FrameRow &row : frame->rows)
        for (const auto *quads : {&row.data->underImages, &row.data->placeholderImages,
                                  &row.data->overImages, &row.data->otherImages})
            for (const ImageQuad &quad : *quads)
                images_->keep(quad.image);
    // Has to follow the keep calls, which cover the rows of the whole frame and not just the spans
    // drawn.
    images_->endFrame();
    lastGlyphCount_ = frame->glyphCount();
    return true;
}

} // namespace pictavo::term
