/*
 * Turns one frame's draw data into an ordered series of pipeline calls on the framebuffer already
 * bound. The viewport spans the whole drawable even for a partial band, so cell positions mean the
 * same in both cases, and a scissor confines the clear and the draws to the band.
 */
#include "terminal/view/gpu/GlFrameEncoder.h"

#include "terminal/view/gpu/GlCellPipelines.h"
#include "terminal/view/gpu/GlImageTextures.h"
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <algorithm>

namespace pictavo::term {

void GlFrameEncoder::draw(const FrameDrawData &frame, PixelSpan band, QSize drawable,
                          unsigned grayscaleAtlas, unsigned colorAtlas) {
    using Blend = GlCellPipelines::Blend;
    using Atlas = GlCellPipelines::Atlas;
    QOpenGLFunctions &gl = *QOpenGLContext::currentContext()->functions();
    const QColor clear = frame.clearColor.isValid() ? frame.clearColor.toRgb() : QColor(0, 0, 0);
    gl.glViewport(0, 0, drawable.width(), drawable.height());
    const bool whole = band.low <= 0 && band.high >= drawable.height();
    // The scissor box is measured from the bottom of the framebuffer, and so is the band: 100 to
    // 140 gives a box at y 100, 40 pixels high.
    if (!whole) {
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(0, band.low, drawable.width(), band.high - band.low);
    }
    // A clear is not blended, so the colour is multiplied by its alpha here: red 1 at alpha 0.5 is
    // stored as 0.5.
    gl.glClearColor(clear.redF() * clear.alphaF(), clear.greenF() * clear.alphaF(),
                    clear.blueF() * clear.alphaF(), clear.alphaF());
    gl.glClear(GL_COLOR_BUFFER_BIT);
    const QSizeF size(drawable);
    RowDrawData l = frame.layers(band);
    // A background of the clear colour, opaque, writes what the clear wrote: most of a screen
    // of text, whose pixels are then not filled twice.
    float cleared[4];
    storeColor(clear, cleared);
    if (cleared[3] == 1)
        std::erase_if(l.backgroundCells, [&](const ColorCell &c) {
            // The comparison is exact; a cell that differs by a rounding step is simply drawn.
            return std::equal(std::begin(c.color), std::end(c.color), std::begin(cleared));
        });
    // An opaque background replaces what is under it whether blended or not: unblended, the
    // rasteriser writes it without reading the target first.
    const bool opaque = std::all_of(l.backgroundCells.begin(), l.backgroundCells.end(),
                                    [](const ColorCell &c) { return c.color[3] >= 1; });
    // Over a translucent clear a background must replace the clear, not add to it: alpha 0.5
    // blended over 0.5 would end at 0.75.
    pipelines_.drawColorCells(l.backgroundCells, size,
                              clear.alphaF() < 1 || opaque ? Blend::off : Blend::straight);
    drawImages(l.underImages, drawable);
    pipelines_.drawColorCells(l.blockCells, size, Blend::straight);
    pipelines_.drawTextCells(l.glyphCellsGray, size, Atlas::grayscale, grayscaleAtlas);
    pipelines_.drawTextCells(l.glyphCellsColor, size, Atlas::color, colorAtlas);
    pipelines_.drawColorCells(l.decorationCells, size, Blend::straight);
    drawImages(l.placeholderImages, drawable);
    drawImages(l.overImages, drawable);
    drawImages(l.otherImages, drawable);
    if (spanOf(frame.cursor).intersects(band)) {
        pipelines_.drawColorCells(frame.cursor.shape, size, Blend::straight);
        pipelines_.drawTextCells(frame.cursor.glyphsGray, size, Atlas::grayscale, grayscaleAtlas);
        pipelines_.drawTextCells(frame.cursor.glyphsColor, size, Atlas::color, colorAtlas);
    }
    // The scissor test is context state, and a whole frame does not reset it: left on, it would
    // clip that frame's clear.
    if (!whole)
        gl.glDisable(GL_SCISSOR_TEST);
}

void GlFrameEncoder::drawImages(const std::vector<ImageQuad> &quads, QSize drawable) {
    // Each picture has its own texture and so its own draw. A null image answers 0 and is skipped.
    for (const ImageQuad &quad : quads)
        if (const unsigned texture = images_.texture(quad.image))
            pipelines_.drawTextCells({quad.cell}, QSizeF(drawable), GlCellPipelines::Atlas::color,
                                     texture);
}

} // namespace pictavo::term
