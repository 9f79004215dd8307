/*
 * Turns ticks and kicks into at most one queued frame job for each damage object: whoever moves
 * `enqueued` from 0 to 1 posts the job, and the job sets it back to 0. On the render queue the job
 * takes one of two in-flight slots before it calls the frame body, and a submitted frame keeps
 * that slot until `frameCompleted`. `lock_` guards the callbacks, counters, trace and kick times,
 * and is released before a callback, the clock or the dispatcher is called.
 */
#include "terminal/view/gpu/RenderScheduler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pictavo::term {

bool RenderScheduler::kickEnabledByEnvironment() {
    static const bool enabled = [] {
        const char *value = std::getenv("KELVRA_RENDER_KICK");
        return !(value && std::strcmp(value, "0") == 0);
    }();
    return enabled;
}

std::shared_ptr<RenderScheduler> RenderScheduler::create(Dispatch dispatch, Clock clock,
                                                         bool kickEnabled) {
    // The constructor is private, so `make_shared` could not reach it. A `shared_ptr` owner is
    // required, because `runFrame` relies on `weak_from_this`.
    return std::shared_ptr<RenderScheduler>(
        new RenderScheduler(std::move(dispatch), std::move(clock), kickEnabled));
}

RenderScheduler::RenderScheduler(Dispatch dispatch, Clock clock, bool kickEnabled)
    : dispatch_(std::move(dispatch)), clock_(std::move(clock)), kickEnabled_(kickEnabled) {}

void RenderScheduler::setFrameBody(std::function<bool()> body) {
    std::lock_guard lock(lock_);
    frameBody_ = std::move(body);
}

void RenderScheduler::setExtraNeedsFrame(std::function<bool()> wanted) {
    std::lock_guard lock(lock_);
    extraNeedsFrame_ = std::move(wanted);
}

void RenderScheduler::setPaused(bool paused) {
    std::lock_guard lock(lock_);
    paused_ = paused;
}

bool RenderScheduler::paused() const {
    std::lock_guard lock(lock_);
    return paused_;
}

// Takes `lock_` itself, and the mutex is not recursive, so callers must have left their own locked
// block first. Once full, the 257th entry pushes out the oldest.
void RenderScheduler::trace(std::string_view event) {
    const std::uint64_t now = clock_();
    std::lock_guard lock(lock_);
    trace_.push_back({std::string(event), now});
    if (trace_.size() > traceCapacity)
        trace_.erase(trace_.begin(), trace_.end() - std::ptrdiff_t(traceCapacity));
}

std::vector<RenderScheduler::TraceEntry> RenderScheduler::traceDump() const {
    std::lock_guard lock(lock_);
    return trace_;
}

RenderScheduler::Stats RenderScheduler::stats() const {
    std::lock_guard lock(lock_);
    return stats_;
}

void RenderScheduler::tick(const std::shared_ptr<RenderDamage> &damage) {
    std::function<bool()> extra;
    bool paused = false;
    {
        std::lock_guard lock(lock_);
        ++stats_.ticks;
        paused = paused_;
        // Copied so that it can run unlocked; a callback that calls back into `setPaused` or
        // `stats` would otherwise deadlock.
        extra = extraNeedsFrame_;
    }
    trace("tick");
    if (!paused) {
        // The extra callback is asked only when there is no damage. A paused tick asks neither and
        // is counted under `skippedNoNeed`.
        if (damage->needsFrame() || (extra && extra())) {
            enqueueFrame(damage);
            return;
        }
    }
    std::lock_guard lock(lock_);
    ++stats_.skippedNoNeed;
}

void RenderScheduler::enqueueFrame(const std::shared_ptr<RenderDamage> &damage) {
    if (damage->enqueued.exchange(1) == 0) {
        runFrame(damage);
        return;
    }
    {
        std::lock_guard lock(lock_);
        ++stats_.skippedEnqueued;
    }
    trace("skipEnq");
}

void RenderScheduler::kick(const std::shared_ptr<RenderDamage> &damage, std::string_view reason) {
    if (!kickEnabled_ || paused() || !damage->needsFrame())
        return;
    const std::uint64_t now = clock_();
    bool throttled = false;
    {
        std::lock_guard lock(lock_);
        // With kicks at 0 and 3 ms, one at 5 ms is throttled; at 8.5 ms the first has aged out and
        // a new kick passes. One exactly 8 ms old still counts.
        std::erase_if(recentKicks_, [now](std::uint64_t t) { return now - t > kickWindowNs; });
        throttled = recentKicks_.size() >= 2;
    }
    if (throttled) {
        // The next tick, or a later kick, draws this damage.
        trace("kickThrottled:" + std::string(reason));
        return;
    }
    if (damage->enqueued.exchange(1) != 0) {
        {
            std::lock_guard lock(lock_);
            ++stats_.skippedEnqueued;
        }
        trace("skipEnq:" + std::string(reason));
        return;
    }
    {
        // Recorded only after the flag was won, so kicks folded into a queued frame use up none of
        // the allowance.
        std::lock_guard lock(lock_);
        recentKicks_.push_back(now);
        ++stats_.kicks;
    }
    trace("kick:" + std::string(reason));
    runFrame(damage);
}

// The caller must already have set `enqueued`. The job holds the scheduler weakly, so a queued job
// does not keep it alive; if it is gone, the job still clears the flag, or the damage would look
// queued forever.
void RenderScheduler::runFrame(const std::shared_ptr<RenderDamage> &damage) {
    {
        std::lock_guard lock(lock_);
        ++stats_.enqueued;
    }
    ++activeFrames_;
    std::weak_ptr<RenderScheduler> weak = weak_from_this();
    dispatch_([weak, damage] {
        if (const auto self = weak.lock())
            self->frameJob(damage);
        else
            damage->enqueued.store(0);
    });
}

void RenderScheduler::frameJob(const std::shared_ptr<RenderDamage> &damage) {
    trace("frameStart");
    std::function<bool()> body;
    {
        std::lock_guard lock(lock_);
        body = frameBody_;
    }
    if (!body) {
        --activeFrames_;
        damage->enqueued.store(0);
        return;
    }
    // Does not wait for a slot, so the render queue is not blocked. The body has not run at this
    // point, and clearing the flag lets a later tick or kick ask again.
    if (!inFlight_.try_acquire()) {
        {
            std::lock_guard lock(lock_);
            ++stats_.skippedInFlight;
        }
        --activeFrames_;
        damage->enqueued.store(0);
        return;
    }
    const bool submitted = body();
    trace(submitted ? "submitted" : "notSubmitted");
    if (!submitted) {
        {
            std::lock_guard lock(lock_);
            ++stats_.notSubmitted;
        }
        inFlight_.release();
        --activeFrames_;
        damage->enqueued.store(0);
        return;
    }
    {
        std::lock_guard lock(lock_);
        ++stats_.submitted;
    }
    // Must come before the check below: `kick` folds into a queued frame while the flag is set,
    // and would do so with this finished one.
    damage->enqueued.store(0);
    // Damage that arrived while the frame was being built gets its own frame now.
    if (damage->needsFrame())
        kick(damage, "afterEncode");
}

// Call exactly once for each submitted frame. A missing call loses its slot for good, and an extra
// one would raise the semaphore above its maximum of two.
void RenderScheduler::frameCompleted() {
    inFlight_.release();
    --activeFrames_;
    trace("completed");
}

} // namespace pictavo::term
