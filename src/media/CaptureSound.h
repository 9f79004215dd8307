#pragma once

#include <memory>

class QSoundEffect;

namespace pictavo {

// The short "pop" played when a capture is taken. The sound is bundled (":/sounds/capture.wav")
// and decoded once; a play request that arrives while it is still loading plays as soon as it is
// ready. Without a sound server, or without Qt Multimedia (opened on the first play), it stays
// silent and says so once in the diagnostic log. Main thread only.
class CaptureSound {
public:
    static CaptureSound &shared();

    void play();
    // Whether the sound is decoded and can be played at once (tests wait for it).
    bool ready() const;
    bool playing() const;

    CaptureSound(const CaptureSound &) = delete;
    CaptureSound &operator=(const CaptureSound &) = delete;

private:
    CaptureSound();
    ~CaptureSound();
    void load();

    std::unique_ptr<QSoundEffect> effect_;
    bool playWhenReady_ = false;
    bool reportedError_ = false;
    bool unavailable_ = false; // Qt Multimedia cannot be opened
};

} // namespace pictavo
