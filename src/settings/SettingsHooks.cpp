#include "settings/SettingsHooks.h"

#include "settings/blocks/SettingsStyle.h"

#include <QFile>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>

namespace pictavo {

SettingsHooks &SettingsHooks::shared() {
    static SettingsHooks hooks;
    return hooks;
}

QPixmap SettingsHooks::appIcon(int size) {
    const QString builtIn = QStringLiteral(":/app/com.zantrel.Pictavo.svg");
    if (QFile::exists(builtIn)) {
        QPixmap pm = QIcon(builtIn).pixmap(QSize(size, size), 2.0);
        if (!pm.isNull())
            return pm;
    }
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(167, 139, 250));
    g.setColorAt(1, QColor(88, 86, 214));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), size * 0.22, size * 0.22);
    p.setPen(Qt::white);
    p.setFont(SettingsStyle::font(size * 0.5, QFont::Bold));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("P"));
    return pm;
}

} // namespace pictavo
