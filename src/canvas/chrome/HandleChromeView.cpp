#include "canvas/chrome/HandleChromeView.h"

#include "canvas/CanvasView.h"
#include "canvas/chrome/SelectionChrome.h"

#include <QPainter>

namespace pictavo {

HandleChromeView::HandleChromeView(CanvasView *canvas) : QWidget(canvas), canvas_(canvas) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void HandleChromeView::drawChrome(QPainter &p) const {
    if (!canvas_)
        return;
    const double m = canvas_->sizer().magnification();
    p.save();
    p.setClipRect(rect());
    // Canvas points to overlay pixels: the same mapping the canvas draws with.
    p.translate(-QPointF(pos()));
    p.scale(m, m);
    p.translate(canvas_->sizer().canvasOrigin());
    SelectionChrome::drawOverlayChrome(p, canvas_->document(), canvas_->pointer(),
                                       canvas_->viewState(), m, canvas_->mouseImagePoint());
    p.restore();
}

void HandleChromeView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    drawChrome(p);
}

} // namespace pictavo
