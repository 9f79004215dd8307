/*
 * Paints the vertical fader's bar and knob for TLSliderLook. The bar takes its length from the
 * groove and the knob its height position from the handle, while both are centred across on the
 * control's bounds.
 */
#include "video/timeline/TLFaderCell.h"

#include "video/timeline/TLTheme.h"

#include <QPainter>

namespace pictavo {

void TLFaderCell::drawBar(QPainter &p, const QRectF &bar, const QRectF &bounds) const {
    QPainterPath path;
    path.addRoundedRect(QRectF(bounds.center().x() - 1.5, bar.top(), 3, bar.height()), 1.5, 1.5);
    p.fillPath(path, TLTheme::faderTrack());
}

void TLFaderCell::drawKnob(QPainter &p, const QRectF &knob, const QRectF &bounds) const {
    // Built around the origin once and shared by all faders, so each draw only moves the shape and
    // its shadow to the knob's centre.
    static const QPainterPath shape = [] {
        QPainterPath path;
        path.addRoundedRect(knobRect(QPointF(0, 0)), 4, 4);
        return path;
    }();
    static const QImage shadow = makeShadow(shape, 0.45, 3);
    const QPointF centre(bounds.center().x(), knob.center().y());
    drawShadow(p, shadow, centre, QPointF(0, 1));
    p.fillPath(shape.translated(centre), TLTheme::faderKnob());
    // The grip line is drawn without the shadow.
    const QRectF body = knobRect(centre);
    // Inset 3 points from each side, leaving 7 of the knob's 13.
    p.fillRect(QRectF(body.left() + 3, body.center().y() - 0.5, body.width() - 6, 1),
               QColor::fromRgbF(0, 0, 0, 0.35f));
}

} // namespace pictavo
