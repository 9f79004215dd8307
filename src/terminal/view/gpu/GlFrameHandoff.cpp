/*
 * Tracks by index which of two textures is drawn, waiting or shown, and which fences guard them;
 * it makes no GL calls itself. The render thread pairs `beginFrame` with `finishFrame` or
 * `abandonFrame`, the GUI thread `takeForShowing` with `showingDone`. State changes under one
 * lock, which is released before `onDone_` runs.
 */
#include "terminal/view/gpu/GlFrameHandoff.h"

namespace pictavo::term {

GlFrameHandoff::Target GlFrameHandoff::beginFrame() {
    std::lock_guard lock(lock_);
    Target target;
    if (waiting_) {
        // Never taken: the new frame replaces it in the same texture. Until the new frame is
        // finished the old one stays whole there, so an abandoned frame gives it back.
        target.texture = waiting_->texture;
        // With `waiting_` empty, the GUI thread cannot take the texture while it is drawn over; it
        // goes on showing its current one.
        replaced_ = waiting_;
        waiting_.reset();
    } else {
        // Before the first showing `shown_` is -1, which picks texture 0.
        target.texture = shown_ == 0 ? 1 : 0;
    }
    target.readFence = readFence_[target.texture];
    // The fence now belongs to the caller, so `takeAllFences` must not hand it out again.
    readFence_[target.texture] = nullptr;
    return target;
}

void *GlFrameHandoff::finishFrame(int texture, QSize size, void *fence) {
    void *replacedFence = nullptr;
    bool replaced = false;
    {
        std::lock_guard lock(lock_);
        if (replaced_) {
            replacedFence = replaced_->fence;
            replaced_.reset();
            replaced = true;
        }
        waiting_ = Waiting{texture, size, fence};
    }
    if (replaced && onDone_)
        onDone_();
    return replacedFence;
}

void GlFrameHandoff::abandonFrame() {
    std::lock_guard lock(lock_);
    if (replaced_) {
        waiting_ = replaced_;
        replaced_.reset();
    }
}

GlFrameHandoff::Shown GlFrameHandoff::takeForShowing() {
    Shown shown;
    std::lock_guard lock(lock_);
    if (waiting_) {
        shown_ = waiting_->texture;
        shownSize_ = waiting_->size;
        shown.frameFence = waiting_->fence;
        shown.fresh = true;
        waiting_.reset();
    }
    // Kept for `showingDone`, so a repaint of the same frame does not report it done twice.
    freshShowing_ = shown.fresh;
    shown.texture = shown_;
    shown.size = shownSize_;
    return shown;
}

void *GlFrameHandoff::showingDone(void *readFence) {
    void *older = readFence;
    bool fresh = false;
    {
        std::lock_guard lock(lock_);
        // With nothing shown yet, the caller gets its own fence back to delete.
        if (shown_ >= 0) {
            older = readFence_[shown_];
            readFence_[shown_] = readFence;
        }
        fresh = freshShowing_;
        freshShowing_ = false;
    }
    if (fresh && onDone_)
        onDone_();
    return older;
}

std::vector<void *> GlFrameHandoff::takeAllFences() {
    std::lock_guard lock(lock_);
    std::vector<void *> fences;
    for (void *&f : readFence_)
        if (f) {
            fences.push_back(f);
            f = nullptr;
        }
    if (waiting_ && waiting_->fence) {
        fences.push_back(waiting_->fence);
        waiting_->fence = nullptr;
    }
    return fences;
}

bool GlFrameHandoff::waiting() const {
    std::lock_guard lock(lock_);
    return waiting_.has_value();
}

} // namespace pictavo::term
