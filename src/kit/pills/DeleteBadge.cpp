/*
 * Draws a round badge into a pixmap at twice its point size and installs it on a tool button as a
 * frameless icon with a shadow, leaving the button hidden until other code shows it.
 */
#include "kit/pills/DeleteBadge.h"

#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QToolButton>

namespace pictavo::DeleteBadge {

namespace {
QPixmap badge(double pointSize) {
    const double dpr = 2.0;
    const int px = int(std::ceil(pointSize * dpr));
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0, 0, px, px));
    const QPixmap x = KitIcons::symbol(QStringLiteral("xmark"), pointSize * 0.6, Qt::black, dpr);
    if (!x.isNull())
        p.drawPixmap(QPointF((px - x.width()) / 2.0, (px - x.height()) / 2.0), x);
    p.end();
    // Set after painting, so the painter above works in raw pixels: 32 across for a 16 point
    // badge. From here the pixmap measures 16 points, which configure uses as the icon size.
    pm.setDevicePixelRatio(dpr);
    return pm;
}
} // namespace

void configure(QToolButton *button, double pointSize, const QString &toolTip) {
    const QPixmap pm = badge(pointSize);
    button->setIcon(QIcon(pm));
    button->setIconSize(pm.deviceIndependentSize().toSize());
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setAccessibleName(LE(QStringLiteral("削除")));
    button->setToolTip(LE(toolTip));
    auto *shadow = new QGraphicsDropShadowEffect(button);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    // The button owns its effect and deletes the previous one, so configuring again leaves a
    // single shadow.
    button->setGraphicsEffect(shadow);
    button->hide();
}

} // namespace pictavo::DeleteBadge
