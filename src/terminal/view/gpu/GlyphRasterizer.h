#pragma once

#include "terminal/view/gpu/GlyphBitmap.h"

#include <QRawFont>
#include <optional>

namespace pictavo::term {

// Rasterises one glyph with the same rasteriser the QPainter path uses: a glyph run drawn in
// opaque white into a premultiplied image at a whole-pixel origin, so that the atlas holds the
// coverage the CPU frame would paint. With `scale` the glyph is drawn through the same
// device-pixel-ratio transform the painter uses on a high-density screen, so that the bitmap is
// in device pixels and matches the painter's rasterisation there.
class GlyphRasterizer {
public:
    // Nothing for blank glyphs (the space) and for glyphs the font cannot draw; never a partial
    // bitmap.
    // `stretchX` widens the glyph as the painter's horizontal scale does on a double-width
    // line, so that it is rasterised wide rather than stretched from the normal bitmap.
    static std::optional<GlyphBitmap> rasterize(const QRawFont &font, quint32 glyph,
                                                double scale = 1, double stretchX = 1);
};

} // namespace pictavo::term
