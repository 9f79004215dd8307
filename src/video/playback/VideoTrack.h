#pragma once

#include "document/Color.h"
#include "video/playback/CurveCube.h"
#include "video/playback/TrackColor.h"
#include "video/playback/TrackPlayer.h"
#include "video/playback/TrackTimeline.h"
#include "video/playback/VolumeEnvelope.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

struct AVFrame;

namespace pictavo {

class GIFPlayback;

// The playing base video of an editor in video mode: a movie, an animated GIF or a blank colour
// base, with the edit state the timeline shows (trims, removed ranges, tail, clips in
// `timeline`; volume in `volume`; grade in `color`). While playing, a 30 Hz tick moves the clock
// and hands one frame to onFrame. GUI thread only.
//
// Two clocks: with fewer than two clips `currentTime` runs in source seconds, skipping removed
// ranges, with an empty frame before trimIn (the lead-in) and after trimOut (the tail); with
// two or more clips it runs in output seconds over the clip map and every frame is decoded
// exactly.
class VideoTrack : public QObject {
public:
    // Host time in seconds (a steady clock): the lead-in and the tail run on it.
    using Clock = std::function<double()>;
    using PlayerFactory =
        std::function<std::unique_ptr<TrackPlayer>(const std::filesystem::path &)>;

    // A movie (loaded on a background thread, then onReady and the first frame) or an animated
    // GIF (path extension "gif", decoded at once; onReady and the first frame on the next turn
    // of the event loop). A GIF that does not decode leaves the track unready for good.
    explicit VideoTrack(const std::filesystem::path &url);
    // The same with the movie's player and the host clock made by the caller (tests).
    VideoTrack(const std::filesystem::path &url, PlayerFactory makePlayer, Clock hostTime);
    // A blank base of one colour: sides 2 … maxBlankSide pixels, 0.1 s … maxBlankDuration long
    // (a side or a length that is no number counts as the least).
    VideoTrack(QSizeF blankSize, double duration, const Color &color);
    ~VideoTrack() override;

    static constexpr double maxBlankSide = 16384;
    static constexpr double maxBlankDuration = 24 * 3600;
    static constexpr double tickInterval = 1.0 / 30;

    const std::filesystem::path url;
    const bool isGIF = false;
    const bool isBlank = false;
    Color blankColor = Color::rgba(0, 0, 0, 0);
    QSizeF size{16, 9}; // display orientation
    bool srcTransformIdentity = false;
    // Whether the movie holds a sound stream, as its loading found (none when it did not look).
    std::optional<bool> movieHasAudio;

    // Lengths, trims, removed ranges, tail, clips and the clip map; duration is the source's.
    TrackTimeline timeline;
    VolumeEnvelope volume; // baseVolume and baseVolumeEnvelope
    bool baseMuted = false;
    TrackColor color;
    bool reversed = false;
    bool loop = false;

    double currentTime = 0;
    bool isPlaying() const { return isPlaying_; }
    bool isReady() const { return ready_; }

    double playbackRate() const { return playbackRate_; }
    // Takes effect at once while a movie plays forwards, else on the next tick or play().
    void setPlaybackRate(double rate);

    std::function<void()> onReady;            // once, before the first frame
    std::function<void()> onPlayStateChanged; // after every play() and pause()
    // Output time, source time (the mapped one in clip mode), and the image (graded, except the
    // empty frame of the lead-in and the tail); no image when none could be made.
    std::function<void(double, double, std::optional<QImage>)> onFrame;

    void play();
    void pause();
    // Moves the clock to t, held to 0 … durationSafe (timelineDuration in clip mode), and shows
    // the frame there. A time that is not finite changes nothing.
    void seek(double t);
    // Stops the tick and lets go of the player and the GIF; no callback runs afterwards.
    void teardown();

    // The exact frame at a source time, ungraded: the blank colour, the GIF's frame (its time
    // wrapping), or the movie's frame there (held to the movie). None when none can be made.
    std::optional<QImage> frameAccurate(double t);
    // The image graded by `color` (the same image when the setting is neutral).
    QImage applyColorAdjust(const QImage &image) const { return color.apply(image); }
    // The base sound's level at a source time, at most 1; 0 when muted.
    double soundLevelAt(double t) const;

    // One step of the clock; the 1/30 s timer runs it while playing (tests step it by hand).
    void tick();

    // The curve's lookup table of `size` entries (imaging's curveLUT: monotone cubic through the
    // [x, y] points, entries other than two numbers ignored, fewer than two points the identity).
    static std::vector<double> curveLUT(const std::vector<std::vector<double>> &points, int size);

    // The 64³ cube of the curve (CurveCube's layout, 4,194,304 bytes): each channel through the
    // curve's 256-entry table, index i reading entry min(i × 255 ÷ 63, 255) (integer division),
    // alpha 1.
    static QByteArray curveCubeData(const std::vector<std::vector<double>> &points);
    // The same as a cube to share; never null (a 4 MiB table each: callers cache it).
    static std::shared_ptr<const CurveCube>
    makeCurveCube(const std::vector<std::vector<double>> &points);

    // Sides of a frame image: each truncated to whole pixels, 2 when that comes out at 2 or less.
    // None for a side that is not finite or above maxFrameSide.
    static constexpr double maxFrameSide = 32768;
    static std::optional<QSize> frameSize(QSizeF size);
    // A fully transparent frame (premultiplied ARGB); none when the size is refused or no image
    // can be allocated.
    static std::optional<QImage> clearFrame(QSizeF size);
    // A frame filled with `color` (sRGB components, clamped to 0 … 1; a colour with a component
    // that is not finite fills transparent), premultiplied ARGB; none as clearFrame.
    static std::optional<QImage> solidFrame(QSizeF size, const Color &color);

    // An image over a decoded frame's own pixels, without a copy: only a packed BGRA frame with
    // memory of its own qualifies (anything else gives none). The image holds a reference to
    // the frame's buffer until its last copy goes, so it outlives the frame and its decoder.
    static std::optional<QImage> cgImageNoCopy(const AVFrame *bgra);

private:
    void setupGIF();
    void setupVideo(PlayerFactory makePlayer);
    void becomeReady();
    void startTimer();
    void stopTimer();
    void emitFrame();
    void deliver(double sourceTime, std::optional<QImage> image, bool grade);
    std::optional<QImage> extensionFrame();
    double endTime() const; // trimOut plus the tail
    // A movie's player, once loaded: its loading sets it up on another thread, and nothing may
    // reach it meanwhile.
    bool hasPlayer() const { return player_ != nullptr && ready_; }

    Clock hostTime_;
    std::shared_ptr<TrackPlayer> player_; // shared with its loader while that runs
    std::unique_ptr<GIFPlayback> gif_;
    std::optional<QImage> blankFrame_;
    std::optional<QImage> extensionFrameCache_;
    QTimer *timer_ = nullptr;
    double extClockLast_ = 0; // host time of the last wall-clock step; 0: none
    std::uint64_t seekSerial_ = 0; // the latest player seek whose completion shows its frame
    double playbackRate_ = 1;
    bool isPlaying_ = false;
    bool ready_ = false;
    bool tornDown_ = false;
};

} // namespace pictavo
