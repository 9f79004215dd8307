#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace pictavo::test {

// A precise single-shot timer of the test's own that marks when the thread's event loop reached
// its due time. A thread's due timers fire in the order of their due times, however late the loop
// comes to them, so a mark tells whether another of the thread's timers is due before or after
// it without reading a clock: a mark of `interval - 1 ms` started before the code under test
// starts its `interval` timer is always due first, one of `interval + 1 ms` started after it
// always later. A busy machine delays all of them alike and changes neither order.
class TimerMark {
public:
    // `atDue`, when given, runs as the mark fires: it can read what the code under test has
    // done by then.
    explicit TimerMark(std::chrono::milliseconds interval, std::function<void()> atDue = {}) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this, atDue = std::move(atDue)] {
            fired_ = true;
            if (atDue)
                atDue();
        });
        timer_.start(interval);
    }
    TimerMark(const TimerMark &) = delete;
    TimerMark &operator=(const TimerMark &) = delete;

    bool fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};

} // namespace pictavo::test
