#pragma once

#include "capture/recording/FrameQueue.h"

#include <QImage>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pictavo {

// The two threads of a recording. The capture thread grabs a frame every 1/fps seconds on a
// fixed schedule and stamps it with the moment it was taken; the encoder thread writes each frame
// at the frame slot of that moment (so a frame is shown at most 1/fps early). Between them a
// FrameQueue absorbs the encoder's slow frames (a key frame, a busy machine); when it falls further
// behind, the oldest waiting frames are dropped and counted. A grab that comes too late for its
// slot (the capture thread itself was held up) skips the slots it missed, which are counted too.
// With grabs in flight, a frame is stamped with the moment it was asked for and handed on when its
// answer comes, in the order asked.
class RecordingPipeline {
public:
    struct Stages {
        // On the capture thread, once before the first grab (a grabber bound to its thread is
        // opened here); false with `error` set when the screen cannot be read. Optional.
        std::function<bool(std::string *error)> open;
        // On the capture thread: one picture; a null image with `error` set on failure. `spare`
        // is a picture the encoder is done with (or null): the grab may fill its memory instead
        // of allocating a new one, and takes it.
        std::function<QImage(QImage *spare, std::string *error)> grab;
        // Grabs in flight, in place of `grab` when both are set (on the capture thread): `send`
        // asks for the next picture and returns at once (false with `error` set when it cannot
        // ask); `receive` hands out the picture of the oldest ask still out, the asks in the
        // order they were sent. Up to `inFlight` asks are out at once, so a screen slow to answer
        // holds up no slot until that many are waiting. Each frame keeps the moment it was asked
        // for.
        enum class Receipt { Ready, Pending, Failed };
        std::function<bool(std::string *error)> send;
        // `wait` false: Pending while the oldest answer has not come. Failed with `error` set.
        std::function<Receipt(bool wait, QImage *image, std::string *error)> receive;
        int inFlight = 1;
        // On the encoder thread: writes `image` at `slot` (1/fps units, increasing). False with
        // `error` set on failure; false without an error when the slot was already taken.
        std::function<bool(const QImage &image, std::int64_t slot, std::string *error)> write;
        // The first failure of either thread after the start, once; the recording's frames stop
        // there. On that thread.
        std::function<void(const std::string &error)> failed;
    };

    struct Counts {
        std::int64_t grabbed = 0; // frames taken from the screen
        std::int64_t written = 0; // frames in the movie
        std::int64_t dropped = 0; // taken but thrown away: the encoder lagged, or a slot repeated
        std::int64_t skipped = 0; // slots no frame was taken for: the capture was late
        std::int64_t lastSlot = -1;
        double grabSeconds = 0;  // spent grabbing, in all
        double writeSeconds = 0; // spent encoding and writing, in all
        // Of those, the time the thread itself ran (the rest it waited: for the X server, for
        // the encoder's own threads, for a processor).
        double grabCpuSeconds = 0;
        double writeCpuSeconds = 0;
        // The slots the movie should have had frames for and has none, in percent.
        double missingPercent() const;
    };

    RecordingPipeline(int fps, std::size_t queueCapacity, Stages stages);
    ~RecordingPipeline(); // stops both threads; frames still waiting are not written

    // Starts both threads and waits for the first frame; its grab's error when there is none
    // (both threads have ended then).
    std::optional<std::string> start();
    // Stops taking frames; returns once the capture thread has ended. Idempotent.
    void stopCapture();
    // After `stopCapture`: waits until the encoder thread has written every waiting frame.
    Counts drain();
    Counts counts() const;
    // The moment the first frame was asked for: the movie's time zero. After a `start` that
    // succeeded.
    std::chrono::steady_clock::time_point timeZero() const;

    // The frame slot of a moment: the 1/fps interval it lies in.
    static std::int64_t slotOf(double seconds, int fps);

private:
    void captureLoop();
    void encodeLoop();
    void reportFailure(const std::string &error);
    bool pipelined() const { return stages_.send && stages_.receive; }
    QImage takeSpare();
    void giveSpare(QImage image);
    void joinAll();

    const int fps_;
    Stages stages_;
    FrameQueue queue_;
    std::thread capture_;
    std::thread encoder_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool running_ = false; // under wakeMutex_
    mutable std::mutex startMutex_;
    std::condition_variable started_;
    std::optional<std::optional<std::string>> firstFrame_; // under startMutex_
    std::chrono::steady_clock::time_point timeZero_;       // under startMutex_
    std::mutex spareMutex_;
    // Under spareMutex_: written frames, for `grab` to refill (not kept for grabs in flight,
    // whose pictures go back to where they came from).
    std::vector<QImage> spares_;
    std::atomic<bool> failureSent_{false};
    std::atomic<std::int64_t> grabbed_{0};
    std::atomic<std::int64_t> written_{0};
    std::atomic<std::int64_t> repeated_{0};
    std::atomic<std::int64_t> skipped_{0};
    std::atomic<std::int64_t> lastSlot_{-1};
    std::atomic<std::int64_t> grabNanoseconds_{0};
    std::atomic<std::int64_t> writeNanoseconds_{0};
    std::atomic<std::int64_t> grabCpuNanoseconds_{0};
    std::atomic<std::int64_t> writeCpuNanoseconds_{0};
};

} // namespace pictavo
