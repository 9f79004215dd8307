/*
 * Hands each paint to the callback given at construction, together with the slice bounds and the
 * dirty rectangle, so no drawing logic lives here.
 */
#include "video/gpu/GPUFrontOverlayView.h"

#include <QPaintEvent>
#include <QPainter>

namespace pictavo {

GPUFrontOverlayView::GPUFrontOverlayView(QWidget *canvas, int from, int to, bool isTop,
                                         SegmentPainter paintSegment)
    : QWidget(canvas), from_(from), to_(to), isTop_(isTop), paintSegment_(std::move(paintSegment)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void GPUFrontOverlayView::paintEvent(QPaintEvent *event) {
    // Calling an empty std::function would throw, so without a painter the overlay stays blank.
    if (!paintSegment_)
        return;
    QPainter painter(this);
    paintSegment_(painter, from_, to_, isTop_, event->rect());
}

} // namespace pictavo
