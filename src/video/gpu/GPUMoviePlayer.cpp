#include "video/gpu/GPUMoviePlayer.h"

#include "platform/DebugLog.h"
#include "video/gpu/GPUPassthroughView.h"

#include <QMetaObject>

namespace pictavo {

GPUMoviePlayer::GPUMoviePlayer(std::unique_ptr<TrackPlayer> player, GPUPassthroughView *view)
    : player_(std::move(player)), view_(view), guard_(std::make_unique<QObject>()) {
    player_->setVolume(0);
    QPointer<QObject> guard = guard_.get();
    TrackPlayer *raw = player_.get();
    opening_ = std::thread([raw, guard, this] {
        const MovieInfo info = raw->load();
        if (guard)
            QMetaObject::invokeMethod(
                guard, [this, info] { opened(info); }, Qt::QueuedConnection);
    });
}

GPUMoviePlayer::~GPUMoviePlayer() {
    // The opening holds the player: it ends before the player goes; its queued result dies
    // with the guard.
    if (opening_.joinable())
        opening_.join();
    guard_.reset();
}

void GPUMoviePlayer::opened(const MovieInfo &info) {
    if (!info.size) {
        status_ = 2;
        DebugLog::log("GPUMoviePlayer: the movie has no picture or would not open");
        return;
    }
    status_ = 1;
    // The track player decodes from a seek on: without one asked for, it is positioned at the
    // start, or it would never have a frame to show.
    auto [seconds, done] = pendingSeek_ ? std::move(*pendingSeek_)
                                        : std::pair<double, std::function<void()>>(0.0, nullptr);
    pendingSeek_.reset();
    seek(seconds, std::move(done));
    if (rate_ != 0)
        player_->setRate(rate_);
}

double GPUMoviePlayer::currentTime() {
    return status_ == 1 ? player_->currentTime() : (pendingSeek_ ? pendingSeek_->first : 0);
}

double GPUMoviePlayer::rate() const {
    return rate_;
}

void GPUMoviePlayer::setRate(double rate) {
    rate_ = rate;
    if (status_ == 1)
        player_->setRate(rate);
}

void GPUMoviePlayer::pause() {
    setRate(0);
}

void GPUMoviePlayer::seek(double seconds, std::function<void()> done) {
    seekDone_ = false;
    frameOfSeekShown_ = false;
    if (status_ == 0) {
        pendingSeek_ = {seconds, std::move(done)};
        return;
    }
    if (status_ == 2)
        return;
    QPointer<QObject> guard = guard_.get();
    player_->seek(seconds, [this, guard, done = std::move(done)] {
        if (!guard)
            return;
        seekDone_ = true;
        if (done)
            done();
    });
}

void GPUMoviePlayer::pump() {
    if (status_ != 1 || !view_)
        return;
    // The decode thread queues the frame a seek lands on: nothing is decoded here.
    const std::optional<QImage> frame = player_->playingFrame();
    if (!frame)
        return;
    if (frame->cacheKey() != shownKey_) {
        shownKey_ = frame->cacheKey();
        view_->setFrame(*frame);
    }
    // Once the seek is done the frame due is the seek's own, even when it was handed over
    // before the completion arrived.
    if (seekDone_)
        frameOfSeekShown_ = true;
}

bool GPUMoviePlayer::readyForDisplay() {
    return status_ == 1 && frameOfSeekShown_ && view_ && view_->frameUploaded();
}

int GPUMoviePlayer::status() {
    return status_;
}

} // namespace pictavo
