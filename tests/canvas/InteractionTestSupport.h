#pragma once

#include "CanvasTestSupport.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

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

// A 400 x 300 capture on a card with 40 points of padding: the card sits centred at
// (40, 40, 400, 300) on a 480 x 380 canvas, selected. Pointer events are given in canvas points.
struct CardCanvas {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer{doc, view};
    QRectF card;

    CardCanvas() {
        doc.framing.bgPadding = 40;
        doc.setCardSelected(true);
        card = doc.layout().card;
    }
    static PointerEvent at(QPointF v) {
        PointerEvent e;
        e.view = v;
        e.doc = v - QPointF(40, 40);
        return e;
    }
    void press(QPointF v) { pointer.mouseDown(at(v)); }
    void drag(QPointF v) { pointer.mouseDragged(at(v)); }
    void release(QPointF v) { pointer.mouseUp(at(v)); }
};

} // namespace pictavo::test
