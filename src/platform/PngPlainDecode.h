#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string_view>

// A fast decoder for the PNG files screenshots are: 8-bit RGB or RGBA, not interlaced, with no
// colour chunks. The whole image data is inflated in one call, straight into the tail of the
// image's own pixel memory (RGB), and each row is unfiltered and widened to 32 bits in cache.
// It gives exactly the image Qt's PNG reader gives for such a file (Format_RGB32 or
// Format_ARGB32, the dots per metre of pHYs), in about a third of the time.
namespace pictavo::PngPlainDecode {

// The image of `png`, or none when the file is anything else: another bit depth or colour type,
// interlaced, a palette, transparency or colour-space chunks, an unknown chunk, or damage of any
// kind (a bad CRC, image data that does not inflate to exactly the rows, an unknown filter, no
// IEND). A caller then reads the file through Qt's reader, which decides what such files give.
// Files wider or taller than `maxSide`, or of more than `maxPixels` pixels, are not decoded
// either: nothing is allocated for them.
std::optional<QImage> decode(std::string_view png, std::uint64_t maxSide, std::uint64_t maxPixels);

} // namespace pictavo::PngPlainDecode
