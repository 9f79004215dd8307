/*
 * Turns symbol names into pixmaps and icons by way of IconLibrary. symbol() and prepare() must
 * pass the same name, tint and pixel size, or the rendering prepared is not the one asked for.
 * icon() wraps symbol() at its default pixel ratio, and tinted() recolours a finished pixmap
 * without IconLibrary.
 */
#include "kit/icons/KitIcons.h"

#include "canvas/painters/IconLibrary.h"
#include "platform/DebugLog.h"

#include <QPainter>
#include <QSet>

namespace pictavo::KitIcons {

QPixmap symbol(const QString &name, double pointSize, const QColor &tint, double dpr) {
    // The library works in pixels: 16 points at ratio 2.0 asks for 32, and setDevicePixelRatio()
    // below brings the pixmap back to 16 points.
    QImage img = IconLibrary::symbolImage(name, tint, pointSize * dpr);
    if (img.isNull()) {
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            DebugLog::log("kit: no icon for symbol \"" + name.toStdString() + "\"");
        }
        return {};
    }
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(dpr);
    return pm;
}

void prepare(const std::vector<QString> &names, double pointSize, const QColor &tint, double dpr) {
    // The icon set keeps each icon's rendering at the last size drawn: symbol() asking for the
    // same size and tint takes that picture as it is.
    for (const QString &name : names)
        IconLibrary::symbolImage(name, tint, pointSize * dpr);
}

QIcon icon(const QString &name, double pointSize, const QColor &tint) {
    QPixmap pm = symbol(name, pointSize, tint);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

QPixmap tinted(const QPixmap &templ, const QColor &tint) {
    if (templ.isNull())
        return templ;
    QPixmap out(templ.size());
    out.setDevicePixelRatio(templ.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, templ);
    // SourceIn keeps the template's alpha and drops its colours.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(QPoint(0, 0), out.size()), tint);
    return out;
}

} // namespace pictavo::KitIcons
