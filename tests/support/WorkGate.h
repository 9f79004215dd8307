#pragma once

#include <condition_variable>
#include <mutex>

namespace pictavo::test {

// A gate that fake background work waits at while a test changes things under it: closed, a
// worker's pass() blocks until the test opens it again.
class WorkGate {
public:
    void close() {
        std::lock_guard lock(m_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void pass() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
};

} // namespace pictavo::test
