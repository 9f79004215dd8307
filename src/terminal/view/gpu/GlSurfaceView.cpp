#include "terminal/view/gpu/GlSurfaceView.h"

#include "platform/DebugLog.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QTimer>

namespace pictavo::term {

GlSurfaceView::GlSurfaceView(QWidget *parent, RendererFactory factory,
                             std::function<GpuFrameView()> frameView)
    : QOpenGLWidget(parent), factory_(std::move(factory)), frameView_(std::move(frameView)) {
    setFormat(surfaceFormat());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    fencePoll_ = new QTimer(this);
    fencePoll_->setInterval(1);
    connect(fencePoll_, &QTimer::timeout, this, [this] { pollFence(); });
}

GlSurfaceView::~GlSurfaceView() {
    if (context() && gl_) {
        makeCurrent();
        releaseGl();
        doneCurrent();
    }
}

QSurfaceFormat GlSurfaceView::surfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    return format;
}

void GlSurfaceView::releaseGl() {
    if (fence_) {
        gl_->glDeleteSync(static_cast<GLsync>(fence_));
        fence_ = nullptr;
    }
    renderer_.reset();
}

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
    if (!ctx || granted.profile() != QSurfaceFormat::CoreProfile ||
        granted.majorVersion() * 10 + granted.minorVersion() < 33) {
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
            makeCurrent();
            releaseGl();
            doneCurrent();
        },
        Qt::DirectConnection);
    std::string error;
    renderer_ = factory_ ? factory_(*gl_, &error) : nullptr;
    if (!renderer_)
        fail(QString::fromStdString(error.empty() ? "the renderer could not be made" : error));
}

void GlSurfaceView::paintGL() {
    if (failed_ || !renderer_ || !frameView_)
        return;
    if (fence_) {
        // The frame slot is taken: this frame is dropped and redrawn once the slot is free.
        pendingRedraw_ = true;
        ++framesDropped_;
        return;
    }
    GpuFrameView view = frameView_();
    view.drawable = QSize(int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF()));
    if (!renderer_->render(view))
        return;
    ++framesDrawn_;
    fence_ = gl_->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl_->glFlush();
    fencePoll_->start();
}

void GlSurfaceView::pollFence() {
    if (!fence_ || !gl_) {
        fencePoll_->stop();
        return;
    }
    makeCurrent();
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
