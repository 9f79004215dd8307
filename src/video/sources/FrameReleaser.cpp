/*
 * Queues frames under a mutex for one worker thread, which swaps the whole queue out and frees it
 * with the mutex unlocked, so a caller does not wait behind the freeing.
 */
#include "video/sources/FrameReleaser.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pictavo::FrameReleaser {

namespace {

class Releaser {
public:
    Releaser() : thread_([this] { run(); }) {}
    ~Releaser() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void release(AVFramePtr frame) {
        {
            std::lock_guard lock(mutex_);
            if (!quit_) {
                frames_.push_back(std::move(frame));
                wake_.notify_one();
                return;
            }
        }
        frame.reset(); // after the thread has gone: here
    }

private:
    void run() {
        std::vector<AVFramePtr> freeing;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !frames_.empty(); });
            freeing.swap(frames_);
            // Read under the same lock as the swap. Once quit_ is set, release() queues nothing
            // more, so this round holds the last frames and the thread may end after freeing them.
            const bool last = quit_;
            lock.unlock();
            freeing.clear();
            lock.lock();
            if (last && frames_.empty())
                return;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<AVFramePtr> frames_;
    bool quit_ = false;
    std::thread thread_; // last: started once the rest is made
};

} // namespace

void release(AVFramePtr frame) {
    // Made by the first call; its destructor at exit joins the thread.
    static Releaser releaser;
    releaser.release(std::move(frame));
}

} // namespace pictavo::FrameReleaser
