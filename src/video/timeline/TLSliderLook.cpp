#include "video/timeline/TLSliderLook.h"

#include "imaging/GaussianBlur.h"

#include <QPainter>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <cmath>

namespace pictavo {

namespace {
// Pixels per point of the cached shadow images.
constexpr double kShadowScale = 2.0;
} // namespace

// Fusion as the base: the same track and knob geometry on every desktop style.
TLSliderLook::TLSliderLook() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TLSliderLook::install(QSlider *slider, TLSliderLook *look) {
    look->setParent(slider);
    slider->setStyle(look);
}

void TLSliderLook::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const {
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_Slider || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRectF bar = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRectF knob = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    // Without a widget the rectangle passed in stands for the control's bounds.
    const QRectF bounds = widget ? QRectF(widget->rect()) : QRectF(slider->rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    drawBar(*painter, bar, bounds);
    drawKnob(*painter, knob, bounds);
    painter->restore();
}

int TLSliderLook::pixelMetric(PixelMetric metric, const QStyleOption *option,
                              const QWidget *widget) const {
    if (metric == PM_SliderLength)
        return int(std::lround(knobThickness()));
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QImage TLSliderLook::makeShadow(const QPainterPath &shape, double alpha, double blur) {
    // A margin of the blur's reach on every side; the blur radius is twice the deviation.
    const double margin = std::ceil(blur * 2 + 1);
    const QRectF box = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage img((box.size() * kShadowScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kShadowScale, kShadowScale);
        p.translate(-box.topLeft());
        p.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(alpha)));
    }
    img = GaussianBlur::apply(img, blur / 2 * kShadowScale);
    img.setDevicePixelRatio(kShadowScale);
    img.setOffset((box.topLeft() * kShadowScale).toPoint());
    return img;
}

void TLSliderLook::drawShadow(QPainter &p, const QImage &shadow, QPointF origin, QPointF offset) {
    const QPointF topLeft = origin + offset + QPointF(shadow.offset()) / kShadowScale;
    p.drawImage(topLeft, shadow);
}

} // namespace pictavo
