#pragma once

#include <utility>

namespace pictavo {

// One preview player as the audio preview drives it: a file's sound with a position, a linear
// volume, a rate that keeps the pitch, and the average power of what it played last. The
// engine's players and the tests' fakes implement it. Main thread only.
class AudioPreviewPlayer {
public:
    virtual ~AudioPreviewPlayer() = default;
    virtual bool isPlaying() const = 0;
    // Seconds into the file.
    virtual double position() const = 0;
    virtual void setPosition(double seconds) = 0;
    // Linear, 0 … 1 (more is held to 1).
    virtual void setVolume(double volume) = 0;
    virtual void setRate(double rate) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Average power in dB of the left and right channel over the last block played (a mono
    // file gives the same value twice); -160 for silence.
    virtual std::pair<double, double> averagePowerDb() const = 0;
};

} // namespace pictavo
