// The track's life: loading, the transport, the 30 Hz tick and the frames it hands out.
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "video/playback/HostClock.h"
#include "video/playback/MoviePlayer.h"
#include "video/playback/VideoTrack.h"
#include "video/sources/GIFPlayback.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace pictavo {

namespace {

constexpr double clockSlack = 0.001; // the clock's slack at trims, ranges and ends
constexpr double endSlack = 0.02;    // "at the end" for the transport

bool hasGIFExtension(const std::filesystem::path &url) {
    return QString::fromStdString(url.extension().string())
               .compare(QStringLiteral(".gif"), Qt::CaseInsensitive) == 0;
}

double finiteElse(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

} // namespace

VideoTrack::VideoTrack(const std::filesystem::path &url)
    : VideoTrack(
          url, [](const std::filesystem::path &file) { return MoviePlayer::make(file); },
          hostSeconds) {}

VideoTrack::VideoTrack(const std::filesystem::path &url, PlayerFactory makePlayer, Clock hostTime)
    : url(url), isGIF(hasGIFExtension(url)), hostTime_(std::move(hostTime)) {
    if (isGIF)
        setupGIF();
    else
        setupVideo(std::move(makePlayer));
}

VideoTrack::VideoTrack(QSizeF blankSize, double duration, const Color &color)
    : url("blank"), isBlank(true), blankColor(color), hostTime_(hostSeconds) {
    const auto side = [](double v) { return std::clamp(finiteElse(v, 0), 2.0, maxBlankSide); };
    size = QSizeF(side(blankSize.width()), side(blankSize.height()));
    timeline.duration = std::clamp(finiteElse(duration, 0), 0.1, maxBlankDuration);
    timeline.trimIn = 0;
    timeline.trimOut = timeline.duration;
    blankFrame_ = solidFrame(size, color);
    QTimer::singleShot(0, this, [this] { becomeReady(); });
}

VideoTrack::~VideoTrack() {
    teardown();
}

void VideoTrack::setupGIF() {
    gif_ = GIFPlayback::make(url);
    if (!gif_)
        return; // never ready
    timeline.duration = std::max(gif_->duration(), 0.01);
    size = QSizeF(gif_->size());
    timeline.trimIn = 0;
    timeline.trimOut = timeline.duration;
    QTimer::singleShot(0, this, [this] { becomeReady(); });
}

void VideoTrack::becomeReady() {
    if (tornDown_)
        return;
    ready_ = true;
    if (onReady)
        onReady();
    emitFrame();
}

void VideoTrack::setupVideo(PlayerFactory makePlayer) {
    player_ = makePlayer(url);
    if (!player_)
        return;
    // The track's clock is its own: it may stand while the first frames decode.
    player_->waitForFramesToRun();
    // Reading the container can take a while (a network folder, a long file): off the GUI
    // thread, back on it only while the track lives. What the loading found comes back under a
    // lock, which also orders everything the loading set in the player before the GUI thread's
    // use of it; the player itself is let go on the GUI thread, with the completion.
    struct Loaded {
        std::mutex mutex;
        MovieInfo info;
    };
    auto loaded = std::make_shared<Loaded>();
    QPointer<VideoTrack> self(this);
    std::function<void()> finish = [self, loaded, player = player_] {
        MovieInfo info;
        {
            std::lock_guard lock(loaded->mutex);
            info = loaded->info;
        }
        if (!self || self->tornDown_)
            return;
        self->timeline.duration = std::max(finiteElse(info.duration, 0), 0.01);
        self->size = info.size.value_or(QSizeF(16, 9));
        self->srcTransformIdentity = info.size && info.transformIdentity;
        self->movieHasAudio = info.hasAudio;
        self->timeline.trimIn = 0;
        self->timeline.trimOut = self->timeline.duration;
        self->ready_ = true;
        if (self->onReady)
            self->onReady();
        if (self)
            self->seek(0);
    };
    std::thread([player = player_.get(), loaded, finish = std::move(finish)]() mutable {
        MovieInfo info = player->load(); // kept alive by `finish` until it has run
        {
            std::lock_guard lock(loaded->mutex);
            loaded->info = std::move(info);
        }
        Dispatch::onMain(std::move(finish));
    }).detach();
}

double VideoTrack::endTime() const {
    return timeline.trimOut + std::max(timeline.tailExtension, 0.0);
}

void VideoTrack::setPlaybackRate(double rate) {
    if (!std::isfinite(rate) || rate <= 0)
        return;
    playbackRate_ = rate;
    if (isPlaying_ && hasPlayer() && !reversed && !timeline.clipMode())
        player_->setRate(rate);
}

double VideoTrack::soundLevelAt(double t) const {
    return baseMuted ? 0 : std::clamp(volume.volumeAt(t), 0.0, 1.0);
}

void VideoTrack::startTimer() {
    stopTimer();
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(int(std::lround(tickInterval * 1000)));
    connect(timer_, &QTimer::timeout, this, &VideoTrack::tick);
    timer_->start();
}

void VideoTrack::stopTimer() {
    delete timer_;
    timer_ = nullptr;
}

void VideoTrack::play() {
    const TrackTimeline &tl = timeline;
    if (tl.clipMode()) {
        if (currentTime >= tl.timelineDuration() - endSlack)
            currentTime = 0;
    } else if (reversed) {
        if (currentTime <= tl.trimIn + endSlack)
            seek(tl.trimOut);
    } else if (currentTime >= endTime() - endSlack) {
        seek(tl.trimIn);
    }
    const bool was = isPlaying_;
    isPlaying_ = true;
    if (!was)
        startTimer();
    if (!tl.clipMode() && !reversed && hasPlayer() && currentTime >= tl.trimIn - clockSlack &&
        currentTime < tl.trimOut - clockSlack)
        player_->setRate(playbackRate_);
    if (onPlayStateChanged)
        onPlayStateChanged();
}

void VideoTrack::pause() {
    if (isPlaying_)
        stopTimer();
    isPlaying_ = false;
    extClockLast_ = 0;
    if (hasPlayer())
        player_->setRate(0);
    if (onPlayStateChanged)
        onPlayStateChanged();
}

void VideoTrack::seek(double t) {
    if (!std::isfinite(t))
        return;
    t = std::max(t, 0.0);
    const TrackTimeline &tl = timeline;
    if (tl.clipMode()) {
        currentTime = std::min(t, tl.timelineDuration());
        emitFrame();
        return;
    }
    currentTime = std::min(t, tl.durationSafe());
    if (!hasPlayer()) {
        if (isGIF || isBlank)
            emitFrame();
        return;
    }
    const bool inTail = tl.tailExtension > 0.001 && currentTime > tl.trimOut + clockSlack;
    if (!tl.baseHidden && !inTail && currentTime >= tl.trimIn - clockSlack) {
        // Only the latest seek shows its frame: a burst of seeks ends on the last one, and an
        // overtaken seek's completion does not decode the newer time on the GUI thread.
        QPointer<VideoTrack> self(this);
        const std::uint64_t serial = ++seekSerial_;
        player_->seek(currentTime, [self, serial] {
            if (self && self->seekSerial_ == serial)
                self->emitFrame();
        });
        if (isPlaying_ && player_->rate() == 0 && !reversed)
            player_->setRate(playbackRate_);
        return;
    }
    player_->setRate(0);
    emitFrame();
}

void VideoTrack::teardown() {
    tornDown_ = true;
    stopTimer();
    player_.reset();
    gif_.reset();
}

void VideoTrack::tick() {
    if (!isPlaying_)
        return;
    TrackTimeline &tl = timeline;
    const double step = tickInterval * playbackRate_;
    const double end = endTime();

    if (tl.clipMode()) {
        const double t = currentTime + step, length = tl.timelineDuration();
        if (t < length - clockSlack) {
            currentTime = t;
        } else if (loop) {
            currentTime = 0;
        } else {
            pause();
            currentTime = length;
        }
        emitFrame();
        return;
    }

    if (reversed) {
        double t = currentTime - step;
        for (const auto &[a, b] : tl.removedRanges)
            if (a - clockSlack < t && t <= b + clockSlack)
                t = a;
        if (t > tl.trimIn + clockSlack) {
            currentTime = t;
        } else if (loop) {
            currentTime = tl.trimOut;
        } else {
            pause();
            currentTime = tl.trimIn;
        }
        emitFrame();
        return;
    }

    if (isGIF || isBlank || !hasPlayer()) {
        currentTime += step;
        if (currentTime < end - clockSlack) {
            emitFrame();
            return;
        }
        if (loop) {
            currentTime = tl.trimIn;
        } else {
            pause();
            currentTime = end;
        }
        emitFrame();
        return;
    }

    const double now = hostTime_();
    const double sinceLast = now - extClockLast_;
    const double wallStep = extClockLast_ > 0 && sinceLast < 0.5 ? sinceLast : tickInterval;

    if (currentTime < tl.trimIn - clockSlack) { // lead-in: the empty frame on the wall clock
        player_->setRate(0);
        currentTime += wallStep * playbackRate_;
        extClockLast_ = now;
        if (currentTime >= tl.trimIn - clockSlack) {
            extClockLast_ = 0;
            currentTime = tl.trimIn;
            player_->seek(tl.trimIn, {});
            player_->setRate(playbackRate_);
        }
        emitFrame();
        return;
    }

    const bool hasTail = tl.tailExtension > 0.001;
    if (tl.baseHidden || (hasTail && currentTime >= tl.trimOut - endSlack)) { // the tail
        player_->setRate(0);
        currentTime = std::min(std::max(currentTime, tl.trimOut) + wallStep * playbackRate_, end);
        extClockLast_ = now;
        if (currentTime < end - clockSlack) {
            emitFrame();
            return;
        }
        extClockLast_ = 0;
        if (loop) {
            seek(tl.trimIn);
            player_->setRate(playbackRate_);
        } else {
            pause();
            currentTime = end;
            emitFrame();
        }
        return;
    }

    extClockLast_ = 0;
    currentTime = player_->currentTime();
    const removedranges::Range *hit = nullptr;
    for (const auto &range : tl.removedRanges)
        if (range.first - clockSlack <= currentTime && currentTime < range.second - clockSlack) {
            hit = &range;
            break;
        }
    if (hit && hit->second < tl.trimOut - endSlack) {
        const double to = hit->second;
        player_->seek(to, {});
        currentTime = to;
        emitFrame();
        return;
    }
    if (hit || currentTime >= tl.trimOut - endSlack) {
        if (hasTail) {
            player_->setRate(0); // the track plays on into the tail
            currentTime = std::max(currentTime, tl.trimOut);
            emitFrame();
        } else if (loop) {
            seek(tl.trimIn);
            player_->setRate(playbackRate_);
        } else {
            pause();
            seek(tl.trimIn);
        }
        return;
    }
    emitFrame();
}

void VideoTrack::emitFrame() {
    if (!ready_ || tornDown_)
        return;
    const TrackTimeline &tl = timeline;
    if (hasPlayer())
        player_->setVolume(soundLevelAt(currentTime));
    if (tl.clipMode()) {
        const double s = tl.sourceTime(currentTime).value_or(0);
        deliver(s, frameAccurate(s), true);
        return;
    }
    const bool inTail = tl.tailExtension > 0.001 && currentTime > tl.trimOut + clockSlack;
    if (tl.baseHidden || inTail || currentTime < tl.trimIn - clockSlack) {
        deliver(currentTime, extensionFrame(), false);
        return;
    }
    if (isPlaying_ && hasPlayer() && !reversed) {
        std::optional<QImage> frame = player_->playingFrame(currentTime);
        if (!frame) {
            deliver(currentTime, std::nullopt, false);
            return;
        }
        deliver(currentTime, std::move(frame), true);
        return;
    }
    // Paused on a seek's time: the frame the player's seek decoded off the GUI thread.
    std::optional<QImage> frame = hasPlayer() ? player_->seekedFrame(currentTime) : std::nullopt;
    if (!frame)
        frame = frameAccurate(currentTime);
    deliver(currentTime, std::move(frame), true);
}

void VideoTrack::deliver(double sourceTime, std::optional<QImage> image, bool grade) {
    if (!onFrame)
        return;
    if (image && grade)
        image = applyColorAdjust(*image);
    onFrame(currentTime, sourceTime, std::move(image));
}

std::optional<QImage> VideoTrack::extensionFrame() {
    const int width = std::max(int(finiteElse(size.width(), 0)), 2);
    if (extensionFrameCache_ && extensionFrameCache_->width() == width)
        return extensionFrameCache_;
    extensionFrameCache_ = clearFrame(size);
    return extensionFrameCache_;
}

std::optional<QImage> VideoTrack::frameAccurate(double t) {
    if (std::isnan(t))
        return std::nullopt;
    if (isBlank)
        return blankFrame_;
    if (isGIF) {
        if (!gif_)
            return std::nullopt;
        // Delays add up in binary fractions: a microsecond of slack keeps 4.0 s of a 1.5 s GIF
        // on the frame of 1.0 s rather than the one before it.
        constexpr double slack = 1e-6;
        const double length = gif_->duration();
        double m = length > 0 ? std::max(std::fmod(t + slack, length), 0.0) : 0.0;
        if (!std::isfinite(m))
            m = 0;
        return gif_->frames()[gif_->index(m)];
    }
    if (!hasPlayer())
        return std::nullopt;
    const double last = std::max(timeline.duration - 0.001, 0.0);
    return player_->frameAccurate(std::clamp(t, 0.0, last));
}

} // namespace pictavo
