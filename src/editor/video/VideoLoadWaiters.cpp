/*
 * Keeps the open waits in one list and answers them through one private step: a new load, a
 * finished ready step and an expired timer differ only in which waiters they pick and what they
 * tell them. Two counters, the last load started and the last made ready, decide whether a wait is
 * answered at once or queued.
 */
#include "editor/video/VideoLoadWaiters.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace pictavo {

VideoLoadWaiters::VideoLoadWaiters(Timer timer) : timer_(std::move(timer)) {
    if (!timer_)
        timer_ = [this](double seconds, std::function<void()> action) {
            // A non-finite time-out counts as 0. The cap of 2.0e9 ms keeps the cast within a
            // 32-bit int: 1.5 seconds give 1500, 1e10 seconds give 2000000000.
            const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000, 0.0, 2.0e9) : 0;
            QTimer::singleShot(static_cast<int>(ms),
                               [guard = QPointer<QObject>(&guard_), action = std::move(action)] {
                                   if (guard)
                                       action();
                               });
        };
}

VideoLoadWaiters::~VideoLoadWaiters() {
    QObject *loop = QCoreApplication::instance();
    for (Waiter &w : waiters_) {
        if (loop)
            QMetaObject::invokeMethod(
                loop, [done = std::move(w.done)] { done(false); }, Qt::QueuedConnection);
        else
            w.done(false); // no event loop left to wait for
    }
}

std::int64_t VideoLoadWaiters::beginLoad() {
    const std::int64_t g = ++videoLoadGeneration_;
    release([g](const Waiter &w) { return w.generation < g; }, false);
    return g;
}

void VideoLoadWaiters::fulfillVideoReady(std::int64_t generation) {
    videoReadyDoneGeneration_ = std::max(videoReadyDoneGeneration_, generation);
    release([generation](const Waiter &w) { return w.generation == generation; }, true);
}

void VideoLoadWaiters::await(double timeoutSeconds, bool inVideoMode, Completion done) {
    if (inVideoMode && isReady()) {
        done(true);
        return;
    }
    const std::int64_t id = ++lastWaiterID_;
    waiters_.push_back({id, videoLoadGeneration_, std::move(done)});
    timer_(timeoutSeconds,
           [this, id] { release([id](const Waiter &w) { return w.id == id; }, false); });
}

void VideoLoadWaiters::release(const std::function<bool(const Waiter &)> &matches, bool ready) {
    // The picked waiters leave waiters_ before any completion runs, so a completion that calls
    // await or beginLoad can change the list without upsetting the loop below.
    std::vector<Waiter> released;
    auto keep = std::stable_partition(waiters_.begin(), waiters_.end(),
                                      [&](const Waiter &w) { return !matches(w); });
    std::move(keep, waiters_.end(), std::back_inserter(released));
    waiters_.erase(keep, waiters_.end());
    for (Waiter &w : released)
        w.done(ready);
}

} // namespace pictavo
