/*
 * Draws terminal frames on a thread of their own and shows them on the GUI thread. Damage kicks
 * the scheduler and the display link ticks it; its frame body, `renderFrame`, draws into one of
 * two shared textures and passes that on through the handoff with a fence. `present` then waits
 * for the fence in the GUI thread's context and copies the texture to the target. Set-up, frames
 * and teardown go through one serial queue, so they follow each other in the order posted.
 */
#include "terminal/view/gpu/GlRenderThread.h"

#include "platform/DebugLog.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/view/gpu/DisplayLinkHub.h"
#include "terminal/view/gpu/GlTerminalRenderer.h"
#include "terminal/view/gpu/RenderScheduler.h"
#include "terminal/view/gpu/SerialRenderQueue.h"

#include <QJsonArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QThread>
#include <chrono>
#include <cmath>
#include <future>

namespace pictavo::term {

// What lives in the render thread's context.
struct GlRenderThread::Gl {
    std::unique_ptr<QOpenGLContext> context;
    QOpenGLFunctions_3_3_Core *f = nullptr;
    std::unique_ptr<GlTerminalRenderer> renderer;
    unsigned textures[2] = {0, 0};
    // The size each texture's storage was last allocated at. It starts invalid, so the first frame
    // into a texture allocates it.
    QSize sizes[2];
    unsigned fbo = 0;
    // Once set it stays set: `renderFrame` answers false from then on, and teardown skips the GL
    // deletions.
    bool failed = false;
};

namespace {

// A steady clock, so intervals between two readings stay right when the system time is changed.
std::uint64_t renderThreadNowNs() {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

} // namespace

// The handoff's callback uses `scheduler_`, which is made later in this constructor. That works
// because the callback runs only for finished or shown frames, and none exist before the scheduler
// does.
GlRenderThread::GlRenderThread(QOpenGLContext &shareWith, RenderDamage &damage, Hooks hooks,
                               DisplayLinkHub &hub)
    : damage_(damage), hooks_(std::move(hooks)), hub_(hub), gl_(std::make_unique<Gl>()),
      handoff_([this] { scheduler_->frameCompleted(); }),
      queue_(std::make_unique<SerialRenderQueue>("terminal-render")) {
    // The offscreen surface belongs to the GUI thread; the context is made current on the
    // render queue only.
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(shareWith.format());
    surface_->create();
    startOnQueue(shareWith);

    SerialRenderQueue *queue = queue_.get();
    scheduler_ = RenderScheduler::create(
        [queue](std::function<void()> job) { queue->post(std::move(job)); }, renderThreadNowNs);
    // No frames until `setInWindow(true)` lifts the pause.
    scheduler_->setPaused(true);
    // A weak pointer, so the hook stored in the damage does not keep the scheduler alive.
    std::weak_ptr<RenderScheduler> weak = scheduler_;
    scheduler_->setFrameBody([this] { return renderFrame(); });
    RenderDamage *damagePtr = &damage_;
    damage_.setOnBump([weak, damagePtr](std::string_view reason) {
        // The shared_ptr built below has an empty owner: it carries the address but never deletes
        // the damage.
        if (const auto scheduler = weak.lock()) {
            // The damage outlives the scheduler: the destructor clears this hook first.
            scheduler->kick(
                std::shared_ptr<RenderDamage>(std::shared_ptr<RenderDamage>(), damagePtr), reason);
        }
    });
}

void GlRenderThread::startOnQueue(QOpenGLContext &shareWith) {
    // The context is made here, sharing the widget's, then handed to the render thread, where
    // it is made current for good.
    gl_->context = std::make_unique<QOpenGLContext>();
    gl_->context->setFormat(shareWith.format());
    gl_->context->setShareContext(&shareWith);
    // Without a context nothing is posted to the queue, and `renderFrame` gives up on `failed`.
    if (!gl_->context->create()) {
        gl_->failed = true;
        gl_->context.reset();
        return;
    }
    // A context must be pushed to its new thread from the one it lives in, and can be made current
    // only where it lives. So the queue is first asked which thread it runs on, and this thread
    // waits for the answer before moving the context.
    std::promise<QThread *> thread;
    queue_->post([&thread] { thread.set_value(QThread::currentThread()); });
    gl_->context->moveToThread(thread.get_future().get());
    queue_->post([this] {
        Gl &g = *gl_;
        if (!g.context->makeCurrent(surface_.get())) {
            g.failed = true;
            if (hooks_.failed)
                hooks_.failed("the render thread's context cannot be made current");
            return;
        }
        g.f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(g.context.get());
        if (!g.f || !g.f->initializeOpenGLFunctions()) {
            g.failed = true;
            if (hooks_.failed)
                hooks_.failed("no OpenGL 3.3 core functions on the render thread");
            return;
        }
        std::string error;
        g.renderer = hooks_.makeRenderer ? hooks_.makeRenderer(*g.f, &error) : nullptr;
        if (!g.renderer) {
            g.failed = true;
            if (hooks_.failed)
                hooks_.failed(error.empty() ? "the renderer could not be made" : error);
            return;
        }
        // Only names are made here; `renderFrame` gives the textures storage once it knows the
        // frame size.
        g.f->glGenTextures(2, g.textures);
        g.f->glGenFramebuffers(1, &g.fbo);
    });
}

// The sources of new frames are cut first: the ticks, the scheduler, then the damage hook. Only
// then is the teardown posted, so it lands behind the frames already queued. The frame body, which
// captures `this`, is dropped at the end.
GlRenderThread::~GlRenderThread() {
    hub_.unsubscribe(this);
    scheduler_->setPaused(true);
    damage_.setOnBump(nullptr);
    // After every frame already queued: the GL objects go with their context current, and the
    // context leaves with the thread.
    queue_->post([this] {
        Gl &g = *gl_;
        if (g.context && g.f && !g.failed) {
            // The renderer goes while the context is still current. The second reset below covers
            // the path where set-up failed and this block was skipped.
            g.renderer.reset();
            for (void *fence : handoff_.takeAllFences())
                g.f->glDeleteSync(static_cast<GLsync>(fence));
            g.f->glDeleteFramebuffers(1, &g.fbo);
            g.f->glDeleteTextures(2, g.textures);
        }
        g.renderer.reset();
        if (g.context)
            g.context->doneCurrent();
        g.context.reset();
    });
    queue_.reset();
    scheduler_->setFrameBody(nullptr);
}

void GlRenderThread::setInWindow(bool inWindow) {
    if (inWindow) {
        scheduler_->setPaused(false);
        // A repeated `setInWindow(true)` keeps the one subscription but still asks for a full
        // frame.
        if (!subscribed_) {
            std::weak_ptr<RenderScheduler> weak = scheduler_;
            RenderDamage *damage = &damage_;
            hub_.subscribe(this, [weak, damage] {
                if (const auto scheduler = weak.lock())
                    scheduler->tick(
                        std::shared_ptr<RenderDamage>(std::shared_ptr<RenderDamage>(), damage));
            });
            subscribed_ = true;
        }
        // Asked for last, when the scheduler is no longer paused and the ticks are subscribed.
        damage_.requestFull("viewDidMoveToWindow()");
    } else {
        if (subscribed_) {
            hub_.unsubscribe(this);
            subscribed_ = false;
        }
        scheduler_->setPaused(true);
    }
}

bool GlRenderThread::paused() const {
    return scheduler_->paused();
}

void GlRenderThread::requestFrame(std::string_view reason) {
    damage_.bump(reason);
}

bool GlRenderThread::renderFrame() {
    Gl &g = *gl_;
    if (g.failed || !g.renderer || !hooks_.frameView)
        return false;
    const GpuFrameView view = hooks_.frameView();
    const QSize size = view.drawable;
    if (size.isEmpty())
        return false;
    const std::uint64_t seq = damage_.seq.load();
    const GlFrameHandoff::Target target = handoff_.beginFrame();
    auto &f = *g.f;
    if (target.readFence) {
        // The GUI thread's last read of this texture comes first.
        f.glWaitSync(static_cast<GLsync>(target.readFence), 0, GL_TIMEOUT_IGNORED);
        // The wait above happens in the GL server and does not block this thread. Deleting the
        // fence at once is allowed: GL keeps it until the wait has ended.
        f.glDeleteSync(static_cast<GLsync>(target.readFence));
    }
    const unsigned texture = g.textures[target.texture];
    f.glBindTexture(GL_TEXTURE_2D, texture);
    // Each texture is resized on its own turn. When a window goes from 800 to 1000 pixels wide,
    // the next frame reallocates one texture, and the other keeps its old size until it is drawn
    // into again.
    if (g.sizes[target.texture] != size) {
        f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, nullptr);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        g.sizes[target.texture] = size;
        // The new storage holds none of the earlier pixels, so the renderer must not draw only the
        // changes into it.
        g.renderer->forgetTarget(std::uint64_t(target.texture));
    }
    f.glBindTexture(GL_TEXTURE_2D, 0);
    f.glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Each texture keeps the frame last drawn into it: the frame draws what changed since.
    if (!g.renderer->render(view, std::uint64_t(target.texture))) {
        // Puts back a finished frame this one was about to replace, so it can still be shown.
        handoff_.abandonFrame();
        return false;
    }
    {
        // `lastStats` may be called from another thread, hence the copy under a lock.
        std::lock_guard lock(statsLock_);
        lastStats_ = g.renderer->stats();
    }
    // The fence follows all of the frame's commands. The flush is needed because the other context
    // waits on the fence, and a fence still sitting unflushed here might never be signalled.
    GLsync fence = f.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    f.glFlush();
    damage_.lastSubmitted.store(seq);
    // The replaced frame was never taken, so nobody will wait on its fence and it is deleted here.
    if (void *replaced = handoff_.finishFrame(target.texture, size, fence))
        f.glDeleteSync(static_cast<GLsync>(replaced));
    // Called after the handoff has the frame, so a `present` it leads to can find it.
    if (hooks_.frameReady)
        hooks_.frameReady();
    return true;
}

// Call with the GUI thread's context current. `height` is the target's height in pixels. Answers
// false, with nothing drawn, before the first frame.
bool GlRenderThread::present(QOpenGLFunctions_3_3_Core &gl, unsigned framebuffer, int height,
                             double stretch) {
    const GlFrameHandoff::Shown shown = handoff_.takeForShowing();
    if (shown.texture < 0)
        return false;
    if (shown.frameFence) {
        gl.glWaitSync(static_cast<GLsync>(shown.frameFence), 0, GL_TIMEOUT_IGNORED);
        gl.glDeleteSync(static_cast<GLsync>(shown.frameFence));
    }
    if (!presentFbo_)
        gl.glGenFramebuffers(1, &presentFbo_);
    // Texture names are shared between the two contexts; framebuffers are not.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, presentFbo_);
    // Attached afresh each time: the shown texture alternates, and attaching it again is also what
    // makes changes from the other context visible in this one.
    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                              gl_->textures[shown.texture], 0);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Bottom-up in both: the frame's top row goes to the target's top row. A frame drawn at
    // another scale than the target's is stretched by the ratio of the two, smoothly.
    const int w = shown.size.width(), h = shown.size.height();
    // GL counts rows from the bottom, so a frame 500 high in a target 600 high lands on rows 100
    // to 600, and the lowest 100 rows are left as they were.
    if (stretch == 1) {
        gl.glBlitFramebuffer(0, 0, w, h, 0, height - h, w, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        // Sizes round to the nearest pixel: 301 rows at 1.5 are 451.5, which becomes 452.
        const int tw = int(std::lround(w * stretch)), th = int(std::lround(h * stretch));
        gl.glBlitFramebuffer(0, 0, w, h, 0, height - th, tw, height, GL_COLOR_BUFFER_BIT,
                             GL_LINEAR);
    }
    // The draw binding already names the caller's framebuffer; this points the read binding at it
    // too.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    GLsync read = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.glFlush();
    // The new fence comes later in the same context, so waiting for it covers the older read as
    // well.
    if (void *older = handoff_.showingDone(read))
        gl.glDeleteSync(static_cast<GLsync>(older));
    // Repaints of a frame already shown are not counted.
    if (shown.fresh) {
        ++framesShown_;
        damage_.lastPresented.store(damage_.lastSubmitted.load());
    }
    return true;
}

// Needs the context `present` ran in, since framebuffers are not shared. Zeroing the name makes a
// second call do nothing and lets a later `present` make a new one.
void GlRenderThread::releasePresent(QOpenGLFunctions_3_3_Core &gl) {
    if (presentFbo_)
        gl.glDeleteFramebuffers(1, &presentFbo_);
    presentFbo_ = 0;
}

GpuFrameStats GlRenderThread::lastStats() const {
    std::lock_guard lock(statsLock_);
    return lastStats_;
}

// The damage counters are loaded one by one while frames may be running, so they need not belong
// to the same instant. The casts are there because a JSON value has no unsigned 64-bit form.
QJsonObject GlRenderThread::diagnostics() const {
    QJsonObject d;
    d["active"] = true;
    d["paused"] = scheduler_->paused();
    const RenderScheduler::Stats s = scheduler_->stats();
    d["ticks"] = qint64(s.ticks);
    d["enqueued"] = qint64(s.enqueued);
    d["skippedNoNeed"] = qint64(s.skippedNoNeed);
    d["skippedEnqueued"] = qint64(s.skippedEnqueued);
    d["skippedInFlight"] = qint64(s.skippedInFlight);
    d["submitted"] = qint64(s.submitted);
    d["notSubmitted"] = qint64(s.notSubmitted);
    d["kicks"] = qint64(s.kicks);
    d["damage"] = qint64(damage_.seq.load());
    d["submittedDamage"] = qint64(damage_.lastSubmitted.load());
    d["presentedDamage"] = qint64(damage_.lastPresented.load());
    QJsonArray trace;
    for (const auto &entry : scheduler_->traceDump())
        trace.append(
            QJsonObject{{"ev", QString::fromStdString(entry.event)}, {"ns", qint64(entry.ns)}});
    d["trace"] = trace;
    return d;
}

} // namespace pictavo::term
