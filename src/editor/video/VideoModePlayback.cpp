// Video mode's playback: the frame refresh the track calls, play and pause, frame steps, the
// video crop, the live video-object frames, the GPU clip playback and the clips' sound.

#include "canvas/CanvasView.h"
#include "document/transform/AnnotationTransform.h"
#include "editor/video/VideoMode.h"
#include "video/export/VideoTransitionCompositor.h"
#include "video/gpu/GPUCanvasHooks.h"
#include "video/gpu/GPUClipPlayback.h"
#include "video/playback/VideoTrack.h"

#include <QImage>
#include <cmath>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

// The program's GPU clip playback as the control sees it.
class GPUPlaybackAdapter : public GPUPlaybackControl::Playback {
public:
    // Takes sole ownership. The pointer must not be null, as the forwarding methods use it
    // unchecked; the build hook in installPlayback tests it before wrapping.
    explicit GPUPlaybackAdapter(std::unique_ptr<GPUClipPlayback> p) : p_(std::move(p)) {}
    void sync(double outT, double rate, bool playing) override { p_->sync(outT, rate, playing); }
    std::optional<double> clockTime() const override { return p_->clockTime(); }
    std::optional<double> timebaseTime(double host) const override {
        return p_->timebaseTime(host);
    }
    std::optional<double> pauseAndSnapshot() override { return p_->pauseAndSnapshot(); }
    bool needsRebuild() const override { return p_->needsRebuild(); }
    bool engaged() const override { return p_->engaged(); }
    bool clockPending() const override { return p_->clockPending(); }
    int seekCount() const override { return p_->seekCount(); }
    std::vector<int> clipIndices() const override { return p_->clipIndices(); }
    nlohmann::json debugItems(double outT) const override { return p_->debugItems(outT); }
    void teardown() override { p_->teardown(); }

private:
    std::unique_ptr<GPUClipPlayback> p_;
};

} // namespace

// Order matters here. The GPU hooks use refresh_ and live_, so those are created first. The
// refresh's read hook uses gpu_, which comes later, but it returns before touching it unless a
// track is playing. The hooks capture this directly, so these helpers must not outlive the mode.
void VideoMode::installPlayback() {
    PlaybackRefresh::Hooks link;
    link.sink = &playheadSink_;
    link.read = [this](double target) -> std::optional<PlaybackRefresh::TickInput> {
        if (!track_ || !track_->isPlaying())
            return std::nullopt;
        PlaybackRefresh::TickInput in;
        in.target = target;
        in.trackTime = track_->currentTime;
        in.rate = track_->playbackRate();
        // The timebase is filled in only while GPU playback exists. Otherwise it keeps its
        // default, and the tick has the track's time and rate to go by.
        if (GPUPlaybackControl::Playback *gpu = gpu_->playback())
            in.timebase = gpu->timebaseTime(target);
        in.hold = gpu_->hold();
        return in;
    };
    link.total = [this] {
        return track_ ? PlaybackRefresh::timecodeTotal(track_->timeline) : 0.01;
    };
    refresh_ = std::make_unique<PlaybackRefresh>(std::move(link));

    live_ = std::make_unique<LiveObjectFrames>();
    // The canvas is looked up when the frame arrives, not when it was requested, because
    // applyVideoCrop and others can put a different canvas in place meanwhile.
    live_->onFetched = [this](std::int64_t index, const QImage &frame) {
        if (CanvasView *canvas = this->canvas()) {
            canvas->viewState().videoObjectFrames[index] = frame;
            canvas->update();
        }
    };

    GPUPlaybackControl::Hooks gpu;
    gpu.track = [this]() -> std::optional<GPUPlaybackControl::TrackState> {
        if (!track_)
            return std::nullopt;
        const TrackTimeline &tl = track_->timeline;
        // A snapshot taken anew on each call. The values are matched to the struct's fields by
        // position, so their order here must follow its declaration.
        return GPUPlaybackControl::TrackState{
            track_->currentTime, track_->isPlaying(), track_->playbackRate(),
            tl.trimOut,          tl.tailExtension,    tl.timelineDuration(),
            tl.baseHidden,       tl.clips.size(),     track_->reversed};
    };
    // Assigns the time directly instead of calling seek, so taking over a time from the GPU
    // control does not start a seek on the track.
    gpu.setTrackTime = [this](double t) {
        if (track_)
            track_->currentTime = t;
    };
    // Points into the live document, so the result must be used at once and not kept across an
    // edit or a change of canvas.
    gpu.annotations = [this]() -> const std::vector<Annotation> * {
        return canvas() ? &canvas()->document().annotations() : nullptr;
    };
    gpu.hasTransitions = [this] { return !state_.transitions.empty(); };
    // A null result tells the control that there is no GPU playback, either for want of a canvas
    // or because make declined the clips. The annotations it is offered are not used.
    gpu.build = [this](std::vector<GPUPlaybackControl::Clip> clips,
                       std::vector<Annotation>) -> std::unique_ptr<GPUPlaybackControl::Playback> {
        CanvasView *canvas = this->canvas();
        if (!canvas)
            return nullptr;
        auto playback = GPUClipPlayback::make(std::move(clips), GPUCanvasHooks::of(*canvas));
        if (!playback)
            return nullptr;
        return std::make_unique<GPUPlaybackAdapter>(std::move(playback));
    };
    gpu.setLinkActive = [this](bool playing) {
        refresh_->setLinkActive(playing, track_ ? track_->currentTime : 0,
                                track_ ? track_->playbackRate() : 1);
    };
    gpu.refreshObjects = [this](double t) {
        updateLiveVideoObjectFrames(t);
        if (canvas())
            canvas()->update();
    };
    gpu.setVideoTime = [this](double t) {
        if (canvas())
            canvas()->document().videoTime = t;
    };
    gpu.forgetShownTimes = [this] { live_->forgetShownTimes(); };
    gpu.gpuClipIndices = [this] {
        std::vector<std::int64_t> out;
        if (canvas())
            out.assign(canvas()->viewState().gpuClipIndices.begin(),
                       canvas()->viewState().gpuClipIndices.end());
        return out;
    };
    gpu_ = std::make_unique<GPUPlaybackControl>(std::move(gpu));

    clipAudio_ = std::make_unique<ClipAudioExtractor>();
    clipAudio_->onReady = [this](const fs::path &, const fs::path &audio) {
        // Erased before the timeline is synced, or the rows could pick up peaks cached for an
        // earlier file at the same path.
        peaksCache_.erase(audio.string()); // the waveform is computed afresh
        rebuildMixer();
        syncVideoTimeline();
    };
    clipAudio_->onFailed = [this](const fs::path &) {
        toast(QString::fromUtf8("音声の切り出しに失敗しました"), 2);
    };
}

LiveObjectFrames::Base VideoMode::liveBase() const {
    LiveObjectFrames::Base base;
    if (!track_)
        return base;
    base.path = QString::fromStdString(track_->url.string());
    base.blank = track_->isBlank;
    base.duration = track_->timeline.duration;
    base.transformIdentity = track_->srcTransformIdentity;
    // The raw pointer is valid only as long as this track, so a Base must not be stored beyond it.
    // updateLiveVideoObjectFrames builds a fresh one for each update.
    VideoTrack *track = track_.get();
    base.frameAccurate = [track](double t) { return track->frameAccurate(t); };
    return base;
}

// Takes one frame from the track to the screen. t is the time on the timeline and sourceTime the
// time in the footage; the gap test, live objects, GPU, sound and playhead use t, while
// transitions and the document's videoTime use sourceTime.
void VideoMode::onTrackFrame(double t, double sourceTime, std::optional<QImage> image) {
    CanvasView *canvas = this->canvas();
    if (!track_ || !canvas)
        return;
    canvas->document().videoTime = sourceTime;
    std::optional<QImage> frame;
    // A composed transition frame takes precedence over the delivered image. When there are no
    // transitions, or the compositor returns nothing for this time, the delivered image is used.
    if (!state_.transitions.empty()) {
        VideoTrack *track = track_.get();
        frame = VideoTransitionCompositor::frameForSourceTime(
            track_->timeline, [track](double s) { return track->frameAccurate(s); },
            state_.transitions, sourceTime);
    }
    if (!frame)
        frame = std::move(image);
    // Without a frame the previous one stays on screen.
    if (frame)
        canvas->viewState().videoFrameOverride = canvas->cropVideoFrame(*frame);
    canvas->viewState().videoBaseGap = PlaybackRefresh::baseGap(track_->timeline, t);
    updateLiveVideoObjectFrames(t);
    gpu_->step(t);
    // The track is tested again because the step can run hooks that reach back into the mode.
    if (!track_)
        return;
    // The sound follows the frame: the preview players and the mixer's meters.
    syncAudioPreview(t, track_->isPlaying());
    // A time of -1 tells the meters that nothing is playing, as videoTogglePlay does on pause.
    updateMixerMeters(track_->isPlaying() ? t : -1);
    canvas->invalidateBalanceForFrame();
    canvas->update();
    // While the link is active, refresh_ drives the playhead and the timecode through the same
    // sink. Writing them here as well would set them twice from two different times.
    const bool linked = refresh_->linkActive();
    if (!linked && playheadSink_.playhead)
        playheadSink_.playhead(t);
    if (playheadSink_.minimapDuration)
        playheadSink_.minimapDuration(track_->timeline.clips.size() < 2
                                          ? track_->timeline.durationSafe()
                                          : track_->timeline.timelineDuration());
    if (!linked)
        refresh_->writeTimecode(t);
    // The inspector's keyframe bar follows the playhead; the diamonds and the bar's keyframe
    // button follow it in and out of the selected spans.
    keysFrameStep();
}

// Repaints only when the update reports a change. It is given the indices of the GPU clips along
// with the canvas's own frame map, the one that onFetched also fills.
void VideoMode::updateLiveVideoObjectFrames(double t) {
    CanvasView *canvas = this->canvas();
    if (!track_ || !canvas || canvas->document().annotations().empty())
        return;
    if (live_->update(t, canvas->document().annotations(), canvas->viewState().gpuClipIndices,
                      canvas->viewState().videoObjectFrames, liveBase()))
        canvas->update();
}

void VideoMode::updateGPUPlayback(bool force) {
    gpu_->update(force);
}

// The sound is told after the track has changed state, with the time at which the track then
// stands. On play the meters need no call here, since onTrackFrame updates them.
void VideoMode::videoTogglePlay() {
    if (!track_)
        return;
    if (track_->isPlaying()) {
        track_->pause();
        syncAudioPreview(track_->currentTime, false);
        updateMixerMeters(-1);
    } else {
        track_->play();
        syncAudioPreview(track_->currentTime, true);
    }
}

// Pauses first, so that the step is counted from a playhead at rest and the chosen frame stays on
// screen.
void VideoMode::frameStep(int step) {
    if (!track_)
        return;
    track_->pause();
    track_->seek(PlaybackRefresh::frameStepTarget(track_->currentTime, step));
}

void VideoMode::debugVideoSeek(double t) {
    if (track_) {
        track_->pause();
        track_->seek(t);
    }
    // A seek from a script lands where the user can see it: the playhead in view, the toolbar
    // and the diamonds following the selected clip, whatever the frame callback has done.
    if (bar_)
        bar_->centerTimelinePlayhead(t, false);
    // Stored before the toolbar is refreshed, so the next keysFrameStep doesn't take this jump for
    // a fresh crossing and refresh it again.
    lastPlayheadInside_ = playheadInsideSelectedClip();
    updateVideoToolbarState();
    updateKeyframeDiamonds();
}

void VideoMode::debugRefreshVideoObjectFrames() {
    if (track_)
        updateLiveVideoObjectFrames(track_->currentTime);
    settleLiveVideoObjectFrames();
}

void VideoMode::settleLiveVideoObjectFrames() {
    if (track_ && canvas())
        live_->settle();
}

// r is relative to the picture now shown, and the result is relative to the full frame, so
// repeated crops add up. With a current crop at (100, 50) sized 640 by 360, r at (20, 10) sized
// 300 by 200 gives (120, 60) at the same size.
std::optional<QRectF> VideoMode::composedCrop(const std::optional<QRectF> &current, QSizeF full,
                                              const QRectF &r) {
    const QRectF c = current ? *current : QRectF(QPointF(0, 0), full);
    // Held to what is shown: a rectangle reaching outside the current crop would cut outside the
    // footage.
    const QRectF held = r.normalized().intersected(QRectF(0, 0, c.width(), c.height()));
    // Sides under 8 are refused after the clipping, so a large rectangle that barely touches the
    // picture fails too. The finite check is needed because a comparison with NaN is false and
    // would let it through.
    if (!std::isfinite(held.width()) || !std::isfinite(held.height()) || held.width() < 8 ||
        held.height() < 8)
        return std::nullopt;
    return QRectF(c.x() + held.x(), c.y() + held.y(), held.width(), held.height());
}

void VideoMode::applyVideoCrop(const QRectF &r) {
    CanvasView *canvas = this->canvas();
    if (!track_ || !canvas)
        return;
    const std::optional<QRectF> current = canvas->viewState().videoCropRect;
    const QRectF c = current ? *current : QRectF(QPointF(0, 0), track_->size);
    const std::optional<QRectF> n = composedCrop(current, track_->size, r);
    if (!n) {
        toast(QString::fromUtf8("切り抜き範囲が小さすぎます"), 2);
        return;
    }
    // Annotations are placed relative to the shown crop, so they move back by the distance its
    // corner travels. From (100, 50) to (120, 60) the shift is (-20, -10), and a point at (20, 10)
    // lands on (0, 0).
    const QPointF by(-(n->x() - c.x()), -(n->y() - c.y()));
    // Collected before the canvas is swapped, because they come from the present canvas's
    // document.
    std::vector<Annotation> moved;
    for (const Annotation &a : canvas->document().annotations())
        moved.push_back(AnnotationTransform::shiftAnnotation(a, by));

    std::optional<QImage> frame = track_->frameAccurate(track_->currentTime);
    if (!frame)
        frame = track_->frameAccurate(0);
    QImage cut;
    if (frame && !frame->isNull()) {
        // A decoded frame can differ in size from the track. At half size both factors are 0.5,
        // and a crop at (120, 60) sized 300 by 200 becomes pixels at (60, 30) sized 150 by 100.
        const double sx = frame->width() / track_->size.width();
        const double sy = frame->height() / track_->size.height();
        // toAlignedRect rounds outwards and can reach a pixel past the edge; the intersection
        // brings it back inside the frame.
        const QRect px = QRectF(n->x() * sx, n->y() * sy, n->width() * sx, n->height() * sy)
                             .toAlignedRect()
                             .intersected(frame->rect());
        if (!px.isEmpty())
            cut = frame->copy(px);
    }
    // With no readable frame the crop still goes ahead on a black picture, because the swap needs
    // an image of some size.
    if (cut.isNull()) {
        cut = QImage(VideoTrack::frameSize(n->size()).value_or(QSize(8, 8)),
                     QImage::Format_ARGB32_Premultiplied);
        cut.fill(Qt::black);
    }
    swapToVideoCanvas(CapturedImage(cut, n->size()), cut);
    // Fetched again, as the swap may have replaced the canvas. The crop, the full size and the
    // moved annotations must all be set on this one, after the swap.
    CanvasView *next = this->canvas();
    next->viewState().videoCropRect = *n;
    next->viewState().videoFullFrameSize = track_->size;
    next->document().setAnnotations(std::move(moved));
    if (hooks_.applyFit)
        hooks_.applyFit();
    toast(QString::fromUtf8("動画を切り抜きました"), 2);
}

void VideoMode::ensureClipAudioSource(std::size_t index) {
    CanvasView *canvas = this->canvas();
    if (!canvas || index >= canvas->document().annotations().size())
        return;
    ensureClipAudioSource(canvas->document().annotations()[index].videoObjectPath);
}

// An annotation without a movie has an empty path and is ignored. The outcome comes through the
// extractor's onReady and onFailed callbacks set in installPlayback.
void VideoMode::ensureClipAudioSource(const QString &moviePath) {
    if (!moviePath.isEmpty())
        clipAudio_->ensure(fs::path(moviePath.toStdString()));
}

} // namespace pictavo
