#pragma once

#include "terminal/view/gpu/GlRenderThread.h"
#include "terminal/view/gpu/GlTerminalRenderer.h"

#include <QOpenGLWidget>
#include <functional>
#include <memory>

class QTimer;

namespace pictavo::term {

// The terminal's grid drawn through OpenGL: a child widget over the view. On the GUI-thread path
// it builds and draws each frame in `paintGL`; one frame is in flight at a time: a frame asked
// for while the last one's fence has not signalled is dropped and drawn again as soon as it has.
// The widget's framebuffer keeps its pixels between frames, so a frame draws only what changed
// since the one before. On the render-thread path (given a render damage) a `GlRenderThread`
// builds and draws the frames, and `paintGL` only shows the newest finished one. When no 3.3 core
// context or program can be had, `onFailed` says why and nothing is drawn here.
class GlSurfaceView : public QOpenGLWidget {
    Q_OBJECT

public:
    using RendererFactory = std::function<std::unique_ptr<GlTerminalRenderer>(
        QOpenGLFunctions_3_3_Core &gl, std::string *error)>;

    // With `renderThread`, `frameView` is called on the render thread and must read nothing of
    // the GUI.
    GlSurfaceView(QWidget *parent, RendererFactory factory, std::function<GpuFrameView()> frameView,
                  RenderDamage *renderThread = nullptr);
    ~GlSurfaceView() override;

    // The OpenGL 3.3 core format the surface asks for.
    static QSurfaceFormat surfaceFormat();

    std::function<void(const QString &why)> onFailed;
    bool failed() const { return failed_; }
    GlTerminalRenderer *renderer() const { return renderer_.get(); }
    int framesDrawn() const;
    int framesDropped() const { return framesDropped_; }
    bool frameInFlight() const;
    // Present once the context exists on the render-thread path.
    GlRenderThread *renderThread() const { return thread_.get(); }
    bool usesRenderThread() const { return damage_ != nullptr; }
    // Frames start when the surface is in a shown window and stop when it leaves it.
    void setInWindow(bool inWindow);
    // Asks for a frame on either path.
    void requestFrame(std::string_view reason);

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;

private:
    // The name the renderer knows the widget's own framebuffer by.
    static constexpr std::uint64_t keptFramebuffer = 0;

    void fail(const QString &why);
    void pollFence();
    void releaseGl();

    RendererFactory factory_;
    std::function<GpuFrameView()> frameView_;
    QOpenGLFunctions_3_3_Core *gl_ = nullptr;
    std::unique_ptr<GlTerminalRenderer> renderer_;
    bool failed_ = false;
    void *fence_ = nullptr; // GLsync
    bool pendingRedraw_ = false;
    QTimer *fencePoll_ = nullptr;
    int framesDrawn_ = 0;
    int framesDropped_ = 0;
    RenderDamage *damage_ = nullptr;
    std::unique_ptr<GlRenderThread> thread_;
    bool inWindow_ = false;
};

} // namespace pictavo::term
