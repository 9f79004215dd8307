#pragma once

#include <QImage>
#include <QRect>
#include <gif_lib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The colours of an animated GIF's frames: the file's global palette taken from its first frame,
// and for each later frame the indices of its changed pixels in that palette or in one of its
// own. Pictures arrive as QImage::Format_RGBX8888.
namespace pictavo::gifpalette {

struct Palette {
    // A power of two entries (at least 2), as a GIF colour table needs.
    std::vector<GifColorType> colors;
    // The entry kept free for "show what lies below".
    int transparent = NO_TRANSPARENT_COLOR;
    // Whether `index` holds every colour the palette was made from, exactly.
    bool exact = false;
    std::unordered_map<std::uint32_t, std::uint8_t> index;
};

struct Frame {
    // One index per pixel of the frame's rectangle, row by row.
    std::vector<GifPixelType> indices;
    // Set when the frame needs a palette of its own.
    std::optional<Palette> local;
    int transparent = NO_TRANSPARENT_COLOR;
};

// Makes `global` from the first frame (its exact colours when there are at most 255, else 255
// quantised ones) and returns that frame in it; the last used entry is left for transparency.
std::optional<Frame> globalFor(const QImage &rgbx, Palette &global, std::string *error);

// A frame of one transparent pixel: nothing changed.
Frame transparentPixel(const Palette &global);

// The pixels of `rect` whose `changed` flag is set (row by row over the rectangle), the others
// transparent: in the global palette when it is exact and holds every changed colour, else in a
// palette of the frame's own (exact when the changed colours fit, quantised otherwise).
std::optional<Frame> changedPixels(const QImage &rgbx, const QRect &rect,
                                   const std::vector<std::uint8_t> &changed, const Palette &global,
                                   std::string *error);

} // namespace pictavo::gifpalette
