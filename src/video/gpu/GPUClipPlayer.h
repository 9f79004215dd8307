#pragma once

#include <functional>

namespace pictavo {

// What GPU clip playback drives for one movie object: a muted player with its own clock and
// rate. Called on the GUI thread only; `seek`'s completion must arrive there too.
class GPUClipPlayer {
public:
    virtual ~GPUClipPlayer() = default;

    // Source time of the frame being shown, seconds.
    virtual double currentTime() = 0;
    virtual double rate() const = 0;
    virtual void setRate(double rate) = 0;
    virtual void pause() = 0;
    // An exact seek; `done` runs once the frame at `seconds` is the current one.
    virtual void seek(double seconds, std::function<void()> done) = 0;
    // A frame of the current seek has been uploaded and can be drawn.
    virtual bool readyForDisplay() = 0;
    // 0 loading, 1 ready, 2 failed (a file that will not open).
    virtual int status() = 0;
};

} // namespace pictavo
