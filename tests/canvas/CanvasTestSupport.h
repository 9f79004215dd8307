#pragma once

#include "document/payload/CanvasFraming.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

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

// A clear picture of `size` with an antialiased ellipse of `colour` filling `ellipse`: an
// image object whose silhouette is not its box.
inline QImage ellipsePicture(QSize size, const QRectF &ellipse, const QColor &colour) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(ellipse);
    return picture;
}

// The largest difference of one channel between two images of one size: 0 when every pixel is
// the same.
inline int largestChannelGap(const QImage &a, const QImage &b) {
    int gap = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            gap = std::max({gap, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return gap;
}

} // namespace pictavo::test
