#pragma once

#include "document/payload/CanvasFraming.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace pictavo::test {

// A framing without any framing of its own: no padding, shadow, corner or background. A canvas
// starts with padding and a shadow; tests switch on only what they look at.
inline CanvasFraming bareFraming() {
    CanvasFraming f;
    f.bgPadding = 0;
    f.bgCorner = 0;
    f.bgShadowSpecs.clear();
    return f;
}

// The image encoded as PNG bytes, as an image object carries it.
inline QByteArray pngBytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace pictavo::test
