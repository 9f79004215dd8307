#pragma once

#include <QSize>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace pictavo::term {

// The two frame textures between the render thread and the GUI thread. The render thread draws
// into the texture that is neither shown nor waiting; a finished frame waits until the GUI thread
// takes it, and a newer frame replaces one that was never taken. The GUI thread shows the newest
// frame and keeps showing it until a newer one arrives. Fences (GLsync, shared between the two
// contexts) order the work: the GUI thread waits for the frame's fence before reading it, and the
// render thread waits for the GUI thread's last read of a texture before drawing into it again.
// A frame counts as done (`onDone`) once it was shown or replaced.
class GlFrameHandoff {
public:
    struct Target {
        int texture = 0;
        // The GUI thread's last read of this texture, to wait for and delete before drawing
        // (may be null).
        void *readFence = nullptr;
    };
    struct Shown {
        int texture = -1;
        QSize size;
        void *frameFence = nullptr; // null when this texture was shown before
        bool fresh = false;         // a frame not shown before
    };

    explicit GlFrameHandoff(std::function<void()> onDone) : onDone_(std::move(onDone)) {}

    // Render thread: where the next frame goes.
    Target beginFrame();
    // Render thread: the frame in `texture` is drawn (its commands are flushed behind `fence`).
    // Answers the fence of a waiting frame it replaced (null if none), for the caller to delete.
    void *finishFrame(int texture, QSize size, void *fence);
    // Render thread: the frame begun last was not drawn after all; a frame it would have
    // replaced waits again.
    void abandonFrame();

    // GUI thread: the frame to show now (the newest), none before the first.
    Shown takeForShowing();
    // GUI thread: the shown texture was read; `readFence` follows that read. Answers an older
    // read fence of the same texture that this one covers, for the caller to delete.
    void *showingDone(void *readFence);

    // Fences still held, for deletion at teardown (with a context current).
    std::vector<void *> takeAllFences();
    bool waiting() const;

private:
    struct Waiting {
        int texture = 0;
        QSize size;
        void *fence = nullptr;
    };

    std::function<void()> onDone_;
    mutable std::mutex lock_;
    std::optional<Waiting> waiting_;
    std::optional<Waiting> replaced_;
    int shown_ = -1;
    QSize shownSize_;
    bool freshShowing_ = false;
    void *readFence_[2] = {nullptr, nullptr};
};

} // namespace pictavo::term
