#include "canvas/CanvasView.h"

#include "canvas/chrome/SelectionChrome.h"
#include "canvas/interaction/HandleReach.h"

#include <QPainter>

namespace pictavo {

QTransform CanvasView::canvasToWidget() const {
    const double m = std::max(sizer_.magnification(), 0.05);
    QTransform t;
    t.scale(m, m);
    t.translate(sizer_.canvasOrigin().x(), sizer_.canvasOrigin().y());
    return t;
}

bool CanvasView::handleHit(QPointF windowPoint) const {
    const QPointF widgetPoint = mapFrom(window(), windowPoint);
    const QPointF canvasPoint = canvasToWidget().inverted().map(widgetPoint);
    return HandleReach::handleAt(document_, canvasPoint, sizer_.magnification());
}

void CanvasView::deselectAll() {
    if (document_.selection().empty() && !document_.cardSelected())
        return;
    document_.setSelection({});
    document_.setCardSelected(false);
    refresh();
}

void CanvasView::drawOverlayChrome(QPainter &p) const {
    // Exports render offscreen through their own pass and never reach this drawing.
    SelectionChrome::drawOverlayChrome(p, document_, pointer_, view_, sizer_.magnification(),
                                       mouseImagePoint());
}

} // namespace pictavo
