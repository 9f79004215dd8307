#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace pictavo {

// Images written out as PNG files or clipboard data: one pass through libpng from straight
// 8-bit RGBA rows, the image's density kept as a pHYs chunk.
namespace PngEncode {

enum class Use {
    kept,      // a file the user keeps: libpng's usual compression, quick row filters
    transient, // read once and dropped (the clipboard, a hand-off): the quickest compression
};

// Null images and images beyond the format's limits give nothing.
std::optional<QByteArray> encode(const QImage &image, Use use = Use::kept);
// The same with the density given (pixels per metre, as the pHYs chunk has it) rather than read
// from the image: setting it on a shared image first would copy every pixel.
std::optional<QByteArray> encode(const QImage &image, Use use, QSize pixelsPerMeter);

} // namespace PngEncode
} // namespace pictavo
