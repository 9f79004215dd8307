#include "capture/recording/RecordingPipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <deque>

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

std::chrono::steady_clock::time_point RecordingPipeline::timeZero() const {
    std::lock_guard lock(startMutex_);
    return timeZero_;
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
    using Receipt = Stages::Receipt;
    const auto announce = [this](std::optional<std::string> failure) {
        {
            std::lock_guard lock(startMutex_);
            firstFrame_ = std::move(failure);
        }
        started_.notify_all();
    };
    struct Asked {
        PipelineClock::time_point at;
        double seconds = 0;
    };
    std::deque<Asked> out;
    std::string error;
    const std::size_t depth = pipelined() ? std::size_t(std::max(1, stages_.inFlight)) : 1;
    const auto timed = [this](auto &&work) {
        const std::int64_t cpuBegun = pipelineThreadCpuNanoseconds();
        auto result = work();
        grabCpuNanoseconds_ += pipelineThreadCpuNanoseconds() - cpuBegun;
        return result;
    };
    // `at`: the moment of the ask, as close to it as can be (the first frame's is the
    // recording's time zero).
    const auto ask = [&](PipelineClock::time_point at, double seconds) {
        error.clear();
        const bool sent = !pipelined() || timed([&] { return stages_.send(&error); });
        if (!sent) {
            if (error.empty())
                error = "the screen cannot be read";
            return false;
        }
        out.push_back({at, seconds});
        return true;
    };
    enum class Taken { Ok, Failed, Closed };
    // Hands on the answers, oldest first, waiting while more than `keep` asks are out, then
    // those already there.
    const auto take = [&](std::size_t keep) {
        while (!out.empty()) {
            error.clear();
            QImage frame;
            const bool wait = out.size() > keep;
            const Receipt got = timed([&] {
                if (pipelined())
                    return stages_.receive(wait, &frame, &error);
                QImage spare = takeSpare();
                frame = stages_.grab(&spare, &error);
                return frame.isNull() ? Receipt::Failed : Receipt::Ready;
            });
            if (got == Receipt::Pending)
                return Taken::Ok;
            if (got == Receipt::Failed || frame.isNull()) {
                if (error.empty())
                    error = "the screen cannot be read";
                out.clear();
                return Taken::Failed;
            }
            grabNanoseconds_ +=
                std::chrono::nanoseconds(PipelineClock::now() - out.front().at).count();
            const double seconds = out.front().seconds;
            out.pop_front();
            ++grabbed_;
            if (!queue_.push({std::move(frame), seconds}))
                return Taken::Closed; // the encoder failed and closed the queue
        }
        return Taken::Ok;
    };

    if (stages_.open && !stages_.open(&error)) {
        announce(error.empty() ? "the screen cannot be read" : error);
        return;
    }
    const PipelineClock::time_point t0 = PipelineClock::now();
    {
        std::lock_guard lock(startMutex_);
        timeZero_ = t0;
    }
    if (!ask(t0, 0.0) || take(0) != Taken::Ok) {
        announce(error);
        return;
    }
    announce(std::nullopt);

    const auto interval = std::chrono::duration<double>(1.0 / fps_);
    std::int64_t slot = 0;
    for (;;) {
        ++slot;
        const auto due = t0 + std::chrono::duration_cast<PipelineClock::duration>(interval * slot);
        bool running = true;
        {
            std::unique_lock lock(wakeMutex_);
            wake_.wait_until(lock, due, [this] { return !running_; });
            running = running_;
        }
        // Asks before the stop are still answered and handed on; a failure is not reported
        // once the stop was asked for.
        Taken taken = take(running ? depth - 1 : 0);
        if (taken == Taken::Ok && !running)
            return;
        if (taken == Taken::Failed) {
            if (running)
                reportFailure(error);
            queue_.close();
            return;
        }
        if (taken == Taken::Closed)
            return;
        // Late by a whole slot or more (an answer took too long, or the thread was not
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
        if (!ask(takenAt, seconds)) {
            // The frames asked for before still reach the movie.
            const std::string why = error;
            take(0);
            reportFailure(why);
            queue_.close();
            return;
        }
        // The synchronous grab is taken at once; answers in flight that have come are handed on.
        taken = take(depth - 1);
        if (taken == Taken::Failed) {
            reportFailure(error);
            queue_.close();
            return;
        }
        if (taken == Taken::Closed)
            return;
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
        if (pipelined())
            frame->image = QImage(); // back to the grab it came from, before the next write
        else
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
