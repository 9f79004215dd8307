#include "kit/controls/PillFace.h"

#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo::PillFace {

const QColor &fill(bool enabled, bool hovered) {
    if (!enabled)
        return EditorTheme::disabledFill();
    return hovered ? EditorTheme::hover() : EditorTheme::field();
}

void paint(QPainter &p, const QRectF &bounds, const QColor &fillColour, double radius) {
    paint(p, bounds, fillColour, radius, &EditorTheme::fieldBorder());
}

void paint(QPainter &p, const QRectF &bounds, const QColor &fillColour, double radius,
           const QColor *border) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, fillColour);
    if (border) {
        p.setPen(QPen(*border, 1));
        p.drawPath(path);
    }
}

} // namespace pictavo::PillFace
