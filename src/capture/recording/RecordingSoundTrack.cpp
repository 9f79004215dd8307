/*
 * Places a sound stream on the movie's clock by counting frames, with `written_` as the position
 * of the next one. Pushed samples pile up until the time zero is set; after that the lead-in is
 * skipped or filled with silence, and the rest goes through placing to the writer. A hold line
 * diverts later samples into a tail, which setting the end flushes and cuts. Waiting and finishing
 * come after that, and a failed write is remembered for later calls.
 */
#include "capture/recording/RecordingSoundTrack.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pictavo {

namespace {
// Silence is written in blocks of this many frames: no allocation grows with a long gap.
constexpr std::int64_t kSilenceBlockFrames = 4800;
} // namespace

// Both values are kept at 1 or more because `channels_` is a divisor when held samples are counted
// in frames.
RecordingSoundTrack::RecordingSoundTrack(int sampleRate, int channels, Writer write)
    : rate_(std::max(1, sampleRate)), channels_(std::max(1, channels)), write_(std::move(write)) {}

// Without an end this is INT64_MAX, so nothing is cut and no position counts as having reached it.
std::int64_t RecordingSoundTrack::endFramesLocked() const {
    return end_ ? std::int64_t(std::llround(std::max(0.0, *end_) * rate_)) : INT64_MAX;
}

bool RecordingSoundTrack::writeLocked(const float *samples, std::int64_t frames,
                                      std::string *error) {
    // Frames past the end are dropped and still count as success: with the end at 96000 and 95000
    // written, a push of 1600 writes 1000.
    frames = std::min(frames, endFramesLocked() - written_);
    if (frames <= 0)
        return true;
    if (!write_(samples, int(frames), error)) {
        failed_ = true;
        failure_ = error ? *error : std::string("the movie refused the sound");
        reached_.notify_all();
        return false;
    }
    written_ += frames;
    if (written_ >= endFramesLocked())
        reached_.notify_all();
    return true;
}

bool RecordingSoundTrack::placeLocked(const float *samples, std::int64_t frames,
                                      std::string *error) {
    if (frames <= 0)
        return true;
    if (end_ || !line_)
        return writeLocked(samples, frames, error);
    // Up to the line the sound goes to the movie; from it on it waits for the end.
    const std::int64_t before =
        tail_.empty() ? std::clamp<std::int64_t>(*line_ - written_, 0, frames) : 0;
    // With the line at 96000 and 95000 written, 1000 of 1600 frames are written here and 600 go to
    // the tail.
    if (!writeLocked(samples, before, error))
        return false;
    const std::size_t most = std::size_t(heldSecondsAtMost * rate_) * std::size_t(channels_);
    const std::size_t room = most - std::min(most, tail_.size());
    const std::size_t n = std::min(room, std::size_t(frames - before) * std::size_t(channels_));
    const float *from = samples + before * channels_;
    tail_.insert(tail_.end(), from, from + n);
    return true;
}

bool RecordingSoundTrack::writeSilenceLocked(std::int64_t frames, std::string *error) {
    const std::vector<float> silence(std::size_t(kSilenceBlockFrames * channels_), 0.0f);
    while (frames > 0) {
        const std::int64_t n = std::min(frames, kSilenceBlockFrames);
        const std::int64_t before = written_;
        if (!writeLocked(silence.data(), n, error))
            return false;
        // A write cut to nothing also returns true, so only an unmoved `written_` shows that the
        // end was reached.
        if (written_ == before)
            return true; // the end is reached
        frames -= n;
    }
    return true;
}

void RecordingSoundTrack::setTimeZero(double secondsAfterStreamStart) {
    std::lock_guard lock(mutex_);
    if (skip_ || failed_)
        return;
    const std::int64_t offset = std::int64_t(std::llround(secondsAfterStreamStart * rate_));
    // The error can be ignored here: a refusal is kept in `failure_`, and the next `push` or
    // `finish` returns it.
    std::string ignored;
    if (offset < 0) {
        // The stream began after the first frame: silence until its first sample.
        skip_ = 0;
        if (!writeSilenceLocked(-offset, &ignored))
            return;
    } else {
        skip_ = offset;
    }
    std::vector<float> held;
    held.swap(held_);
    const std::int64_t frames = std::int64_t(held.size()) / channels_;
    // What the held sound cannot cover stays in `skip_` for later pushes: skipping 24000 with
    // 10000 held leaves 14000.
    const std::int64_t left = std::min(*skip_, frames);
    *skip_ -= left;
    placeLocked(held.data() + left * channels_, frames - left, &ignored);
}

bool RecordingSoundTrack::push(const float *samples, int frames, std::string *error) {
    std::lock_guard lock(mutex_);
    if (failed_) {
        if (error)
            *error = failure_;
        return false;
    }
    if (frames <= 0)
        return true;
    if (!skip_) {
        const std::size_t most = std::size_t(heldSecondsAtMost * rate_) * std::size_t(channels_);
        held_.insert(held_.end(), samples, samples + std::size_t(frames) * std::size_t(channels_));
        if (held_.size() > most) // the oldest go: they lie before any first frame to come
            held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(held_.size() - most));
        return true;
    }
    const std::int64_t left = std::min<std::int64_t>(*skip_, frames);
    *skip_ -= left;
    return placeLocked(samples + left * channels_, frames - left, error);
}

void RecordingSoundTrack::holdFrom(double seconds) {
    std::lock_guard lock(mutex_);
    if (!line_ && !end_)
        line_ = std::int64_t(std::llround(std::max(0.0, seconds) * rate_));
}

void RecordingSoundTrack::setEnd(double seconds) {
    std::lock_guard lock(mutex_);
    // Set before the tail is written, so that `writeLocked` cuts the tail at the end.
    end_ = seconds;
    std::vector<float> tail;
    tail.swap(tail_);
    std::string error;
    if (!failed_ && !tail.empty() &&
        !writeLocked(tail.data(), std::int64_t(tail.size()) / channels_, &error))
        return;
    // Wakes the waiter even when no write did, as when the end lies at or before what is already
    // written.
    if (written_ >= endFramesLocked())
        reached_.notify_all();
}

// A refused write ends the wait early too, but returns false just as a timeout does.
bool RecordingSoundTrack::waitForEnd(double seconds) {
    std::unique_lock lock(mutex_);
    return reached_.wait_for(lock, std::chrono::duration<double>(seconds), [this] {
        return failed_ || (end_ && written_ >= endFramesLocked());
    }) && !failed_;
}

bool RecordingSoundTrack::finish(std::string *error) {
    std::lock_guard lock(mutex_);
    if (failed_) {
        if (error)
            *error = failure_;
        return false;
    }
    if (!skip_)
        skip_ = 0; // no first frame was ever placed: the held sound has no place
    if (!end_)
        return true;
    return writeSilenceLocked(endFramesLocked() - written_, error);
}

std::int64_t RecordingSoundTrack::framesWritten() const {
    std::lock_guard lock(mutex_);
    return written_;
}

} // namespace pictavo
