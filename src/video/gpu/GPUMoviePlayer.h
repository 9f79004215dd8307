#pragma once

#include "video/gpu/GPUClipPlayer.h"
#include "video/playback/HostClock.h"
#include "video/playback/TrackPlayer.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace pictavo {

class GPUPassthroughView;

// A movie object's player for GPU playback: the track player's decode engine without sound,
// with its own clock and rate, handing out the decoder's YCbCr planes for the surface to turn
// into RGB. The movie is opened on a thread of its own; its time runs at the rate meanwhile, and
// once open it is sought to where that time has got to. Frames reach the clip's surface on the
// GUI thread (`pump`), and the player is ready for display once a frame of the current seek has
// been uploaded there.
class GPUMoviePlayer : public GPUClipPlayer {
public:
    // `hostTime`: the host seconds the opening's time runs on (the player's own clock while the
    // movie opens), the same the track player keeps time with.
    GPUMoviePlayer(std::unique_ptr<TrackPlayer> player, GPUPassthroughView *view,
                   std::function<double()> hostTime = hostSeconds);
    ~GPUMoviePlayer() override;

    double currentTime() override;
    double rate() const override;
    void setRate(double rate) override;
    void pause() override;
    void seek(double seconds, std::function<void()> done) override;
    bool readyForDisplay() override;
    int status() override;

    // Hands the frame due now to the surface; called on every display tick.
    void pump();

private:
    void opened(const MovieInfo &info);

    std::unique_ptr<TrackPlayer> player_;
    QPointer<GPUPassthroughView> view_;
    std::unique_ptr<QObject> guard_; // receives the opening's result on the GUI thread
    std::thread opening_;
    // The player's time while the movie opens: it runs at rate_ from openingTime_ at
    // openingHost_, and the movie is sought to where it has got to once open.
    double openingTime() const;
    double openingTime_ = 0, openingHost_ = 0;
    std::function<double()> hostTime_;

    int status_ = 0;
    double rate_ = 0;
    bool seekDone_ = false;
    bool frameOfSeekShown_ = false;
    std::function<void()> pendingDone_;
    VideoPicture shown_; // held, so that a new picture never shares its address
};

} // namespace pictavo
