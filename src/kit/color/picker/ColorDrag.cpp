/*
 * Renders a colour as a swatch and uses that as the image of a drag carrying both colour data and
 * the hex name as text.
 */
#include "kit/color/picker/ColorDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace pictavo::ColorDrag {

QPixmap colorSwatchImage(const QColor &color, const QSizeF &size, double dpr) {
    // 10 by 10 at ratio 2 gives 20 by 20 pixels; the minimum of one avoids a null pixmap, which
    // can't be painted on.
    QPixmap pm((size * dpr).toSize().expandedTo(QSize(1, 1)));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(QPen(QColor(255, 255, 255, 77), 1));
    p.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    return pm;
}

void start(QWidget *source, const QColor &color) {
    // Not deleted here, as Qt disposes of the drag object, which owns the mime data.
    auto *drag = new QDrag(source);
    auto *mime = new QMimeData;
    mime->setColorData(color);
    mime->setText(color.name(QColor::HexRgb));
    drag->setMimeData(mime);
    drag->setPixmap(colorSwatchImage(color, QSizeF(source->size()), source->devicePixelRatioF()));
    drag->setHotSpot(QPoint(source->width() / 2, source->height() / 2));
    drag->exec(Qt::CopyAction);
}

bool beyondThreshold(const QPointF &down, const QPointF &now) {
    return std::hypot(now.x() - down.x(), now.y() - down.y()) > 4;
}

} // namespace pictavo::ColorDrag
