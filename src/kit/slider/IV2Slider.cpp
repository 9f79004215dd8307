/*
 * Turns mouse and key input into values and paints the result. Input never changes the stored
 * value here: it is only reported through onMoved, and the knob moves once the owner answers with
 * setValue. A press sets the tracking flag and the grab offset that later moves and the release
 * rely on.
 */
#include "kit/slider/IV2Slider.h"

#include "kit/inspector/IV2.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo {

IV2Slider::IV2Slider(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(22);
    setAttribute(Qt::WA_Hover);
}

void IV2Slider::setRange(double min, double max) {
    min_ = min;
    // A reversed range collapses to its lower end, so 5 to 3 becomes 5 to 5; std::clamp needs its
    // bounds in order.
    max_ = std::max(min, max);
    value_ = std::clamp(value_, min_, max_);
    update();
}

void IV2Slider::setValue(double v) {
    const double c = std::clamp(v, min_, max_);
    if (c == value_)
        return;
    value_ = c;
    update();
}

double IV2Slider::knobCentreX(double v) const {
    const double f = max_ > min_ ? (v - min_) / (max_ - min_) : 0;
    // Half a knob is kept free at both ends so the knob stays inside: a width of 113 gives centres
    // from 6.5 to 106.5.
    return knobDiameter / 2 + f * (width() - knobDiameter);
}

double IV2Slider::valueAtX(double x) const {
    const double usable = width() - knobDiameter;
    if (usable <= 0 || max_ <= min_)
        return min_;
    // The inverse of knobCentreX: at width 113 and range 0 to 1, x = 31.5 gives 25 / 100 = 0.25.
    const double f = std::clamp((x - knobDiameter / 2) / usable, 0.0, 1.0);
    return min_ + f * (max_ - min_);
}

void IV2Slider::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const QRectF track(0, cy - 2, width(), 4);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, 2, 2);
    p.fillPath(trackPath, IV2::trackBG());
    const double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    // Ends under the knob's centre. In a widget narrower than the knob the sum can drop below 0,
    // as with width 4 at the maximum: -9 + 6.5.
    const double filled = std::max(0.0, f * (track.width() - knobDiameter) + knobDiameter / 2);
    QPainterPath fillPath;
    fillPath.addRoundedRect(QRectF(0, cy - 2, filled, 4), 2, 2);
    QColor brand = IV2::brand();
    if (!isEnabled())
        brand.setAlphaF(0.4f);
    p.fillPath(fillPath, brand);
    // Knob with a soft shadow one point below.
    const QPointF c(knobCentreX(value_), cy);
    // Three translucent discs of radius 8, 7.5 and 7 overlap, so the shadow fades towards its
    // edge.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(QPointF(c.x(), c.y() + 1), knobDiameter / 2 + i * 0.5,
                      knobDiameter / 2 + i * 0.5);
    }
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    p.drawEllipse(c, knobDiameter / 2, knobDiameter / 2);
}

void IV2Slider::report(double v, SliderCore::Phase phase) {
    if (onMoved)
        onMoved(v, phase);
}

void IV2Slider::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        e->ignore();
        return;
    }
    const double x = e->position().x();
    const double knob = knobCentreX(value_);
    // With the knob at 50, a press at 53 stores -3, so the knob does not jump to the pointer.
    // Further than 6.5 away the offset is 0 and the press position itself counts.
    grabOffset_ = std::abs(x - knob) <= knobDiameter / 2 ? knob - x : 0;
    tracking_ = true;
    const double v = valueAtX(x + grabOffset_);
    report(v, SliderCore::Phase::press);
}

void IV2Slider::mouseMoveEvent(QMouseEvent *e) {
    if (!tracking_)
        return;
    report(valueAtX(e->position().x() + grabOffset_), SliderCore::Phase::move);
}

void IV2Slider::mouseReleaseEvent(QMouseEvent *e) {
    if (!tracking_ || e->button() != Qt::LeftButton)
        return;
    // Cleared before the report, so tracking has already ended when the callback runs.
    tracking_ = false;
    report(valueAtX(e->position().x() + grabOffset_), SliderCore::Phase::release);
}

void IV2Slider::keyPressEvent(QKeyEvent *e) {
    const double step = (max_ - min_) / 20;
    double v = value_;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        v -= step;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        v += step;
        break;
    case Qt::Key_Home:
        v = min_;
        break;
    case Qt::Key_End:
        v = max_;
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    v = std::clamp(v, min_, max_);
    // At an end of the range the key changes nothing and is not reported.
    if (v != value_)
        report(v, SliderCore::Phase::keyboard);
}

} // namespace pictavo
