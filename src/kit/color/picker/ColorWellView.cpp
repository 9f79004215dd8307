/*
 * Turns mouse and drop events on one well into calls to its owner, which does the storing; the
 * well does not change its own colour. A left press records where it began, a move beyond the
 * threshold starts a drag, and a release applies the colour only if no drag started. A right press
 * asks for clearing at once.
 */
#include "kit/color/picker/ColorWellView.h"

#include "foundation/Localization.h"
#include "kit/color/picker/ColorDrag.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace pictavo {

ColorWellView::ColorWellView(int index, QWidget *parent) : QWidget(parent), index_(index) {
    setFixedHeight(22);
    setMinimumWidth(8);
    setAcceptDrops(true);
    setToolTip(
        LE(QStringLiteral("現在色をここへドラッグして保存・クリックで適用・右クリックで消去")));
}

void ColorWellView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (color) {
        p.setBrush(*color);
        p.setPen(QPen(QColor(255, 255, 255, 64), 1));
    } else {
        p.setBrush(QColor(255, 255, 255, 10));
        QPen pen(QColor(255, 255, 255, 56), 1);
        // Dash lengths are in pen widths, here 1, so 2.5 on and 2 off.
        pen.setDashPattern({2.5, 2.0});
        p.setPen(pen);
    }
    p.drawRoundedRect(r, 3.5, 3.5);
}

void ColorWellView::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::RightButton) {
        if (color && onClear)
            onClear(index_);
        return;
    }
    down_ = e->scenePosition();
    dragged_ = false;
}

void ColorWellView::mouseMoveEvent(QMouseEvent *e) {
    if (!color || dragged_ || !(e->buttons() & Qt::LeftButton))
        return;
    if (ColorDrag::beyondThreshold(down_, e->scenePosition())) {
        // Set before the drag starts, so that later moves do not start a second one and the
        // release is not taken for a click.
        dragged_ = true;
        ColorDrag::start(this, *color);
    }
}

void ColorWellView::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !color || dragged_)
        return;
    if (onApply)
        onApply(*color);
}

void ColorWellView::dragEnterEvent(QDragEnterEvent *e) {
    if (e->mimeData()->hasColor()) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
}

void ColorWellView::dropEvent(QDropEvent *e) {
    const QColor c = qvariant_cast<QColor>(e->mimeData()->colorData());
    if (!e->mimeData()->hasColor() || !c.isValid()) {
        e->ignore();
        return;
    }
    if (onDrop)
        onDrop(index_, c);
    // The action is set to copy, so a colour dragged from another well stays there too.
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

} // namespace pictavo
