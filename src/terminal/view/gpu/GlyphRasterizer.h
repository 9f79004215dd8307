#pragma once

#include "terminal/view/gpu/GlyphBitmap.h"

#include <QRawFont>
#include <optional>

namespace pictavo::term {

// Rasterises one glyph with the same rasteriser the QPainter path uses: a glyph run drawn in
// opaque white into a premultiplied image at a whole-pixel origin, so that the atlas holds the
// coverage the CPU frame would paint. One pixel is one unit of the font at its size; a caller
// that wants device pixels passes a font already scaled to them.
class GlyphRasterizer {
public:
    // Nothing for blank glyphs (the space) and for glyphs the font cannot draw; never a partial
    // bitmap.
    static std::optional<GlyphBitmap> rasterize(const QRawFont &font, quint32 glyph);
};

} // namespace pictavo::term
