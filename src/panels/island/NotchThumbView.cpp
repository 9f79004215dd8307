/*
 * Draws one thumbnail and tells a click from a drag out of the panel. mousePressEvent() resets the
 * gesture, mouseMoveEvent() turns it into a drag once the pointer has gone far enough with the
 * left button down, and mouseReleaseEvent() calls onClick only if no drag began. `dragged_` links
 * the three, while setFile() replaces what is painted and carried.
 */
#include "panels/island/NotchThumbView.h"

#include "kit/theme/EditorTheme.h"
#include "panels/island/NotchTabPanelController.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <cmath>

namespace pictavo {

NotchThumbView::NotchThumbView(bool big, NotchTabPanelController &controller, QWidget *parent)
    : QWidget(parent), controller_(controller), radius_(big ? 10 : 6) {}

void NotchThumbView::setFile(std::optional<std::filesystem::path> file, QImage image) {
    file_ = std::move(file);
    image_ = std::move(image);
    update();
}

bool NotchThumbView::startsDrag(QPointF from, QPointF to) {
    // Strictly greater: a move of 3 across and 4 down measures exactly 5 and still counts as a
    // click.
    return std::hypot(to.x() - from.x(), to.y() - from.y()) > dragDistance;
}

void NotchThumbView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the whole 1-pixel outline inside the widget, so its outer edge is
    // not cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, radius_, radius_);
    p.fillPath(clip, QColor::fromRgbF(1, 1, 1, 0.04f));
    if (!image_.isNull()) {
        // Scaled to fit, never cropped.
        QSizeF size = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatio);
        // A 200 by 100 image in a 99 by 99 box becomes 99 by 49.5, with equal bands above and
        // below.
        const QRectF target(box.center().x() - size.width() / 2,
                            box.center().y() - size.height() / 2, size.width(), size.height());
        p.save();
        p.setClipPath(clip);
        p.drawImage(target, image_);
        p.restore();
    }
    p.setPen(QPen(EditorTheme::hair(), 1));
    p.drawPath(clip);
}

void NotchThumbView::mousePressEvent(QMouseEvent *event) {
    downPoint_ = event->globalPosition();
    dragged_ = false;
}

void NotchThumbView::mouseMoveEvent(QMouseEvent *event) {
    if (dragged_ || !file_ || !(event->buttons() & Qt::LeftButton))
        return;
    if (!startsDrag(downPoint_, event->globalPosition()))
        return;
    // Set before startDrag(), since the view may no longer exist when that call returns.
    dragged_ = true;
    startDrag();
}

void NotchThumbView::startDrag() {
    // The view may be gone when the drag ends (a refresh rebuilt the rows); the panel is not.
    NotchTabPanelController &controller = controller_;
    controller.dragBegan();
    auto *mime = new QMimeData();
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(file_->string()))});
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    if (!image_.isNull())
        drag->setPixmap(QPixmap::fromImage(
            image_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    const Qt::DropAction result = drag->exec(Qt::CopyAction, Qt::CopyAction);
    controller.dragEnded(result != Qt::IgnoreAction);
}

void NotchThumbView::mouseReleaseEvent(QMouseEvent *) {
    if (!dragged_ && file_ && onClick)
        onClick(*file_);
}

} // namespace pictavo
