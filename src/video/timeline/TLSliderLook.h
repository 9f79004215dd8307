#pragma once

#include <QImage>
#include <QPainterPath>
#include <QProxyStyle>

class QSlider;

namespace pictavo {

// The common part of the timeline's slider looks: a style set on one QSlider that paints the
// slider's bar and knob itself and leaves everything else (geometry, events) to the base style.
// Both the bar and the knob are centred across the track on the slider's own rectangle.
class TLSliderLook : public QProxyStyle {
public:
    TLSliderLook();

    // Gives `slider` this look; the slider owns the style from then on.
    static void install(QSlider *slider, TLSliderLook *look);

    // Length of the knob along the track, in points.
    virtual double knobThickness() const = 0;
    // `bar` is the track rectangle, `knob` the knob rectangle, `bounds` the control's rectangle.
    virtual void drawBar(QPainter &p, const QRectF &bar, const QRectF &bounds) const = 0;
    virtual void drawKnob(QPainter &p, const QRectF &knob, const QRectF &bounds) const = 0;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

protected:
    // A soft shadow of `shape` (in points, around the origin): the shape filled black at `alpha`
    // and blurred with `blur` points of radius, at twice the point size. Knobs make theirs once and
    // keep it, so a draw costs one image blit instead of a blur.
    static QImage makeShadow(const QPainterPath &shape, double alpha, double blur);
    // Draws a shadow made by makeShadow for a shape placed at `origin`, moved by `offset`.
    static void drawShadow(QPainter &p, const QImage &shadow, QPointF origin, QPointF offset);
};

} // namespace pictavo
