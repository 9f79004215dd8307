/*
 * Turns Ctrl+wheel turns and native pinch gestures on the viewport into started, magnify and ended
 * calls. The event filter sorts the events, and two static functions turn their raw values into
 * factors. A wheel turn makes its calls within one event, while a pinch spreads them over several
 * events and keeps pinching_ set in between.
 */
#include "editor/wiring/LiveMagnify.h"

#include "editor/wiring/ZoomSteps.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

namespace pictavo {

LiveMagnify::LiveMagnify(QWidget *viewport, Hooks hooks)
    : QObject(viewport), viewport_(viewport), hooks_(std::move(hooks)) {
    viewport->installEventFilter(this);
}

double LiveMagnify::wheelFactor(QPoint angleDelta) {
    if (angleDelta.y() == 0)
        return 1;
    // A turn of 120 gives 1.25 and -120 gives 0.8; a fine turn of 30 gives about 1.057, and four
    // of those multiply up to one full notch.
    return std::pow(ZoomSteps::stepFactor, angleDelta.y() / 120.0);
}

double LiveMagnify::pinchFactor(double value) {
    const double factor = 1 + value;
    // A value of 0.1 gives 1.1; a value of -1 or less, or NaN, gives 1.
    return std::isfinite(factor) && factor > 0 ? factor : 1;
}

void LiveMagnify::begin() {
    if (hooks_.started)
        hooks_.started();
}

void LiveMagnify::end() {
    if (hooks_.ended)
        hooks_.ended();
}

bool LiveMagnify::eventFilter(QObject *watched, QEvent *event) {
    if (watched != viewport_)
        return false;
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const double factor = wheelFactor(wheel->angleDelta());
        if (factor != 1) {
            begin();
            if (hooks_.magnify)
                hooks_.magnify(factor, viewport_->mapFromGlobal(wheel->globalPosition()));
            end();
        }
        // Consumed even when the factor is 1, so that a sideways turn with Ctrl held does not
        // scroll the view.
        wheel->accept();
        return true;
    }
    if (event->type() != QEvent::NativeGesture)
        return false;
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        // A begin also opens swipes and rotations: the pinch starts at its first zoom.
        return false;
    case Qt::ZoomNativeGesture:
        if (!pinching_) {
            pinching_ = true;
            begin();
        }
        if (hooks_.magnify)
            hooks_.magnify(pinchFactor(gesture->value()),
                           viewport_->mapFromGlobal(gesture->globalPosition()));
        gesture->accept();
        return true;
    case Qt::EndNativeGesture:
        // An end with no zoom before it belongs to another gesture and is passed on, so a pinch's
        // ended call is always preceded by its started call.
        if (pinching_) {
            pinching_ = false;
            end();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace pictavo
