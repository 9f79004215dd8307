#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace pictavo::term {

// One ticker thread for every terminal that renders on a render thread, firing at the screen's
// refresh interval while anyone is subscribed. Subscribers are called outside the hub's lock, on
// the ticker thread, so that a callback may subscribe or unsubscribe.
class DisplayLinkHub {
public:
    explicit DisplayLinkHub(std::chrono::nanoseconds interval);
    ~DisplayLinkHub();
    DisplayLinkHub(const DisplayLinkHub &) = delete;
    DisplayLinkHub &operator=(const DisplayLinkHub &) = delete;

    // The process's hub, ticking at the primary screen's refresh rate (60 Hz when unknown).
    static DisplayLinkHub &shared();

    // Replaces an earlier callback of the same subscriber; starts the ticker when it is stopped.
    void subscribe(const void *subscriber, std::function<void()> tick);
    // Stops the ticker when no subscriber remains.
    void unsubscribe(const void *subscriber);
    bool running() const;
    std::chrono::nanoseconds interval() const { return interval_; }

private:
    void run(std::uint64_t generation);
    // Joins a retired ticker, or lets it finish alone when it is the calling thread.
    void retire(std::thread thread);

    const std::chrono::nanoseconds interval_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable exited_;
    std::unordered_map<const void *, std::function<void()>> subscribers_;
    std::thread thread_;
    std::uint64_t generation_ = 0;
    bool running_ = false;
    int liveThreads_ = 0;
};

} // namespace pictavo::term
