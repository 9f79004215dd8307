#include "canvas/chrome/HandleChromeView.h"

#include "canvas/chrome/SelectionChrome.h"

#include <QPainter>

namespace pictavo {

HandleChromeView::HandleChromeView(QWidget *parent, Scene scene)
    : QWidget(parent), scene_(std::move(scene)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void HandleChromeView::drawChrome(QPainter &p) const {
    if (!scene_.placement)
        return;
    const Placement at = scene_.placement();
    const double m = at.magnification;
    p.save();
    p.setClipRect(rect());
    // Canvas points to overlay pixels: the same mapping the canvas draws with.
    p.translate(-QPointF(pos()));
    p.scale(m, m);
    p.translate(at.canvasOrigin);
    SelectionChrome::drawOverlayChrome(p, scene_.document, scene_.pointer, scene_.view, m,
                                       at.mouse);
    p.restore();
}

void HandleChromeView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    drawChrome(p);
}

} // namespace pictavo
