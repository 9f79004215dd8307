/*
 * Runs a ticker thread that calls the subscribers at a fixed interval, and only while there are
 * some. The first `subscribe` starts a thread under a new generation number, the last
 * `unsubscribe` clears `running_` and retires it, and `run` checks both to know when to leave.
 * `lock_` guards the subscribers and the thread state.
 */
#include "terminal/view/gpu/DisplayLinkHub.h"

#include "platform/ScreenFrameRate.h"

#include <cmath>
#include <vector>

namespace pictavo::term {

DisplayLinkHub::DisplayLinkHub(std::chrono::nanoseconds interval) : interval_(interval) {}

DisplayLinkHub::~DisplayLinkHub() {
    std::thread thread;
    {
        std::lock_guard lock(lock_);
        subscribers_.clear();
        running_ = false;
        thread = std::move(thread_);
    }
    wake_.notify_all();
    retire(std::move(thread));
    std::unique_lock lock(lock_);
    // Joining covers only the current thread. A ticker detached by `retire` may still be on its
    // way out and using these members, so the count must reach zero first.
    exited_.wait(lock, [this] { return liveThreads_ == 0; });
}

DisplayLinkHub &DisplayLinkHub::shared() {
    static DisplayLinkHub hub(
        std::chrono::nanoseconds(std::int64_t(std::llround(1e9 * primaryScreenFrameSeconds()))));
    return hub;
}

void DisplayLinkHub::subscribe(const void *subscriber, std::function<void()> tick) {
    std::thread old;
    {
        std::lock_guard lock(lock_);
        subscribers_[subscriber] = std::move(tick);
        if (running_)
            return;
        running_ = true;
        ++liveThreads_;
        old = std::move(thread_);
        // The number tells tickers apart: one that is still finishing a callback when a new one
        // starts finds `running_` true again, but another generation, and ends.
        thread_ = std::thread([this, generation = ++generation_] { run(generation); });
    }
    retire(std::move(old));
}

void DisplayLinkHub::unsubscribe(const void *subscriber) {
    std::thread thread;
    {
        std::lock_guard lock(lock_);
        subscribers_.erase(subscriber);
        if (!subscribers_.empty() || !running_)
            return;
        running_ = false;
        thread = std::move(thread_);
    }
    wake_.notify_all();
    // Retired outside the lock, because the ticker must take it to leave its loop and joining
    // while holding it would deadlock.
    retire(std::move(thread));
}

bool DisplayLinkHub::running() const {
    std::lock_guard lock(lock_);
    return running_;
}

void DisplayLinkHub::retire(std::thread thread) {
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach(); // it returns right after the callback that stopped it
    else
        thread.join();
}

void DisplayLinkHub::run(std::uint64_t generation) {
    auto next = std::chrono::steady_clock::now() + interval_;
    std::unique_lock lock(lock_);
    for (;;) {
        const bool stopped =
            wake_.wait_until(lock, next, [&] { return !running_ || generation_ != generation; });
        if (stopped)
            break;
        // Counted from the last deadline, so that late wake-ups do not add up. At a 16 ms
        // interval, a tick due at 100 that wakes at 103 is followed by one at 116; waking at 120
        // gives 136.
        next += interval_;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) // fell behind (a slow subscriber): skip the missed ticks
            next = now + interval_;
        // Copied because a callback may change the map while the calls are being made.
        std::vector<std::function<void()>> callbacks;
        callbacks.reserve(subscribers_.size());
        for (const auto &[key, callback] : subscribers_)
            callbacks.push_back(callback);
        lock.unlock();
        for (const auto &callback : callbacks)
            callback();
        lock.lock();
    }
    --liveThreads_;
    exited_.notify_all();
}

} // namespace pictavo::term
