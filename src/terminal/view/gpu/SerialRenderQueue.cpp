/*
 * Jobs pass through one locked deque from any posting thread to the single worker, which sleeps on
 * the condition variable while there are none.
 */
#include "terminal/view/gpu/SerialRenderQueue.h"

#include <pthread.h>

namespace pictavo::term {

// The thread may enter `run` at once, so `worker_` is declared last, after the members it uses.
SerialRenderQueue::SerialRenderQueue(std::string label)
    : label_(std::move(label)), worker_([this] { run(); }) {}

SerialRenderQueue::~SerialRenderQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void SerialRenderQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialRenderQueue::run() {
    // Thread names are limited to 15 bytes.
    pthread_setname_np(pthread_self(), label_.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping alone does not end the loop: the worker leaves once the deque is empty too.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run with the mutex released, so a job may itself call `post`.
        job();
    }
}

} // namespace pictavo::term
