#include "kit/accordion/AccordionChevron.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace pictavo {

AccordionChevron::AccordionChevron(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccordionChevron::setOpen(bool open, bool animated) {
    if (open == open_)
        return;
    open_ = open;
    const double target = open ? 90 : 0;
    if (turn_) {
        turn_->stop();
        turn_->deleteLater();
        turn_ = nullptr;
    }
    if (!animated || !isVisible()) {
        rotation_ = target;
        update();
        return;
    }
    turn_ = new QVariantAnimation(this);
    turn_->setStartValue(rotation_);
    turn_->setEndValue(target);
    turn_->setDuration(250);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        rotation_ = v.toDouble();
        update();
    });
    turn_->start();
}

void AccordionChevron::paintEvent(QPaintEvent *) {
    // Drawn in a 24-unit square with y up, as the arrow's points are given; the turn is about
    // the centre.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width() / 24.0, h = height();
    p.translate(width() / 2.0, h / 2.0);
    p.rotate(rotation_);
    p.translate(-width() / 2.0, -h / 2.0);
    // (9s, h − 5s) → (16s, h − 12s) → (9s, h − 19s) with y up lie 5s, 12s and 19s below the top.
    QPainterPath path;
    path.moveTo(9 * s, 5 * s);
    path.lineTo(16 * s, 12 * s);
    path.lineTo(9 * s, 19 * s);
    p.setPen(
        QPen(QColor::fromRgbF(1, 1, 1, 0.4f), 2.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

ChevronView::ChevronView(QWidget *parent)
    : QWidget(parent), strokeColor(QColor::fromRgbF(1, 1, 1, 0.4f)) {}

void ChevronView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width() / 24.0;
    // (5s, h − 9s) → (12s, h − 16s) → (19s, h − 9s) with y up: 9s and 16s below the top.
    QPainterPath path;
    path.moveTo(5 * s, 9 * s);
    path.lineTo(12 * s, 16 * s);
    path.lineTo(19 * s, 9 * s);
    p.setPen(QPen(strokeColor, 2.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

} // namespace pictavo
