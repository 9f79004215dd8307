#pragma once

#include "CanvasTestSupport.h"
#include "canvas/state/CanvasDocument.h"

#include <QImage>

namespace pictavo::test {

// A 400 x 300 capture without framing: document and canvas points agree (content scale 1).
inline CanvasDocument bareDocument(QSizeF size = {400, 300}) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    CanvasDocument doc(CapturedImage{image, size, false});
    doc.framing = bareFraming();
    return doc;
}

inline Annotation shape(Tool tool, QPointF a, QPointF b) {
    return Annotation(tool, a, b, Color::rgba(1, 0, 0));
}

} // namespace pictavo::test
