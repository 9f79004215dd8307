/*
 * Converts between window, widget and canvas coordinates, and ties the canvas to the selection
 * chrome laid over it. Hit tests map a point back through canvasToWidget, while chromeOverBands
 * decides whether the chrome can be painted along with the canvas's own pixels.
 */
#include "canvas/CanvasView.h"

#include "canvas/chrome/HandleChromeView.h"
#include "canvas/chrome/SelectionChrome.h"
#include "canvas/interaction/HandleReach.h"
#include "canvas/render/FrameBlit.h"

#include <QBackingStore>
#include <QPainter>

namespace pictavo {

QTransform CanvasView::canvasToWidget() const {
    // The lower bound keeps the transform invertible, which handleHit relies on; at a scale of 0
    // there would be no inverse.
    const double m = std::max(sizer_.magnification(), 0.05);
    QTransform t;
    t.scale(m, m);
    t.translate(sizer_.canvasOrigin().x(), sizer_.canvasOrigin().y());
    return t;
}

bool CanvasView::handleHit(QPointF windowPoint) const {
    // The point goes from window to widget and then to canvas coordinates, where the document's
    // handles are tested.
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
                                       chromeMouse_ ? *chromeMouse_ : mouseImagePoint());
}

std::optional<QTransform> CanvasView::chromeOverBands(const QRegion &asked,
                                                      const FrameBlit &blit) const {
    // Onto the window's own pixels only: a render of this widget alone elsewhere leaves its
    // children out.
    QBackingStore *store = backingStore();
    // The shortcut holds only for a visible overlay that is a direct child, covers this widget
    // exactly and has no effect of its own. Otherwise no transform is returned.
    if (!chrome_ || !blit.paintsOver() || !store || !blit.paintsInto(store->paintDevice()) ||
        chrome_->parentWidget() != this || chrome_->geometry() != rect() ||
        !chrome_->isVisible() || chrome_->graphicsEffect() ||
        !chrome_->drawsAnew() || !SelectionChrome::drawsFromAnyThread(document_, pointer_, view_))
        return std::nullopt;
    // Children stacked below the overlay paint between this widget and it.
    for (const QObject *child : children()) {
        // children() runs from the bottom of the stack to the top, so whatever follows the overlay
        // paints after it and can't come in between.
        if (child == chrome_)
            break;
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (widget && widget->isVisible() && asked.intersects(widget->geometry()))
            return std::nullopt;
    }
    return chrome_->canvasToOverlay();
}

} // namespace pictavo
