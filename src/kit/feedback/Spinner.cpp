/*
 * Draws twelve spokes whose fading tail turns by one spoke per 80 ms tick, a full turn in 960 ms;
 * the timer runs only between show and hide.
 */
#include "kit/feedback/Spinner.h"

#include "kit/theme/EditorTheme.h"

#include <QPainter>

namespace pictavo {

Spinner::Spinner(QWidget *parent) : QWidget(parent) {
    setFixedSize(16, 16);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
}

void Spinner::showEvent(QShowEvent *) {
    timer_.start();
}
void Spinner::hideEvent(QHideEvent *) {
    timer_.stop();
}

void Spinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = EditorTheme::textDim();
        // At step 0 spoke 0 has alpha 0.15 and spoke 11 has 1.0; at step 1 spoke 0 becomes the
        // opaque one.
        c.setAlphaF(float(0.15 + 0.85 * ((i + 12 - step_) % 12) / 11.0));
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -4), QPointF(0, -7));
        p.rotate(30);
    }
}

} // namespace pictavo
