#pragma once

#include <QAnimationDriver>

namespace pictavo::test {

// The clock of the thread's animations (fades, slides), moved by the test alone: while one is
// alive, a running animation advances only by what `advanceBy` adds, however long the event loop
// takes. Its time, like that of Qt's own clock, counts from the moment animations start to run.
class SteppedAnimationClock : public QAnimationDriver {
public:
    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }
    SteppedAnimationClock(const SteppedAnimationClock &) = delete;
    SteppedAnimationClock &operator=(const SteppedAnimationClock &) = delete;

    qint64 elapsed() const override { return now_; }
    // Moves the clock on and lets the running animations catch up with it.
    void advanceBy(qint64 ms) {
        now_ += ms;
        advance();
    }

protected:
    void start() override {
        now_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
};

} // namespace pictavo::test
