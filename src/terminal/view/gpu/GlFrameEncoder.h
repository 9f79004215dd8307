#pragma once

#include "terminal/view/gpu/FrameDrawData.h"

#include <QSize>

namespace pictavo::term {

class GlCellPipelines;
class GlImageTextures;

// Draws a frame's layers into the bound framebuffer, in the order that puts each above the one
// before: cleared to the frame's clear colour, backgrounds, pictures under the text, block
// elements, grayscale glyphs, colour glyphs, underlines and strikethroughs, placeholder pictures,
// pictures over the text, inline pictures, then the caret.
class GlFrameEncoder {
public:
    GlFrameEncoder(GlCellPipelines &pipelines, GlImageTextures &images)
        : pipelines_(pipelines), images_(images) {}

    // Draws `frame`'s rows reaching into `band` (whole-width pixel rows), clipped to it: the
    // pixels inside come out as a frame drawn whole would leave them, those outside stay.
    void draw(const FrameDrawData &frame, PixelSpan band, QSize drawable, unsigned grayscaleAtlas,
              unsigned colorAtlas);

private:
    void drawImages(const std::vector<ImageQuad> &quads, QSize drawable);

    GlCellPipelines &pipelines_;
    GlImageTextures &images_;
};

} // namespace pictavo::term
