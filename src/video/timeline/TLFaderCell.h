#pragma once

#include "video/timeline/TLSliderLook.h"

namespace pictavo {

// The mixer's vertical fader: a 3-point rounded bar and a 13 x 20 knob with rounded corners, a
// soft shadow and a 7-point grip line across its middle.
class TLFaderCell : public TLSliderLook {
public:
    double knobThickness() const override { return 20; }
    void drawBar(QPainter &p, const QRectF &bar, const QRectF &bounds) const override;
    void drawKnob(QPainter &p, const QRectF &knob, const QRectF &bounds) const override;

    // The knob's rectangle for a knob centred at `centre`.
    static QRectF knobRect(QPointF centre) { return {centre.x() - 6.5, centre.y() - 10, 13, 20}; }
};

} // namespace pictavo
