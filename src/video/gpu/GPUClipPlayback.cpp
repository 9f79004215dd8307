/*
 * Plays the canvas's movie objects on GPU surfaces and keeps them in step with the timeline.
 * make() builds a view, a grade and a player per clip, then stacks the views with the overlays.
 * The owner calls sync() on each tick: it passes the time to GPUClipSync, moves and regrades the
 * views and, once the players are engaged, takes the clips over from the canvas. teardown() undoes
 * this and hands the clips back.
 */
#include "video/gpu/GPUClipPlayback.h"

#include "document/Annotation.h"
#include "platform/DebugLog.h"
#include "platform/GlCoreProfile.h"
#include "video/gpu/GPUGradeBox.h"
#include "video/gpu/GPUMoviePlayer.h"
#include "video/gpu/GPUPassthroughView.h"
#include "video/playback/HostClock.h"
#include "video/playback/MoviePlayer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <algorithm>

namespace pictavo {

// A driver may create a context that offers less than was asked for, so the granted format is
// checked as well as the creation itself. The trial context is released on return.
bool GPUClipPlayback::coreContextAvailable() {
    QOpenGLContext context;
    context.setFormat(GPUPassthroughView::surfaceFormat());
    if (!context.create())
        return false;
    return GlCoreProfile::granted(context.format());
}

std::unique_ptr<GPUClipPlayback> GPUClipPlayback::make(std::vector<GPUClipSync::Clip> clips,
                                                       Canvas canvas) {
    if (clips.empty() || !canvas.widget)
        return nullptr;
    if (!coreContextAvailable()) {
        DebugLog::log("GPUClipPlayback: no OpenGL 3.3 core context; the canvas plays the movies");
        return nullptr;
    }
    std::unique_ptr<GPUClipPlayback> p(new GPUClipPlayback);
    p->canvas_ = std::move(canvas);
    p->widget_ = p->canvas_.widget;
    std::map<int, QWidget *> views;
    const GPUClipSync::Clock hostTime =
        p->canvas_.hostTime ? p->canvas_.hostTime : GPUClipSync::Clock(hostSeconds);
    // The factory runs once per clip, in order, so hosts_[i] and the sync's item i belong to the
    // same clip; sync() relies on that pairing. `clips` is copied here because the layers need it
    // again below.
    p->sync_ = GPUClipSync::make(
        clips,
        [&](const GPUClipSync::Clip &clip) -> std::unique_ptr<GPUClipPlayer> {
            Host host;
            host.grade = std::make_shared<GPUGradeBox>();
            if (const Annotation *a = p->canvas_.annotation(clip.index))
                host.grade->push(*a);
            host.view = new GPUPassthroughView(host.grade, p->canvas_.widget);
            host.view->setOpacity(std::clamp(clip.opacity, 0.0, 1.0));
            std::unique_ptr<TrackPlayer> movie =
                MoviePlayer::make(clip.path.toStdString(), {}, hostTime);
            movie->shareProcessors(int(clips.size()));
            auto player = std::make_unique<GPUMoviePlayer>(std::move(movie), host.view, hostTime);
            host.player = player.get();
            views[clip.index] = host.view;
            p->hosts_.push_back(host);
            return player;
        },
        hostTime);
    p->layers_ =
        std::make_unique<GPUClipLayers>(p->canvas_.widget, clips, views, p->canvas_.paintSegment);
    for (const Host &host : p->hosts_)
        host.view->prepare();
    return p;
}

GPUClipPlayback::~GPUClipPlayback() {
    teardown();
}

void GPUClipPlayback::sync(double outT, double rate, bool playing) {
    if (!widget_ || !sync_)
        return;
    const QRect bounds = widget_->rect();
    // Overlays cover the whole canvas, so they follow its size; the test spares a geometry call on
    // ticks where nothing was resized.
    for (const auto &overlay : layers_->overlays())
        if (overlay && overlay->geometry() != bounds)
            overlay->setGeometry(bounds);
    sync_->sync(outT, rate, playing, [this](int index) -> std::optional<GPUClipSync::Described> {
        const Annotation *a = canvas_.annotation(index);
        if (!a)
            return std::nullopt;
        return GPUClipSync::Described{a->videoObjectPath, a->videoSrcIn, a->animTIn};
    });
    // Stops before the annotations are used: a clip whose annotation is gone sets this flag, so
    // `a` below is never null.
    if (sync_->needsRebuild())
        return;
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
        const Host &h = hosts_[i];
        const int index = sync_->clip(i).index;
        const Annotation *a = canvas_.annotation(index);
        const QRect frame = canvas_.hostFrame(index);
        if (h.view->geometry() != frame)
            h.view->setGeometry(frame);
        h.view->setOpacity(a->opacity);
        if (!h.grade->holds(*a)) {
            h.grade->push(*a);
            h.view->update();
        }
        h.player->pump();
    }
    if (sync_->engaged()) {
        // Until the players are engaged the canvas goes on painting the movies itself. The
        // hand-over is made once, but visibility is set on each tick, because clips enter and
        // leave their windows.
        if (!handedOver_) {
            handedOver_ = true;
            canvas_.handOver(sync_->clipIndices(), sync_->frontSplit());
        }
        layers_->show([this](int index) {
            for (std::size_t i = 0; i < hosts_.size(); ++i)
                if (sync_->clip(i).index == index)
                    return sync_->hostVisible(i);
            return false;
        });
    }
    // The overlays are not asked to draw again here: they are the canvas's children, so whatever
    // makes the canvas repaint (a new time, an edit) repaints them over the same area, and a move
    // or a show repaints them by itself. Asked on every tick, each would have the whole window
    // composed again even when nothing they draw had changed.
}

// Also run by the destructor, so a second call has to do nothing: resetting sync_ marks the work
// as done. hosts_ is cleared first because its player pointers refer to objects that sync_ owns.
void GPUClipPlayback::teardown() {
    if (!sync_)
        return;
    sync_->pauseAll();
    if (layers_)
        layers_->teardown();
    for (const Host &h : hosts_)
        if (widget_)
            delete h.view; // a canvas already gone took its children with it
    hosts_.clear();
    sync_.reset();
    // An empty list gives the painting back to the canvas; it is sent even if the clips were never
    // handed over.
    if (canvas_.handOver)
        canvas_.handOver({}, std::nullopt);
    if (widget_)
        widget_->update();
}

} // namespace pictavo
