/*
 * Wraps a picture operation between a Qt decode and a PNG encode, which writes through a buffer
 * into the returned array; a failing step returns before the next one runs.
 */
#include "media/PngRoundTrip.h"

#include <QBuffer>

namespace pictavo {

std::optional<QByteArray>
throughPng(const QByteArray &data, const std::function<std::optional<QImage>(const QImage &)> &op) {
    QImage image;
    if (!image.loadFromData(data))
        return std::nullopt;
    const std::optional<QImage> result = op(image);
    if (!result)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !result->save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace pictavo
