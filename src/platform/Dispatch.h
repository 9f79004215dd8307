#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pictavo {

// Where work runs. The main thread is Qt's GUI thread; UI state is touched there only.
namespace Dispatch {

bool isMainThread();

// Queues `work` on the main thread's event loop. What it captured is released there, right after
// it ran (or, should the application end first, wherever the queue is dropped).
void onMain(std::function<void()> work);

// Runs `work` on the main thread and waits for it; runs it at once when already there.
void onMainSync(const std::function<void()> &work);

// Runs `work` on the main thread, waits, and gives back what it returns; what it throws is
// thrown again here, on the caller's thread.
template <class Work> auto onMainResult(Work &&work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    std::exception_ptr error;
    onMainSync([&] {
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

// Queues `work` on the main thread after `seconds` (0 or less: on the next turn of the loop).
// Without an application object nothing could ever run it: it is dropped (and logged).
void onMainAfter(double seconds, std::function<void()> work);

// Runs `work` on a shared pool of background threads.
void background(std::function<void()> work);

} // namespace Dispatch

// A queue whose tasks run one after another, in order, on one thread of its own. The thread is
// started by the first task and ends after `idleSeconds` without one (the next task starts it
// again): a queue that a session may never use holds no thread while idle.
class SerialQueue {
public:
    explicit SerialQueue(std::string label, double idleSeconds = 10);
    ~SerialQueue(); // runs the tasks already queued, then joins
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const std::string &label() const { return label_; }
    void async(std::function<void()> work);
    // Runs `work` on the queue and waits for it. Called from the queue itself it runs inline.
    void sync(const std::function<void()> &work);
    bool isCurrent() const;

private:
    void loop();

    std::string label_;
    double idleSeconds_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    // Whether the thread has left its loop (idle) and can be joined before a new one starts.
    bool ended_ = false;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
};

} // namespace pictavo
