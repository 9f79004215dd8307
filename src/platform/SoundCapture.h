#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace pictavo {

// Records the system sound (the monitor of the default sink) and/or the microphone (the default
// source) from the sound server over libpulse (PipeWire answers through pipewire-pulse), mixed
// into one stream of interleaved stereo floats at 48 kHz, delivered in blocks on a thread of its
// own.
class SoundCapture {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;
    // Interleaved samples, `frames` per channel; runs on the capture's thread.
    using Sink = std::function<void(const float *samples, int frames)>;

    // Connects to every source asked for; null with `error` set when the server does not answer
    // (nothing is recorded then). Reading starts at `start()`.
    static std::unique_ptr<SoundCapture> open(bool systemSound, bool microphone,
                                              std::string *error);
    ~SoundCapture(); // stops

    void start(Sink sink);
    void stop();

    // The moment the server's streams began recording (just after they connected): the first
    // sample delivered was taken then, and each after it 1/sampleRate later. The server buffers
    // what comes before `start`; it may also deliver the samples well after they were taken, so
    // the time of a read says nothing about them.
    std::chrono::steady_clock::time_point openedAt() const;

    // a + b, clamped to -1...1: two sources played at once.
    static void mixInto(float *into, const float *add, int count);

private:
    SoundCapture();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
