/*
 * Scrolls and zooms a canvas on a coloured mat and sorts out the mouse presses that land beside
 * it. The setMagnification overloads end in the one with limits, which has the canvas resized
 * through a hook and then scrolls to hold the anchor still. An event filter on the viewport asks
 * pressTarget about each press and, once one goes to the canvas, sends the rest of that drag there
 * too. The overlay is a sibling of the viewport, so it has to be placed and repainted by hand.
 */
#include "kit/hosting/CanvasScrollView.h"

#include "kit/hosting/BlendScroller.h"
#include "kit/hosting/OverlayScrollers.h"
#include "kit/theme/EditorTheme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace pictavo {

CanvasScrollView::CanvasScrollView(QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    // The canvas keeps the size it is given, which the magnify hook changes; a resizable widget
    // would be stretched to the viewport.
    setWidgetResizable(false);
    scrollers_ = new OverlayScrollers(this);
    scrollers_->vertical()->slotColor = scrollers_->horizontal()->slotColor =
        EditorTheme::canvasMat();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, EditorTheme::canvasMat());
    pal.setColor(QPalette::Base, EditorTheme::canvasMat());
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(pal);
    viewport()->installEventFilter(this);
}

void CanvasScrollView::setCanvas(QWidget *canvas) {
    setWidget(canvas);
}

void CanvasScrollView::setOverlay(QWidget *overlay) {
    overlay_ = overlay;
    if (!overlay)
        return;
    overlay->setParent(this);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Reparenting hides a widget, so it has to be shown again.
    overlay->show();
    placeOverlay();
}

void CanvasScrollView::placeOverlay() {
    if (!overlay_)
        return;
    overlay_->setGeometry(viewport()->geometry());
    // The order matters: the overlay goes above the viewport first, then relayout raises the bars
    // above the overlay.
    overlay_->raise();
    overlay_->update();
    scrollers_->relayout(); // the bars stay above the chrome
}

void CanvasScrollView::resizeEvent(QResizeEvent *e) {
    QScrollArea::resizeEvent(e);
    placeOverlay();
}

void CanvasScrollView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    // The overlay does not move with the scrolled content, so what it draws must be painted again
    // at the new offset.
    if (overlay_)
        overlay_->update();
}

double CanvasScrollView::clampedMagnification(double requested, double current) {
    // std::clamp would let a NaN through, as every comparison with it is false. Otherwise 0.01
    // gives 0.05 and 12 gives 10.
    if (std::isnan(requested))
        return current;
    return std::clamp(requested, minMagnification, maxMagnification);
}

void CanvasScrollView::setMagnification(double magnification) {
    setMagnification(magnification, QRectF(viewport()->rect()).center());
}

void CanvasScrollView::setMagnification(double magnification, QPointF viewportAnchor) {
    setMagnification(magnification, viewportAnchor, minMagnification, maxMagnification);
}

void CanvasScrollView::setMagnification(double magnification, QPointF viewportAnchor, double lo,
                                        double hi) {
    // lo must not exceed hi, as std::clamp requires. A NaN becomes the current value and so ends
    // at the return below.
    const double next =
        std::isnan(magnification) ? magnification_ : std::clamp(magnification, lo, hi);
    if (next == magnification_)
        return;
    QWidget *c = canvas();
    // The canvas point under the anchor, in canvas units at magnification 1.
    const QPointF anchored =
        c ? QPointF(c->mapFrom(viewport(), viewportAnchor.toPoint())) / magnification_ : QPointF();
    // Set before the hook runs, so that code called from it reads the new value; the anchored
    // point above needed the old one.
    magnification_ = next;
    if (hooks.magnify)
        hooks.magnify(next);
    // Scrolling comes after the hook because a bar clamps its value to its range, which follows
    // the canvas's size. Example: at magnification 2 with the bar at 100, an anchor at x 400 lies
    // over canvas x 500, or 250 unscaled; at 3 the bar goes to 250 * 3 - 400 = 350.
    if (c) {
        // A canvas smaller than the viewport is centred by the layout; a larger one scrolls so
        // the anchored point lands under the anchor again.
        const QPointF target = anchored * next - viewportAnchor;
        horizontalScrollBar()->setValue(int(std::lround(target.x())));
        verticalScrollBar()->setValue(int(std::lround(target.y())));
    }
    if (overlay_)
        overlay_->update();
}

CanvasScrollView::PressTarget CanvasScrollView::pressTarget(QPoint viewportPoint) const {
    // Space is asked first, so a pan can start on top of a handle.
    if (!canvas() || (hooks.spaceHeld && hooks.spaceHeld()))
        return PressTarget::scrollView;
    const QPointF windowPoint = viewport()->mapTo(window(), QPointF(viewportPoint));
    if (hooks.handleHit && hooks.handleHit(windowPoint))
        return PressTarget::canvas;
    return PressTarget::deselect;
}

bool CanvasScrollView::forwardToCanvas(QMouseEvent *e) {
    QWidget *c = canvas();
    // The result may lie outside the canvas: with its left edge at viewport x 100, a press at 94
    // arrives as -6.
    const QPointF local = c->mapFrom(viewport(), e->position());
    QMouseEvent copy(e->type(), local, e->scenePosition(), e->globalPosition(), e->button(),
                     e->buttons(), e->modifiers(), e->pointingDevice());
    QApplication::sendEvent(c, &copy);
    return true;
}

bool CanvasScrollView::eventFilter(QObject *watched, QEvent *event) {
    // QScrollArea watches the canvas through this same filter to update its scroll ranges, so
    // events of other objects must reach the base.
    if (watched != viewport() || !canvas())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Presses on the canvas itself never reach the viewport; these are on the mat.
        auto *e = static_cast<QMouseEvent *>(event);
        switch (pressTarget(e->position().toPoint())) {
        case PressTarget::canvas:
            forwarding_ = true;
            return forwardToCanvas(e);
        case PressTarget::deselect:
            if (hooks.deselectAll)
                hooks.deselectAll();
            return false;
        case PressTarget::scrollView:
            return false;
        }
        return false;
    }
    case QEvent::MouseMove:
        if (forwarding_)
            return forwardToCanvas(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseButtonRelease:
        if (forwarding_) {
            // On a release, buttons() holds those still down, so a drag with two buttons goes on
            // until the last is let go. This release is forwarded either way.
            forwarding_ = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
            return forwardToCanvas(static_cast<QMouseEvent *>(event));
        }
        return false;
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

} // namespace pictavo
