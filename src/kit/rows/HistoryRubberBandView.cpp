/*
 * Tracks a selection rectangle dragged with the left button and reports it, passing false on moves
 * and true when the gesture ends. The press sets the start, moves derive the rectangle from it,
 * and the release clears both. A click also takes the keyboard focus, which brings the delete keys
 * and Escape here.
 */
#include "kit/rows/HistoryRubberBandView.h"

#include "kit/theme/EditorTheme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

namespace pictavo {

HistoryRubberBandView::HistoryRubberBandView(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
}

void HistoryRubberBandView::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    start_ = e->position();
    e->accept();
}

void HistoryRubberBandView::mouseMoveEvent(QMouseEvent *e) {
    if (!start_)
        return;
    // Normalizing allows drags up or left: from (50, 40) to (20, 10) gives a 30 × 30 rectangle at
    // (20, 10).
    marquee_ = QRectF(*start_, e->position()).normalized();
    update();
    report(*marquee_, false);
    // Dragging past the visible edge scrolls the list.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            area->ensureVisible(int(e->position().x()), int(e->position().y()), 0, 0);
            break;
        }
}

void HistoryRubberBandView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    // A press released without any move reports an empty rectangle, as Escape does; a release with
    // no press behind it reports nothing.
    if (marquee_)
        report(*marquee_, true);
    else if (start_)
        report(QRectF(), true);
    start_.reset();
    marquee_.reset();
    update();
}

void HistoryRubberBandView::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (onDeleteKey)
            onDeleteKey();
        return;
    case Qt::Key_Escape:
        report(QRectF(), true);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void HistoryRubberBandView::paintEvent(QPaintEvent *) {
    if (!marquee_)
        return;
    QPainter p(this);
    QColor fill = EditorTheme::accent(), stroke = EditorTheme::accent();
    fill.setAlphaF(0.15f);
    stroke.setAlphaF(0.85f);
    if (marquee_->width() > 0.5 || marquee_->height() > 0.5)
        p.fillRect(*marquee_, fill);
    p.setPen(QPen(stroke, 1));
    p.drawRect(marquee_->adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace pictavo
