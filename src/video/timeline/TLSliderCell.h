#pragma once

#include "video/timeline/TLSliderLook.h"

namespace pictavo {

// The timeline's thin horizontal slider: a 3-point rounded bar and a 12-point round knob with a
// soft shadow.
class TLSliderCell : public TLSliderLook {
public:
    double knobThickness() const override { return 12; }
    void drawBar(QPainter &p, const QRectF &bar, const QRectF &bounds) const override;
    void drawKnob(QPainter &p, const QRectF &knob, const QRectF &bounds) const override;
};

} // namespace pictavo
