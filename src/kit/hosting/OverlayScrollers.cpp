/*
 * Floats two thin bars over a scroll area whose own bars are hidden but still hold the range and
 * value. Each pair is kept equal in both directions, so dragging a floating bar scrolls the area
 * and scrolling the area moves the floating bar. Range changes and viewport moves or resizes lead
 * to relayout, which places, shows and raises the bars; a style change leads to restore, which
 * hides the area's own bars again.
 */
#include "kit/hosting/OverlayScrollers.h"

#include "kit/hosting/BlendScroller.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace pictavo {

OverlayScrollers::OverlayScrollers(QAbstractScrollArea *area)
    : QObject(area), area_(area), vertical_(new BlendScroller(Qt::Vertical, area)),
      horizontal_(new BlendScroller(Qt::Horizontal, area)) {
    mirror(area->verticalScrollBar(), vertical_);
    mirror(area->horizontalScrollBar(), horizontal_);
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
    restore();
}

void OverlayScrollers::restore() {
    // Cleared first, so that a style change arriving during this pass can queue another.
    restorePending_ = false;
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    relayout();
}

void OverlayScrollers::mirror(QScrollBar *inner, BlendScroller *outer) {
    // The range goes before the value, because setValue clamps to the range in force.
    outer->setRange(inner->minimum(), inner->maximum());
    outer->setPageStep(inner->pageStep());
    outer->setSingleStep(inner->singleStep());
    outer->setValue(inner->value());
    connect(inner, &QScrollBar::rangeChanged, outer, [this, inner, outer](int min, int max) {
        outer->setRange(min, max);
        outer->setPageStep(inner->pageStep());
        relayout();
    });
    connect(inner, &QScrollBar::valueChanged, outer, [outer](int v) {
        if (outer->value() != v)
            outer->setValue(v);
    });
    // The way back for a drag on the floating bar. The comparison in each direction ends the round
    // trip once both values agree.
    connect(outer, &QScrollBar::valueChanged, inner, [inner](int v) {
        if (inner->value() != v)
            inner->setValue(v);
    });
}

OverlayScrollers::Placement OverlayScrollers::place(QRect viewport, bool verticalShows,
                                                    bool horizontalShows, int thickness) {
    Placement p;
    if (viewport.isEmpty() || thickness <= 0)
        return p;
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. With an 800 by 600
    // viewport at the origin, thickness 10 and both bars showing, the vertical one is 10 by 590 at
    // (790, 0) and the horizontal one 790 by 10 at (0, 590), leaving the corner free.
    if (verticalShows)
        p.vertical = QRect(viewport.right() + 1 - thickness, viewport.top(), thickness,
                           viewport.height() - (horizontalShows ? thickness : 0));
    if (horizontalShows)
        p.horizontal = QRect(viewport.left(), viewport.bottom() + 1 - thickness,
                             viewport.width() - (verticalShows ? thickness : 0), thickness);
    return p;
}

void OverlayScrollers::relayout() {
    if (!vertical_ || !horizontal_)
        return;
    // A bar with nothing to scroll gets an empty rectangle from place and is hidden below.
    const bool v = vertical_->maximum() > vertical_->minimum();
    const bool h = horizontal_->maximum() > horizontal_->minimum();
    const Placement p = place(area_->viewport()->geometry(), v, h, vertical_->sizeHint().width());
    vertical_->setGeometry(p.vertical);
    horizontal_->setGeometry(p.horizontal);
    vertical_->setVisible(!p.vertical.isEmpty());
    horizontal_->setVisible(!p.horizontal.isEmpty());
    vertical_->raise();
    horizontal_->raise();
}

bool OverlayScrollers::eventFilter(QObject *watched, QEvent *event) {
    if (watched == area_->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        relayout();
    if (watched == area_ &&
        (event->type() == QEvent::StyleChange || event->type() == QEvent::ThemeChange) &&
        !restorePending_) {
        // The new style finishes its own pass over the area first; several changes in one turn
        // restore once.
        restorePending_ = true;
        // Queued with this object as context, so the call is dropped if the object is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this] { restore(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pictavo
