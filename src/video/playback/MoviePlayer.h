#pragma once

#include "video/playback/TrackPlayer.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace pictavo {

// The player of a movie track: a decode thread that keeps a queue of upright BGRA frames a
// little time ahead of the clock, exact seeks (from the keyframe before, frames before the target
// dropped), the exact frames of a paused or reversed track, and the movie's sound. Its clock is the
// sound's played position while sound plays, else a steady clock; it runs on through a seek
// while the frame due decodes. The decoding runs at the GUI thread's priority: lowered, it lost
// the processor to everything else on a busy machine and the frames due came late, and the
// queue's lead already bounds how far it runs ahead of the ticks.
class MoviePlayer : public TrackPlayer {
public:
    // How far ahead of the clock, in seconds of its time, the decoding keeps its frames while the
    // clock runs: on a busy machine the decode threads go without a processor for a fifth of a
    // second and more, and the frames due meanwhile must be decoded already. While it stands
    // (paused, or waiting to run) the shorter lead, which a waiting clock waits for.
    static constexpr double playingLead = 0.6;
    static constexpr double standingLead = 0.2;
    // The most the queued pictures take (19 frames of 1080p BGRA, 4 of 2160p): a large movie's
    // lead is shorter. The queue holds two frames at least.
    static constexpr std::size_t queueBytes = std::size_t(160) << 20;
    // Frames decoded ahead by a player that does not wait for its frames (the canvas's movies).
    static constexpr std::size_t shortQueue = 6;
    // The longest a clock waits for its frames before it runs without them.
    static constexpr double longestWait = 2.0;
    // The exact frames' decoder threads: it decodes one frame at a time after a seek, where each
    // thread more holds a frame back before the first comes out and keeps decoded pictures and
    // a context of its own (sixteen of them held about a hundred megabytes of a 1080p movie).
    static constexpr int exactDecoderThreads = 4;
    // The playing decoder's threads when it shares the processors with `players` others
    // decoding at once; 0 (as many as the decoder finds useful) when it plays alone.
    static int decoderThreads(int players, int processors);

    static std::unique_ptr<TrackPlayer> make(const std::filesystem::path &url);
    // The same with `beforeEachDecode` run on the decode thread before every frame it decodes
    // for playing (a seek's included): tests slow the decoding down or hold it with it. A
    // `hostTime` (host seconds, read on the GUI and decode threads) replaces the steady clock
    // the player keeps time with while no sound plays: tests move it themselves.
    static std::unique_ptr<TrackPlayer> make(const std::filesystem::path &url,
                                             std::function<void()> beforeEachDecode,
                                             std::function<double()> hostTime = {});
    ~MoviePlayer() override;

    MovieInfo load() override;
    double currentTime() override;
    double rate() const override;
    void setRate(double rate) override;
    void seek(double seconds, std::function<void()> done) override;
    std::optional<QImage> playingFrame(double seconds) override;
    void preferPlanes() override;
    void shareProcessors(int players) override;
    void waitForFramesToRun() override;
    std::optional<VideoPicture> playingPicture(double seconds) override;
    std::optional<QImage> frameAccurate(double seconds) override;
    std::optional<QImage> seekedFrame(double seconds) override;
    void setVolume(double volume) override;

    // How the playing kept up with its clock, counted while it runs forwards (the bench names
    // from these why a frame shown was not the one due).
    struct PlayingStats {
        long long ticks = 0;   // frames asked for while the clock ran
        long long dropped = 0; // frames the clock passed before they could be shown
        // Frames handed out two or more frames behind the clock: the one due was not decoded
        // yet (the decoding fell behind), or it was and was let go (the queue lost it).
        long long lateDecodes = 0;
        long long lostInQueue = 0;
        // Asks that found no frame decoded beyond the one due: the decoding was about to fall
        // behind.
        long long nothingAhead = 0;
    };
    PlayingStats playingStats() const;
    // The seeks the exact frames made so far (the loading's own for the first frame included);
    // none before they open. For tests.
    int exactSeeks() const;

private:
    explicit MoviePlayer(std::filesystem::path url);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
