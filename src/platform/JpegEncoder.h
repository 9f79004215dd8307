#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>

namespace pictavo {

// JPEG files of flattened images, encoded by libjpeg-turbo straight from the image's rows (no
// converted copy of the whole image). JPEG has no alpha: transparent parts come out over white.
// The image's density goes into the JFIF header in dots per inch.
namespace JpegEncoder {

// How much colour detail is kept beside the full-resolution brightness.
enum class Chroma {
    full,    // 4:4:4, every pixel's colour
    half,    // 4:2:2, one colour per two pixels of a row
    quarter, // 4:2:0, one colour per 2 × 2 pixels (libjpeg's default)
};

struct Options {
    int quality = 90; // libjpeg's scale, 1–100
    Chroma chroma = Chroma::quarter;
    bool progressive = false;
};

// The file's bytes; none for a null image, one beyond the format's 65,500 pixels a side, or a
// failure inside the library (then `error` says why).
std::optional<QByteArray> encode(const QImage &image, const Options &options,
                                 std::string *error = nullptr);

} // namespace JpegEncoder
} // namespace pictavo
