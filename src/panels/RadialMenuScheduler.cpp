/*
 * Builds a scheduler from an elapsed-time clock and single-shot timers that test their cancel flag
 * just before running.
 */
#include "panels/RadialMenuScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>

namespace pictavo {

RadialMenuScheduler RadialMenuScheduler::mainLoop() {
    RadialMenuScheduler s;
    s.now = [] {
        // One clock serves all schedulers made here, so their times compare.
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return static_cast<double>(clock.nsecsElapsed()) / 1e9;
    };
    s.after = [](double seconds, std::function<void()> work) {
        auto flag = std::make_shared<bool>(false);
        // Even a zero or negative delay waits for the event loop.
        const int ms = seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0;
        QTimer::singleShot(ms, QCoreApplication::instance(), [flag, work = std::move(work)] {
            if (!*flag)
                work();
        });
        return flag;
    };
    return s;
}

} // namespace pictavo
