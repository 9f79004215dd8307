#include "terminal/view/widgets/TerminalProgressBarView.h"

#include <QApplication>
#include <QEasingCurve>
#include <QPainter>
#include <QPalette>
#include <QVariantAnimation>
#include <cmath>

namespace pictavo::term {

namespace {

const QColor systemOrange(255, 149, 0);
const QColor systemRed(255, 59, 48);

} // namespace

TerminalProgressBarView::TerminalProgressBarView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

double TerminalProgressBarView::slideCentre(double seconds, double width) {
    const double segment = width * barWidthRatio;
    const double from = segment / 2, to = width - segment / 2;
    double t = std::fmod(seconds, 2 * indeterminateDuration);
    if (t < 0)
        t += 2 * indeterminateDuration;
    const double progress = t <= indeterminateDuration
                                ? t / indeterminateDuration
                                : (2 * indeterminateDuration - t) / indeterminateDuration;
    return from + (to - from) * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(progress);
}

void TerminalProgressBarView::stopGrow() {
    delete grow_;
    grow_ = nullptr;
}

void TerminalProgressBarView::stopSlide() {
    delete slide_;
    slide_ = nullptr;
}

void TerminalProgressBarView::apply(State state, std::optional<std::uint8_t> progress) {
    state_ = state;
    progress_ = progress;
    setVisible(state != State::remove);
    if (state == State::remove) {
        stopSlide();
        return;
    }
    switch (state) {
    case State::pause:
        barColor_ = systemOrange;
        break;
    case State::error:
        barColor_ = systemRed;
        break;
    default:
        barColor_ = QApplication::palette().color(QPalette::Highlight);
        break;
    }
    trackColor_ = barColor_;
    trackColor_.setAlphaF(float(trackAlpha));
    if (!progress_)
        layoutIndeterminate();
    else
        layoutDeterminate(true);
    update();
}

void TerminalProgressBarView::layoutDeterminate(bool animated) {
    trackVisible_ = false;
    stopSlide();
    stopGrow();
    const double target = width() * double(std::min<std::uint8_t>(*progress_, 100)) / 100;
    const double from = bar_.width();
    bar_ = QRectF(0, 0, animated ? from : target, height());
    if (!animated || from == target) {
        bar_.setWidth(target);
        update();
        return;
    }
    grow_ = new QVariantAnimation(this);
    grow_->setStartValue(from);
    grow_->setEndValue(target);
    grow_->setDuration(int(determinateDuration * 1000));
    grow_->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        bar_.setWidth(v.toDouble());
        update();
    });
    grow_->start();
}

void TerminalProgressBarView::layoutIndeterminate() {
    trackVisible_ = true;
    stopGrow();
    stopSlide();
    const double w = width(), segment = w * barWidthRatio;
    bar_ = QRectF(0, 0, segment, height());
    update();
    if (!(segment > 0 && segment < w))
        return;
    // Restarts from the leading end on every layout.
    slide_ = new QVariantAnimation(this);
    slide_->setStartValue(0.0);
    slide_->setEndValue(2 * indeterminateDuration);
    slide_->setDuration(int(2 * indeterminateDuration * 1000));
    slide_->setLoopCount(-1);
    QObject::connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double centre = slideCentre(v.toDouble(), width());
        bar_.moveLeft(centre - bar_.width() / 2);
        update();
    });
    slide_->start();
}

void TerminalProgressBarView::resizeEvent(QResizeEvent *) {
    if (!isVisible() || state_ == State::remove)
        return;
    if (!progress_)
        layoutIndeterminate();
    else
        layoutDeterminate(false);
}

void TerminalProgressBarView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (trackVisible_)
        painter.fillRect(rect(), trackColor_);
    if (!bar_.isEmpty())
        painter.fillRect(bar_, barColor_);
}

} // namespace pictavo::term
