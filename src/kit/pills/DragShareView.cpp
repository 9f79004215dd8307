/*
 * Turns a left-button drag on a small icon into a system drag carrying a file URL. The press
 * records the start point, and moves are measured against it until the threshold is passed; only
 * then is the provider asked for the item, and it may decline by returning nothing.
 */
#include "kit/pills/DragShareView.h"

#include "kit/controls/DragImageSize.h"
#include "kit/controls/KitDrag.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace pictavo {

DragShareView::DragShareView(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::OpenHandCursor);
}

void DragShareView::mousePressEvent(QMouseEvent *e) {
    downPoint_ = e->scenePosition();
    e->accept();
}

void DragShareView::mouseMoveEvent(QMouseEvent *e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPointF d = e->scenePosition() - downPoint_;
    // Distance is measured in a straight line: 3 across and 4 down count as 5. A distance equal to
    // the threshold does not start a drag.
    if (std::hypot(d.x(), d.y()) <= dragStartDistance || !imageProvider)
        return;
    const std::optional<Item> item = imageProvider();
    if (!item)
        return;
    const QSizeF size = dragImageSize(item->image.size());
    auto *mime = new QMimeData;
    mime->setUrls({item->url});
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Without an image the URL is still dragged, just with no preview set here.
    if (!item->image.isNull()) {
        const QPixmap preview = QPixmap::fromImage(
            item->image.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        drag->setPixmap(preview);
        drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2));
    }
    KitDrag::exec(drag, Qt::CopyAction, Qt::CopyAction);
}

void DragShareView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QPixmap pm = KitIcons::symbol(QStringLiteral("photo"), 16, EditorTheme::textDim());
    if (!pm.isNull()) {
        const QSizeF s = pm.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), pm);
    }
}

} // namespace pictavo
