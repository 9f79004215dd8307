#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <optional>

namespace pictavo {

// `image` encoded as PNG in memory; none for a null image or a failed encode.
inline std::optional<QByteArray> pngBytes(const QImage &image) {
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace pictavo
