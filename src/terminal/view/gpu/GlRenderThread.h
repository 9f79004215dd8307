#pragma once

#include "terminal/view/gpu/GlFrameHandoff.h"
#include "terminal/view/gpu/GpuFramePass.h"

#include <QJsonObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;

namespace pictavo::term {

class DisplayLinkHub;
class GlTerminalRenderer;
class RenderDamage;
class RenderScheduler;
class SerialRenderQueue;

// GPU frames built and drawn off the GUI thread. A serial render queue ("terminal-render")
// owns an OpenGL context shared with the surface widget's and draws each frame into one of two
// textures; the GUI thread only shows the newest finished texture. A `RenderScheduler` decides
// when to draw: on the display hub's ticks while there is damage, and at once when the terminal
// bumps its damage. Made and destroyed on the GUI thread.
class GlRenderThread {
public:
    using RendererFactory = std::function<std::unique_ptr<GlTerminalRenderer>(
        QOpenGLFunctions_3_3_Core &gl, std::string *error)>;
    struct Hooks {
        RendererFactory makeRenderer;
        // The view side of the next frame; called on the render thread, so it reads nothing of
        // the GUI (the view keeps a copy it refreshes).
        std::function<GpuFrameView()> frameView;
        // A finished frame is waiting to be shown; called on the render thread.
        std::function<void()> frameReady;
        // The renderer could not be made (with why); called on the render thread.
        std::function<void(const std::string &why)> failed;
    };

    // `shareWith` is the surface widget's context (current or not); frames start paused.
    GlRenderThread(QOpenGLContext &shareWith, RenderDamage &damage, Hooks hooks,
                   DisplayLinkHub &hub);
    ~GlRenderThread();
    GlRenderThread(const GlRenderThread &) = delete;
    GlRenderThread &operator=(const GlRenderThread &) = delete;

    // In a shown window: resumed, ticked by the hub and a full frame asked for. Out of it:
    // paused and off the hub.
    void setInWindow(bool inWindow);
    bool paused() const;
    // The view's state changed (caret, size, colours): a frame, with the rows it can reuse.
    void requestFrame(std::string_view reason);

    // GUI thread, with the surface widget's context current: draws the newest finished frame
    // into `framebuffer` (`height` pixels tall), top-left aligned, its size times `stretch` (the
    // target's scale over the frame's). False before the first.
    bool present(QOpenGLFunctions_3_3_Core &gl, unsigned framebuffer, int height,
                 double stretch = 1);
    // GUI thread, its context current: before that context goes.
    void releasePresent(QOpenGLFunctions_3_3_Core &gl);

    RenderScheduler &scheduler() { return *scheduler_; }
    // After the first frame: how it was built (read once frames have stopped).
    GpuFrameStats lastStats() const;
    int framesShown() const { return framesShown_.load(); }
    // Counters, damage sequence numbers and the scheduler's trace.
    QJsonObject diagnostics() const;

private:
    struct Gl;
    bool renderFrame();
    void startOnQueue(QOpenGLContext &shareWith);

    RenderDamage &damage_;
    Hooks hooks_;
    DisplayLinkHub &hub_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<Gl> gl_; // used on the render queue only
    std::shared_ptr<RenderScheduler> scheduler_;
    GlFrameHandoff handoff_;
    unsigned presentFbo_ = 0; // the GUI context's
    std::atomic<int> framesShown_{0};
    mutable std::mutex statsLock_;
    GpuFrameStats lastStats_;
    QSize lastDrawable_;
    bool subscribed_ = false;
    std::unique_ptr<SerialRenderQueue> queue_; // last member: joined first
};

} // namespace pictavo::term
