#pragma once

#include "canvas/painters/PainterSet.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"

#include <QImage>
#include <QPainter>
#include <functional>

namespace pictavo::test {

// Paints one annotation with a body painter into a transparent image of `size` points at
// `scale` pixels per point, with the annotation's opacity as the alpha (as the dispatch does).
inline QImage paintWith(const BodyPainter &painter, const Annotation &a, QSize size = {100, 80},
                        double scale = 2) {
    QImage image(int(size.width() * scale), int(size.height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    static const CanvasDocument document(CapturedImage{QImage(), QSizeF(100, 80), true});
    QPainter p(&image);
    p.scale(scale, scale);
    painter(PaintCall{p, a, QRectF(QPointF(0, 0), size), 0, a.opacity, document});
    p.end();
    return image;
}

// The pixel under a point (in points), unpremultiplied.
inline QColor at(const QImage &image, double x, double y, double scale = 2) {
    return QColor::fromRgba(image.pixel(int(x * scale), int(y * scale)));
}

} // namespace pictavo::test
