/*
 * Chooses a pill's fill from its state and draws the body, fill first and hairline over it.
 */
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
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A one-point pen straddles its path, so the half-point inset keeps the whole stroke inside
    // the bounds.
    path.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, fillColour);
    p.setPen(QPen(EditorTheme::fieldBorder(), 1));
    p.drawPath(path);
}

} // namespace pictavo::PillFace
