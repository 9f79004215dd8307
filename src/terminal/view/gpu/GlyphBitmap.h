#pragma once

#include <QPointF>
#include <cstdint>
#include <vector>

namespace pictavo::term {

// One glyph rasterised on the CPU, ready to be copied into an atlas.
struct GlyphBitmap {
    std::int64_t width = 0;  // at least 1
    std::int64_t height = 0; // at least 1
    // Glyph-space position of the bitmap's bottom-left corner, y upwards, in pixels.
    QPointF bearing;
    // width × height pixels, rows top to bottom, 4 bytes each: premultiplied B, G, R, A.
    std::vector<std::uint8_t> pixels;
    // Some pixel has B, G and R not all equal: the glyph brought its own colours.
    bool isColor = false;
};

} // namespace pictavo::term
