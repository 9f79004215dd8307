#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

namespace pictavo {

// Who waits for a video to be ready. Loading a movie is asynchronous and a new load may start
// before the last one is ready, so every load gets a number (its generation): a ready step
// releases only the waiters of its own load, starting a load releases every older waiter with
// false, and a waiter whose time-out passes first gets false. Each waiter's completion runs
// exactly once, on the main thread. A completion may start another wait or load. Waiters still
// waiting when these go (the editor closed) hear false from the event loop once the owner is
// gone: their callers reply instead of waiting for ever, and find no half-destroyed editor.
class VideoLoadWaiters {
public:
    using Completion = std::function<void(bool ready)>;
    // Runs `action` once, `seconds` from now, on the main thread.
    using Timer = std::function<void(double seconds, std::function<void()> action)>;

    // Without a timer, a QTimer single shot that does nothing once these waiters are gone.
    explicit VideoLoadWaiters(Timer timer = {});
    ~VideoLoadWaiters();
    VideoLoadWaiters(const VideoLoadWaiters &) = delete;
    VideoLoadWaiters &operator=(const VideoLoadWaiters &) = delete;

    // A new load: its number; every waiter of an older load is released with false.
    std::int64_t beginLoad();
    // The ready step of load `generation` finished: its waiters are released with true.
    void fulfillVideoReady(std::int64_t generation);
    // Waits for the current load: at once true when it is ready already (and a video is shown),
    // else when it gets ready, false on a newer load or once `timeoutSeconds` pass.
    void await(double timeoutSeconds, bool inVideoMode, Completion done);

    std::int64_t videoLoadGeneration() const { return videoLoadGeneration_; }
    std::int64_t videoReadyDoneGeneration() const { return videoReadyDoneGeneration_; }
    bool isReady() const { return videoReadyDoneGeneration_ >= videoLoadGeneration_; }
    std::size_t waiting() const { return waiters_.size(); }

private:
    struct Waiter {
        std::int64_t id;
        std::int64_t generation;
        Completion done;
    };
    // Removes the waiters `matches` picks, keeping the order of the rest, then resumes them.
    void release(const std::function<bool(const Waiter &)> &matches, bool ready);

    Timer timer_;
    QObject guard_; // the default timer's actions die with it
    std::int64_t videoLoadGeneration_ = 0;
    std::int64_t videoReadyDoneGeneration_ = 0;
    std::int64_t lastWaiterID_ = 0;
    std::vector<Waiter> waiters_;
};

} // namespace pictavo
