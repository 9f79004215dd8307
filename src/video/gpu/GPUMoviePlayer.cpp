#include "video/gpu/GPUMoviePlayer.h"

#include "platform/DebugLog.h"
#include "video/gpu/GPUPassthroughView.h"

#include <QMetaObject>

namespace pictavo {

GPUMoviePlayer::GPUMoviePlayer(std::unique_ptr<TrackPlayer> player, GPUPassthroughView *view,
                               std::function<double()> hostTime)
    : player_(std::move(player)), view_(view), guard_(std::make_unique<QObject>()),
      hostTime_(std::move(hostTime)) {
    player_->setVolume(0);
    // The surface turns the decoder's planes into RGB itself: no frame is converted here.
    player_->preferPlanes();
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
        openingTime_ = openingTime();
        status_ = 2;
        DebugLog::log("GPUMoviePlayer: the movie has no picture or would not open");
        return;
    }
    // The track player decodes from a seek on: without one asked for it is positioned where its
    // time has got to (the start when it has not run), or it would never have a frame to show.
    const double at = openingTime();
    std::function<void()> done = std::move(pendingDone_);
    status_ = 1;
    seek(at, std::move(done));
    if (rate_ != 0)
        player_->setRate(rate_);
}

double GPUMoviePlayer::openingTime() const {
    if (status_ != 0 || rate_ <= 0)
        return openingTime_;
    return openingTime_ + (hostTime_() - openingHost_) * rate_;
}

double GPUMoviePlayer::currentTime() {
    return status_ == 1 ? player_->currentTime() : openingTime();
}

double GPUMoviePlayer::rate() const {
    return rate_;
}

void GPUMoviePlayer::setRate(double rate) {
    openingTime_ = openingTime();
    openingHost_ = hostTime_();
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
        openingTime_ = seconds;
        openingHost_ = hostTime_();
        pendingDone_ = std::move(done);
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
    std::optional<VideoPicture> frame = player_->playingPicture(player_->currentTime());
    if (!frame)
        return;
    if (!frame->sameAs(shown_)) {
        shown_ = std::move(*frame);
        view_->setFrame(shown_);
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
