#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// A recording's sound on the movie's clock. The sound server's stream begins when it is opened,
// before the movie's first frame, and a monitor of a sink may hand its samples on a second or
// more after they were played: counted from the stream's start, each sample has its true place.
// The samples from before the first frame are left out, a stream that began after it is led in
// with silence, and at the end the sound is read on until it reaches the last frame's end, then
// cut there (or made up with silence when the server does not deliver it in time). The sound from
// the moment the recording is stopped is held back until the last frame is known, so no sample
// after it reaches the movie. So the sound is as long as the picture, each sample where it was
// heard.
// `push` runs on the capture's thread; the others on any thread, all under one lock.
class RecordingSoundTrack {
public:
    // Writes interleaved samples after the last; false with `error` set on failure.
    using Writer = std::function<bool(const float *samples, int frames, std::string *error)>;

    RecordingSoundTrack(int sampleRate, int channels, Writer write);

    // The movie's first frame, in seconds after the stream's start (negative: before it).
    // Samples pushed before this is known are held, up to `heldSecondsAtMost`.
    void setTimeZero(double secondsAfterStreamStart);
    // Samples of the stream, in order; false with `error` set when the movie refused them.
    bool push(const float *samples, int frames, std::string *error);
    // The recording was stopped `seconds` after its first frame: the sound from there on waits
    // for the end (up to `heldSecondsAtMost`).
    void holdFrom(double seconds);
    // The movie's end, in seconds after its first frame: the sound held back is written up to
    // it, and nothing after it is.
    void setEnd(double seconds);
    // Waits until the sound reached the end or `seconds` have passed; whether it reached it.
    bool waitForEnd(double seconds);
    // Writes the silence still missing up to the end; false with `error` set on failure, or
    // when the movie refused sound before.
    bool finish(std::string *error);

    // Frames written to the movie so far.
    std::int64_t framesWritten() const;

    static constexpr double heldSecondsAtMost = 10.0;

private:
    bool placeLocked(const float *samples, std::int64_t frames, std::string *error);
    bool writeLocked(const float *samples, std::int64_t frames, std::string *error);
    bool writeSilenceLocked(std::int64_t frames, std::string *error);
    std::int64_t endFramesLocked() const;

    const int rate_;
    const int channels_;
    Writer write_;
    mutable std::mutex mutex_;
    std::condition_variable reached_;
    std::optional<std::int64_t> skip_; // stream frames before the first frame still to leave out
    std::vector<float> held_;          // before the time zero is known
    std::optional<std::int64_t> line_; // the frame from which the sound is held back
    std::vector<float> tail_;          // held back from `line_` on, until the end is known
    std::optional<double> end_;
    std::int64_t written_ = 0;
    bool failed_ = false;
    std::string failure_; // the movie's first refusal
};

} // namespace pictavo
