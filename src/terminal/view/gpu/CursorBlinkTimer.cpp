/*
 * Flips a shown or hidden phase on a repeating timer; `update` starts or stops it, and each flip
 * calls back.
 */
#include "terminal/view/gpu/CursorBlinkTimer.h"

#include <QTimer>

namespace pictavo::term {

CursorBlinkTimer::CursorBlinkTimer(QObject *owner, std::function<void()> onToggle)
    : timer_(new QTimer(owner)), onToggle_(std::move(onToggle)) {
    timer_->setInterval(halfPeriodMs);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { toggle(); });
}

CursorBlinkTimer::~CursorBlinkTimer() {
    // Null once the owner has deleted the timer, and deleting null does nothing.
    delete timer_.data();
}

void CursorBlinkTimer::update(bool shouldBlink) {
    if (!timer_)
        return;
    if (shouldBlink) {
        // Starting an active timer again would restart its interval, so frames arriving faster
        // than that would keep the phase from turning.
        if (!timer_->isActive()) {
            on_ = true;
            timer_->start();
        }
        return;
    }
    timer_->stop();
    on_ = true;
}

bool CursorBlinkTimer::running() const {
    return timer_ && timer_->isActive();
}

void CursorBlinkTimer::setHalfPeriodMs(int ms) {
    if (timer_)
        timer_->setInterval(ms);
}

void CursorBlinkTimer::toggle() {
    on_ = !on_;
    if (onToggle_)
        onToggle_();
}

} // namespace pictavo::term
