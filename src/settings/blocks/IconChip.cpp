#include "settings/blocks/IconChip.h"

#include "kit/icons/KitIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

IconChip::IconChip(const QString &symbol, std::vector<QColor> colors, QWidget *parent)
    : QWidget(parent), symbol_(symbol), colors_(std::move(colors)) {
    setFixedSize(26, 26);
}

void IconChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    QLinearGradient g(0, 0, 0, height());
    const std::size_t n = colors_.size();
    for (std::size_t i = 0; i < n; ++i)
        g.setColorAt(n == 1 ? 0.0 : double(i) / double(n - 1), colors_[i]);
    if (n == 1)
        g.setColorAt(1.0, colors_[0]);
    p.fillPath(path, g);
    const QPixmap pm = KitIcons::symbol(symbol_, 14, Qt::white, devicePixelRatioF());
    if (!pm.isNull()) {
        const QSizeF s = pm.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), pm);
    }
    p.setPen(QPen(QColor(255, 255, 255, int(0.18 * 255)), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace pictavo
