#pragma once

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace pictavo {

// A picture of the screen and when it was taken, in seconds from the recording's first frame.
struct TimedFrame {
    QImage image;
    double seconds = 0;
};

// The hand-over between a recording's capture thread and its encoder thread. At most `capacity`
// frames wait; when the encoder lags that far behind, the oldest waiting frame is dropped (and
// counted) so that the movie keeps following the screen. The frames that survive keep their
// capture times, so a gap in the movie stays where it happened instead of shifting what follows.
class FrameQueue {
public:
    explicit FrameQueue(std::size_t capacity);

    // Adds a frame; false (and the frame is not kept) once the queue is closed.
    bool push(TimedFrame frame);
    // Waits for the next frame; none once the queue is closed and every waiting frame was taken.
    std::optional<TimedFrame> pop();
    // No more frames come; the waiting ones are still handed out.
    void close();
    // No more frames come, and the waiting ones are thrown away.
    void discard();

    std::size_t capacity() const { return capacity_; }
    // Frames thrown away because the queue was full.
    std::int64_t dropped() const;
    // The most frames that ever waited at once.
    std::size_t highWater() const;

    // Half a second of frames, as long as they fit in 256 MiB, and never fewer than 2 (the
    // encoder then always has the next frame while the capture takes the one after).
    static std::size_t capacityFor(QSize frame, int fps);

private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TimedFrame> frames_;
    std::int64_t dropped_ = 0;
    std::size_t highWater_ = 0;
    bool closed_ = false;
};

} // namespace pictavo
