/*
 * Paints the horizontal slider's bar and round knob for TLSliderLook. Positions along the track
 * come from the groove and handle rectangles, and both parts are centred vertically on the
 * control's bounds.
 */
#include "video/timeline/TLSliderCell.h"

#include "video/timeline/TLTheme.h"

#include <QPainter>

namespace pictavo {

void TLSliderCell::drawBar(QPainter &p, const QRectF &bar, const QRectF &bounds) const {
    QPainterPath path;
    path.addRoundedRect(QRectF(bar.left(), bounds.center().y() - 1.5, bar.width(), 3), 1.5, 1.5);
    p.fillPath(path, TLTheme::faderTrack());
}

void TLSliderCell::drawKnob(QPainter &p, const QRectF &knob, const QRectF &bounds) const {
    // The circle is centred on the origin, so one cached shape and shadow serve every slider at
    // any knob position.
    static const QPainterPath shape = [] {
        QPainterPath path;
        path.addEllipse(QRectF(-6, -6, 12, 12));
        return path;
    }();
    static const QImage shadow = makeShadow(shape, 0.4, 2);
    const QPointF centre(knob.center().x(), bounds.center().y());
    drawShadow(p, shadow, centre, QPointF(0, 0.5));
    p.fillPath(shape.translated(centre), TLTheme::faderKnob());
}

} // namespace pictavo
