/*
 * Passes frames between threads through a deque under one mutex. push() makes room by giving up
 * the oldest frame instead of waiting, while pop() blocks until there is a frame or the queue is
 * closed. Closing is final, so each run needs a new queue.
 */
#include "capture/recording/FrameQueue.h"

#include <algorithm>

namespace pictavo {

// A capacity of zero would make push() take the front of an empty deque.
FrameQueue::FrameQueue(std::size_t capacity) : capacity_(std::max<std::size_t>(1, capacity)) {}

bool FrameQueue::push(TimedFrame frame) {
    // The frame pushed out is released outside the lock: freeing a large picture takes a moment.
    std::optional<TimedFrame> pushedOut;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        if (frames_.size() >= capacity_) {
            pushedOut = std::move(frames_.front());
            frames_.pop_front();
            ++dropped_;
        }
        frames_.push_back(std::move(frame));
        highWater_ = std::max(highWater_, frames_.size());
    }
    ready_.notify_one();
    return true;
}

std::optional<TimedFrame> FrameQueue::pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !frames_.empty(); });
    // The wait ends with an empty deque only once the queue is closed, so frames left by close()
    // are drained first.
    if (frames_.empty())
        return std::nullopt;
    TimedFrame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

void FrameQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

void FrameQueue::discard() {
    // Declared outside the locked block, so the pictures are freed after the mutex is released.
    // They do not count as dropped.
    std::deque<TimedFrame> thrown;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        thrown.swap(frames_);
    }
    ready_.notify_all();
}

std::int64_t FrameQueue::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::size_t FrameQueue::highWater() const {
    std::lock_guard lock(mutex_);
    return highWater_;
}

// At 30 fps, 1920 x 1080 gives min(15, 32) = 15 frames; at 60 fps, 3840 x 2160 gives min(30, 8) =
// 8. Raising each input to at least 1 avoids dividing by zero.
std::size_t FrameQueue::capacityFor(QSize frame, int fps) {
    const std::size_t halfSecond = std::size_t(std::max(1, fps) + 1) / 2;
    const std::size_t bytes =
        std::size_t(std::max(1, frame.width())) * std::size_t(std::max(1, frame.height())) * 4;
    const std::size_t fit = (std::size_t(256) << 20) / bytes;
    return std::max<std::size_t>(2, std::min(halfSecond, fit));
}

} // namespace pictavo
