#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>

namespace pictavo {

// WebP files of flattened images through libwebp's advanced interface: the image's rows are
// handed over as they are wherever their layout allows (only premultiplied pixels that are not
// all opaque are first made straight, which the format needs), and the encoder runs its
// analysis and the alpha plane on threads of its own.
namespace WebPEncoder {

// Lossy data at `quality` (libwebp's scale, 0–100); lossless data when `quality` is none.
// None for a null image, one beyond the format's 16,383 pixels a side, or an encoder failure
// (then `error` says why).
std::optional<QByteArray> encode(const QImage &image, std::optional<float> quality,
                                 std::string *error = nullptr);

} // namespace WebPEncoder
} // namespace pictavo
