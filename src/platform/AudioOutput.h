#pragma once

#include <memory>
#include <optional>

namespace pictavo {

class AudioReader;

// Plays a file's sound (an AudioReader) through the default sound device: Qt Multimedia's
// QAudioSink pulling 48 kHz stereo float from a ring buffer that a thread of its own keeps
// filled, at a linear volume, at a rate that keeps the pitch. Its played position is the clock a
// movie's pictures follow. Without a sound device it plays into nothing and has no position
// (the caller keeps time on a steady clock); the diagnostic log says so once.
// GUI thread only (the reading runs on the output's own thread).
class AudioOutput {
public:
    // Seconds of sound the ring buffer holds ahead of the device.
    static constexpr double bufferSeconds = 0.25;

    explicit AudioOutput(std::unique_ptr<AudioReader> reader);
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Plays from `seconds` of the sound at `rate` (pitch kept; 0.01 … 100, else 1).
    void play(double seconds, double rate);
    void stop();
    // 0 … 1, linear; other values are held to it (no number: silent).
    void setVolume(double volume);
    bool hasDevice() const;
    // The sound's position in its own seconds: where play() began plus what the device has
    // played since (what the sink still holds not counted), scaled by the rate. None while
    // stopped, once the sound has run out, without a device, or after the device failed.
    std::optional<double> position() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
