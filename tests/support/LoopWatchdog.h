#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <chrono>

namespace pictavo::test {

// Watches a call that must end at once although it could wait much longer (an hour's time-out
// given on purpose): if the call is still waiting after `limit`, every event loop of the thread
// is made to leave, so that a call that waited fails the test instead of hanging it.
class LoopWatchdog {
public:
    explicit LoopWatchdog(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired_ = true;
            QCoreApplication::exit(1);
        });
        timer_.start(limit);
    }

    // Stops the watch; true when it had to end the call's loops. The loops that start after a
    // firing would leave at once too: one run of the application's loop resets that.
    bool fired() {
        timer_.stop();
        if (fired_ && !reset_) {
            reset_ = true;
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        return fired_;
    }

private:
    QTimer timer_;
    bool fired_ = false, reset_ = false;
};

} // namespace pictavo::test
