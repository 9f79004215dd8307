#include "capture/recording/RecordingPipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace pictavo {

namespace {
using PipelineClock = std::chrono::steady_clock;

// The calling thread's processor time.
std::int64_t pipelineThreadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

double RecordingPipeline::Counts::missingPercent() const {
    const double expected = double(lastSlot + 1);
    return expected > 0 ? 100.0 * std::max(0.0, expected - double(written)) / expected : 0.0;
}

RecordingPipeline::RecordingPipeline(int fps, std::size_t queueCapacity, Stages stages)
    : fps_(std::max(1, fps)), stages_(std::move(stages)), queue_(queueCapacity) {}

RecordingPipeline::~RecordingPipeline() {
    stopCapture();
    queue_.discard();
    joinAll();
}

std::int64_t RecordingPipeline::slotOf(double seconds, int fps) {
    // A frame belongs to the slot it was taken in. The capture wakes at a slot's start or just
    // after, and the small allowance keeps a moment computed as 2.9999999 slots in slot 3.
    return std::int64_t(std::floor(std::max(0.0, seconds) * double(std::max(1, fps)) + 1e-6));
}

std::optional<std::string> RecordingPipeline::start() {
    {
        std::lock_guard lock(wakeMutex_);
        running_ = true;
    }
    encoder_ = std::thread([this] { encodeLoop(); });
    capture_ = std::thread([this] { captureLoop(); });
    std::optional<std::string> failure;
    {
        std::unique_lock lock(startMutex_);
        started_.wait(lock, [this] { return firstFrame_.has_value(); });
        failure = *firstFrame_;
    }
    if (failure) {
        stopCapture();
        queue_.discard();
        joinAll();
    }
    return failure;
}

void RecordingPipeline::stopCapture() {
    {
        std::lock_guard lock(wakeMutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (capture_.joinable())
        capture_.join();
}

RecordingPipeline::Counts RecordingPipeline::drain() {
    stopCapture();
    queue_.close();
    if (encoder_.joinable())
        encoder_.join();
    return counts();
}

RecordingPipeline::Counts RecordingPipeline::counts() const {
    Counts c;
    c.grabbed = grabbed_;
    c.written = written_;
    c.dropped = queue_.dropped() + repeated_;
    c.skipped = skipped_;
    c.lastSlot = lastSlot_;
    c.grabSeconds = double(grabNanoseconds_) / 1e9;
    c.writeSeconds = double(writeNanoseconds_) / 1e9;
    c.grabCpuSeconds = double(grabCpuNanoseconds_) / 1e9;
    c.writeCpuSeconds = double(writeCpuNanoseconds_) / 1e9;
    return c;
}

void RecordingPipeline::joinAll() {
    if (capture_.joinable())
        capture_.join();
    if (encoder_.joinable())
        encoder_.join();
}

void RecordingPipeline::reportFailure(const std::string &error) {
    if (failureSent_.exchange(true))
        return;
    if (stages_.failed)
        stages_.failed(error);
}

QImage RecordingPipeline::takeSpare() {
    std::lock_guard lock(spareMutex_);
    if (spares_.empty())
        return {};
    QImage spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

void RecordingPipeline::giveSpare(QImage image) {
    // Two are enough: the capture takes one a frame and the encoder gives one back a frame; more
    // would only hold memory. A picture not kept is freed after the lock is let go (parameters
    // outlive the function's locals).
    std::lock_guard lock(spareMutex_);
    if (spares_.size() < 2)
        spares_.push_back(std::move(image));
}

void RecordingPipeline::captureLoop() {
    const auto announce = [this](std::optional<std::string> failure) {
        {
            std::lock_guard lock(startMutex_);
            firstFrame_ = std::move(failure);
        }
        started_.notify_all();
    };
    // `begun`: the moment the stage was called, as close to its grab as can be (the first
    // frame's is the recording's time zero).
    const auto grab = [this](std::string *error, PipelineClock::time_point *begun) {
        error->clear();
        QImage spare = takeSpare();
        const std::int64_t cpuBegun = pipelineThreadCpuNanoseconds();
        *begun = PipelineClock::now();
        QImage frame = stages_.grab(&spare, error);
        grabCpuNanoseconds_ += pipelineThreadCpuNanoseconds() - cpuBegun;
        grabNanoseconds_ += std::chrono::nanoseconds(PipelineClock::now() - *begun).count();
        if (frame.isNull() && error->empty())
            *error = "the screen cannot be read";
        return frame;
    };
    std::string error;
    if (stages_.open && !stages_.open(&error)) {
        announce(error.empty() ? "the screen cannot be read" : error);
        return;
    }
    PipelineClock::time_point t0;
    QImage first = grab(&error, &t0);
    if (first.isNull()) {
        announce(error);
        return;
    }
    ++grabbed_;
    queue_.push({std::move(first), 0.0});
    announce(std::nullopt);

    const auto interval = std::chrono::duration<double>(1.0 / fps_);
    std::int64_t slot = 0;
    for (;;) {
        ++slot;
        const auto due = t0 + std::chrono::duration_cast<PipelineClock::duration>(interval * slot);
        {
            std::unique_lock lock(wakeMutex_);
            wake_.wait_until(lock, due, [this] { return !running_; });
            if (!running_)
                return;
        }
        // Late by a whole slot or more (the grab before took too long, or the thread was not
        // scheduled): the frame goes to the slot of now, and the slots passed stay empty.
        const PipelineClock::time_point takenAt = PipelineClock::now();
        const double seconds = std::chrono::duration<double>(takenAt - t0).count();
        // The slot is the one the frame is written at, so a frame never lands in its
        // predecessor's slot.
        const std::int64_t now = slotOf(seconds, fps_);
        if (now > slot) {
            skipped_ += now - slot;
            slot = now;
        }
        PipelineClock::time_point begun;
        QImage frame = grab(&error, &begun);
        if (frame.isNull()) {
            reportFailure(error);
            queue_.close();
            return;
        }
        ++grabbed_;
        if (!queue_.push({std::move(frame), seconds}))
            return; // the encoder failed and closed the queue
    }
}

void RecordingPipeline::encodeLoop() {
    std::string error;
    while (std::optional<TimedFrame> frame = queue_.pop()) {
        const std::int64_t slot = slotOf(frame->seconds, fps_);
        error.clear();
        const PipelineClock::time_point begun = PipelineClock::now();
        const std::int64_t cpuBegun = pipelineThreadCpuNanoseconds();
        const bool wrote = stages_.write(frame->image, slot, &error);
        writeCpuNanoseconds_ += pipelineThreadCpuNanoseconds() - cpuBegun;
        writeNanoseconds_ += std::chrono::nanoseconds(PipelineClock::now() - begun).count();
        giveSpare(std::move(frame->image));
        if (wrote) {
            ++written_;
            lastSlot_ = std::max<std::int64_t>(lastSlot_, slot);
        } else if (error.empty()) {
            ++repeated_;
        } else {
            reportFailure(error);
            // Nothing more can be written: the capture stops at its next push.
            queue_.discard();
            return;
        }
    }
}

} // namespace pictavo
