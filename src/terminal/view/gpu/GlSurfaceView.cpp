/*
 * Puts terminal frames on screen by one of two paths, and initializeGL picks it by whether damage_
 * is set. Without it, paintGL renders, plants a fence and starts a timer; pollFence clears the
 * fence and repeats a paint that came too early. With it, a GlRenderThread is made whose hooks
 * post back to the GUI thread, where paintGL presents the result. On both paths the GL objects
 * belong to the widget's context, so releaseGl has to run with it current, before it goes.
 */
#include "terminal/view/gpu/GlSurfaceView.h"

#include "platform/DebugLog.h"
#include "platform/GlCoreProfile.h"
#include "terminal/view/gpu/DisplayLinkHub.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QTimer>
#include <cmath>

namespace pictavo::term {

GlSurfaceView::GlSurfaceView(QWidget *parent, RendererFactory factory,
                             std::function<GpuFrameView()> frameView, RenderDamage *renderThread)
    : QOpenGLWidget(parent), factory_(std::move(factory)), frameView_(std::move(frameView)),
      damage_(renderThread) {
    // Has to come before the widget makes its context, which takes its format from here.
    setFormat(surfaceFormat());
    // The framebuffer keeps the last frame, so that a frame draws only the rows that changed.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // Mouse events pass through to the widget underneath, and neither a click nor Tab gives this
    // one the focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    fencePoll_ = new QTimer(this);
    fencePoll_->setInterval(1);
    connect(fencePoll_, &QTimer::timeout, this, [this] { pollFence(); });
}

GlSurfaceView::~GlSurfaceView() {
    // Without gl_ nothing was made in the context. This cannot wait for the base class, whose
    // destructor takes the context away.
    if (context() && gl_) {
        makeCurrent();
        releaseGl();
        doneCurrent();
    }
}

QSurfaceFormat GlSurfaceView::surfaceFormat() {
    return GlCoreProfile::format();
}

int GlSurfaceView::framesDrawn() const {
    // paintGL returns before counting on the render-thread path, so framesDrawn_ stays 0 there and
    // the thread's own count answers.
    return thread_ ? thread_->framesShown() : framesDrawn_;
}

bool GlSurfaceView::frameInFlight() const {
    return thread_ ? thread_->scheduler().activeFrames() != 0 : fence_ != nullptr;
}

void GlSurfaceView::setInWindow(bool inWindow) {
    // Kept even while there is no thread: initializeGL may run later and starts the thread from
    // this value.
    inWindow_ = inWindow;
    if (thread_)
        thread_->setInWindow(inWindow);
}

// With damage_ set but no thread yet, the request is dropped; entering a window asks for a full
// frame anyway.
void GlSurfaceView::requestFrame(std::string_view reason) {
    if (thread_)
        thread_->requestFrame(reason);
    else if (!damage_)
        update();
}

// Called from the destructor and from the context's teardown. Each pointer is cleared as it is
// released, so a second call finds nothing to do.
void GlSurfaceView::releaseGl() {
    if (thread_) {
        // Joins the render thread after the frames it has queued.
        thread_->releasePresent(*gl_);
        thread_.reset();
    }
    if (fence_) {
        gl_->glDeleteSync(static_cast<GLsync>(fence_));
        fence_ = nullptr;
    }
    renderer_.reset();
}

// failed_ is set at once, so paintGL stops drawing, but onFailed runs later from the event loop
// rather than inside a GL callback. It is tested again there because it may have been cleared in
// between.
void GlSurfaceView::fail(const QString &why) {
    failed_ = true;
    DebugLog::log("GlSurfaceView: GPU drawing unavailable, drawing with QPainter: " +
                  why.toStdString());
    if (onFailed)
        QTimer::singleShot(0, this, [this, why] {
            if (onFailed)
                onFailed(why);
        });
}

void GlSurfaceView::initializeGL() {
    QOpenGLContext *ctx = context();
    const QSurfaceFormat granted = ctx ? ctx->format() : QSurfaceFormat();
    if (!ctx || !GlCoreProfile::granted(granted)) {
        fail(QStringLiteral("no OpenGL 3.3 core context"));
        return;
    }
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(ctx);
    if (!gl_ || !gl_->initializeOpenGLFunctions()) {
        gl_ = nullptr;
        fail(QStringLiteral("no OpenGL 3.3 core functions"));
        return;
    }
    // The context goes with the widget's window: everything made in it goes first.
    connect(
        ctx, &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
            // The direct connection runs this inside the signal, while the context can still be
            // made current.
            makeCurrent();
            releaseGl();
            doneCurrent();
        },
        Qt::DirectConnection);
    if (damage_) {
        GlRenderThread::Hooks hooks;
        hooks.makeRenderer = factory_;
        hooks.frameView = frameView_;
        // Both hooks below are called on the render thread. The queued call moves the work to the
        // GUI thread, and Qt drops it if the widget is destroyed first.
        hooks.frameReady = [this] {
            QMetaObject::invokeMethod(
                this, [this] { update(); }, Qt::QueuedConnection);
        };
        hooks.failed = [this](const std::string &why) {
            QMetaObject::invokeMethod(
                this, [this, why] { fail(QString::fromStdString(why)); }, Qt::QueuedConnection);
        };
        thread_ = std::make_unique<GlRenderThread>(*ctx, *damage_, std::move(hooks),
                                                   DisplayLinkHub::shared());
        // The thread starts paused, so a surface already in a window would show nothing without
        // this.
        thread_->setInWindow(inWindow_);
        return;
    }
    std::string error;
    renderer_ = factory_ ? factory_(*gl_, &error) : nullptr;
    if (!renderer_)
        fail(QString::fromStdString(error.empty() ? "the renderer could not be made" : error));
}

void GlSurfaceView::paintGL() {
    if (failed_)
        return;
    if (thread_) {
        // Frames are drawn at the view's rendering scale, which an override may set apart
        // from the window's.
        const double frameScale = frameView_ ? frameView_().scale : devicePixelRatioF();
        // A device pixel ratio of 2 over a frame scale of 1 gives a stretch of 2; a scale of zero
        // or less falls back to 1.
        thread_->present(*gl_, defaultFramebufferObject(),
                         int(std::lround(height() * devicePixelRatioF())),
                         frameScale > 0 ? devicePixelRatioF() / frameScale : 1);
        return;
    }
    if (!renderer_ || !frameView_)
        return;
    if (fence_) {
        // The frame slot is taken: this frame is dropped and redrawn once the slot is free.
        pendingRedraw_ = true;
        ++framesDropped_;
        return;
    }
    GpuFrameView view = frameView_();
    view.drawable = QSize(int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF()));
    // A skipped frame plants no fence and is not counted, so the next paint may try again at once.
    if (!renderer_->render(view, keptFramebuffer))
        return;
    ++framesDrawn_;
    fence_ = gl_->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // pollFence waits without the flush flag, so the fence must be sent to the GPU here or it
    // might never signal.
    gl_->glFlush();
    fencePoll_->start();
}

void GlSurfaceView::resizeGL(int, int) {
    // The widget's framebuffer was made anew, empty.
    if (renderer_)
        renderer_->forgetTarget(keptFramebuffer);
}

// Timer slot. It runs outside paintGL, hence the makeCurrent, and it stops itself once releaseGl
// has taken the fence.
void GlSurfaceView::pollFence() {
    if (!fence_ || !gl_) {
        fencePoll_->stop();
        return;
    }
    makeCurrent();
    // A zero timeout only asks for the state. An unfinished fence is left for the next tick, while
    // a failed wait counts as finished so that drawing cannot stall on it.
    const GLenum state = gl_->glClientWaitSync(static_cast<GLsync>(fence_), 0, 0);
    if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED ||
        state == GL_WAIT_FAILED) {
        gl_->glDeleteSync(static_cast<GLsync>(fence_));
        fence_ = nullptr;
        fencePoll_->stop();
        if (pendingRedraw_) {
            pendingRedraw_ = false;
            update();
        }
    }
    doneCurrent();
}

} // namespace pictavo::term
