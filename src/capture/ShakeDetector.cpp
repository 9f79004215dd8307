/*
 * Turns pointer motion into shake events by counting quick horizontal turns within a sliding time
 * window. Motion events from the hook are stamped with a monotonic clock and fed to handle(),
 * which measures the running swing and notes a reversal when a long and fast enough one ends.
 * setStrictness() moves the three thresholds together.
 */
#include "capture/ShakeDetector.h"

#include "platform/PointerHook.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

ShakeDetector *g_current = nullptr;

double mediaTime() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ShakeDetector::~ShakeDetector() {
    if (subscription_)
        PointerHook::shared().unsubscribe(subscription_);
    if (g_current == this)
        g_current = nullptr;
}

ShakeDetector *ShakeDetector::current() {
    return g_current;
}

void ShakeDetector::setStrictness(double s) {
    // NaN is caught apart because std::clamp would let it through.
    s = std::isnan(s) ? 0 : std::clamp(s, 0.0, 1.0);
    // Strictness 0 needs 3 reversals of 30 points within 0.42 s each, 0.5 needs 5 of 55 within
    // 0.30 s, and 1 needs 7 of 80 within 0.18 s.
    requiredReversals_ = static_cast<int>(std::lround(4 * s + 3));
    minSwing_ = 30 + 50 * s;
    maxSwingDuration_ = 0.42 - 0.24 * s;
}

bool ShakeDetector::start() {
    if (subscription_)
        return true;
    subscription_ = PointerHook::shared().subscribe([this](const PointerHook::Event &e) {
        if (e.kind == PointerHook::Event::Kind::motion)
            handle(e.position, mediaTime(), e.buttonsDown);
    });
    if (!subscription_)
        return false;
    g_current = this;
    return true;
}

void ShakeDetector::reset() {
    reversals_.clear();
    lastPos_.reset();
    swingDistance_ = 0;
    swingStart_ = 0;
    swingDirection_ = 0;
}

void ShakeDetector::handle(QPointF p, double t, bool buttonDown) {
    if (buttonDown) {
        reset();
        return;
    }
    if (lastPos_) {
        const double dx = p.x() - lastPos_->x();
        if (dx != 0) {
            const int d = dx > 0 ? 1 : -1;
            if (d == swingDirection_) {
                swingDistance_ += dx;
            } else {
                // No swing running yet counts as an endless one, so the first turn never counts.
                const double took =
                    swingStart_ == 0 ? std::numeric_limits<double>::infinity() : t - swingStart_;
                // The distance is signed, hence the abs: at the initial thresholds, 60 points left
                // in 0.1 s count once the pointer turns right.
                if (std::abs(swingDistance_) >= minSwing_ && took <= maxSwingDuration_)
                    reversals_.push_back(t);
                swingDirection_ = d;
                swingDistance_ = dx;
                swingStart_ = t;
            }
            std::erase_if(reversals_, [&](double r) { return t - r > window; });
            if (static_cast<int>(reversals_.size()) >= requiredReversals_ &&
                t - lastTrigger_ > cooldown) {
                // The next shake starts from nothing: a zero start marks the rest of this swing as
                // untimed, so its end is not counted.
                reversals_.clear();
                swingDistance_ = 0;
                swingStart_ = 0;
                lastTrigger_ = t;
                if (onShake)
                    onShake();
            }
        }
    }
    lastPos_ = p;
}

} // namespace pictavo
