#pragma once

#include "terminal/view/gpu/GlyphAtlas.h"

#include <QPointF>
#include <QSizeF>

namespace pictavo::term {

// Which atlas holds a glyph.
enum class GlyphAtlasKind { grayscale, color };

// Where a rasterised font glyph lives.
struct GlyphEntry {
    AtlasRegion region;
    QSizeF size; // bitmap width and height in pixels
    // The bitmap's bottom-left corner from the glyph origin on the baseline, y upwards, pixels.
    QPointF bearing;
    bool isColor = false;
    GlyphAtlasKind atlasKind = GlyphAtlasKind::grayscale;
};

// Where a box-drawing or block glyph lives (always the grayscale atlas).
struct CustomGlyphEntry {
    AtlasRegion region;
    QSizeF size;
};

} // namespace pictavo::term
