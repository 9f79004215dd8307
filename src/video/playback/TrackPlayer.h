#pragma once

#include "video/sources/VideoPicture.h"

#include <QImage>
#include <QSizeF>
#include <functional>
#include <optional>

namespace pictavo {

// What loading a movie tells its track.
struct MovieInfo {
    double duration = 0; // seconds; 0 when the file names none
    // Sides in display orientation (the display matrix applied); none without a picture.
    std::optional<QSizeF> size;
    bool transformIdentity = true; // the pictures are shown as stored
    // Whether the file holds a sound stream; none when the player did not look.
    std::optional<bool> hasAudio;
};

// The player behind a movie track, as the track's tick drives it: a clock in source seconds
// that runs at a rate while the pictures and the sound follow it. The track runs on the GUI
// thread and calls these there; a player may decode elsewhere. Tests stand a scripted one in.
class TrackPlayer {
public:
    virtual ~TrackPlayer() = default;

    // Reads what the track needs to know of the movie. Runs once, off the GUI thread.
    virtual MovieInfo load() = 0;

    // The player's time in source seconds: where the pictures (and the sound) are.
    virtual double currentTime() = 0;
    virtual double rate() const = 0;
    // 0 stops the player where it is.
    virtual void setRate(double rate) = 0;
    // Positions the player exactly at `seconds` (no earlier or later frame); `done` runs on the
    // GUI thread once the player holds the frame there or has given up (also when a later seek
    // overtakes it), never inside this call. A running player's time goes on from `seconds` at
    // once; when the frame there took a while, the frame due by then follows it.
    virtual void seek(double seconds, std::function<void()> done) = 0;
    // The frame due at `seconds`, the player's time as the caller last read it, while it plays
    // forwards: the last frame whose time is not after it. None when it has none yet.
    virtual std::optional<QImage> playingFrame(double seconds) = 0;
    // Asks, before `load`, for the playing frames as the decoder's YCbCr planes where the movie
    // allows: for a surface that turns them into RGB itself. A player without planes ignores it.
    virtual void preferPlanes() {}
    // Asks, before `load`, to decode as one of `players` movies playing at once: each decoder
    // takes its share of the processors. A decoder with a thread per processor holds back a
    // frame per thread before it gives the first, and four of them on a busy machine took over a
    // second to show anything after a seek. A player that decodes nothing ignores it.
    virtual void shareProcessors(int players) { (void)players; }
    // Asks, before `load`, that the clock stand when it starts running (play, or a seek while
    // playing) until the frames due first are decoded, as a player that buffers before it plays:
    // a clock that ran at once left the decoder behind it, and on a busy machine the first
    // second showed frames two and more behind their times. A player kept in step with another
    // clock (a movie object on the canvas) does not ask: its standing would read as drift.
    virtual void waitForFramesToRun() {}
    // The frame playingFrame finds, as the player holds it: the planes preferPlanes asked for,
    // or the image.
    virtual std::optional<VideoPicture> playingPicture(double seconds) {
        std::optional<QImage> frame = playingFrame(seconds);
        if (!frame)
            return std::nullopt;
        return VideoPicture{std::move(*frame), nullptr};
    }
    // The exact frame showing at a source time (already within the movie), without colour
    // adjustment; none when no picture can be made.
    virtual std::optional<QImage> frameAccurate(double seconds) = 0;
    // The frame the last seek landed on, when that seek was to `seconds` and is done: the
    // player's own decode of it, so a paused track shows it without decoding it again. None
    // otherwise (the track then asks frameAccurate).
    virtual std::optional<QImage> seekedFrame(double seconds) {
        (void)seconds;
        return std::nullopt;
    }
    // The sound's level, 0 … 1. A player muted before it loads may open its sound only when it
    // is first given a level.
    virtual void setVolume(double volume) = 0;
};

} // namespace pictavo
