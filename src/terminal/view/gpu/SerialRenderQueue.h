#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pictavo::term {

// One worker thread running jobs in the order they were posted: the render thread. Destruction
// runs the jobs already posted, then joins.
class SerialRenderQueue {
public:
    explicit SerialRenderQueue(std::string label);
    ~SerialRenderQueue();
    SerialRenderQueue(const SerialRenderQueue &) = delete;
    SerialRenderQueue &operator=(const SerialRenderQueue &) = delete;

    void post(std::function<void()> job);
    const std::string &label() const { return label_; }

private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace pictavo::term
