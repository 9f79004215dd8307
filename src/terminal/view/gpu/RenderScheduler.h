#pragma once

#include "terminal/core/RenderSnapshot.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

namespace pictavo::term {

// Decides when the render thread builds a frame: on display ticks while there is damage (or
// the caret blink wants one), and on kicks right after damage, at most two kicks per 8 ms. At
// most two frames are between submission and GPU completion; a frame asked for while one is
// queued is folded into it. Keeps counters and the last 256 events for diagnostics.
class RenderScheduler : public std::enable_shared_from_this<RenderScheduler> {
public:
    struct Stats {
        std::int64_t ticks = 0, enqueued = 0, skippedNoNeed = 0, skippedEnqueued = 0,
                     skippedInFlight = 0, submitted = 0, notSubmitted = 0, kicks = 0;
    };
    struct TraceEntry {
        std::string event;
        std::uint64_t ns = 0;
    };
    using Clock = std::function<std::uint64_t()>;                // monotonic nanoseconds
    using Dispatch = std::function<void(std::function<void()>)>; // posts onto the render queue

    static constexpr std::size_t traceCapacity = 256;
    static constexpr std::uint64_t kickWindowNs = 8'000'000;

    // False exactly when "KELVRA_RENDER_KICK" is "0"; read once per process.
    static bool kickEnabledByEnvironment();

    static std::shared_ptr<RenderScheduler> create(Dispatch dispatch, Clock clock,
                                                   bool kickEnabled = kickEnabledByEnvironment());

    // Renders one frame on the render queue; true when a frame was submitted to the GPU (its
    // completion must then call `frameCompleted`).
    void setFrameBody(std::function<bool()> body);
    // Asked on ticks without damage.
    void setExtraNeedsFrame(std::function<bool()> wanted);
    void setPaused(bool paused);
    bool paused() const;

    void tick(const std::shared_ptr<RenderDamage> &damage);
    void kick(const std::shared_ptr<RenderDamage> &damage, std::string_view reason);
    // The GPU finished a submitted frame.
    void frameCompleted();

    void trace(std::string_view event);
    std::vector<TraceEntry> traceDump() const;
    Stats stats() const;
    std::uint64_t activeFrames() const { return activeFrames_.load(); }

private:
    RenderScheduler(Dispatch dispatch, Clock clock, bool kickEnabled);
    void enqueueFrame(const std::shared_ptr<RenderDamage> &damage);
    void runFrame(const std::shared_ptr<RenderDamage> &damage);
    void frameJob(const std::shared_ptr<RenderDamage> &damage);

    Dispatch dispatch_;
    Clock clock_;
    const bool kickEnabled_;
    std::counting_semaphore<2> inFlight_{2};
    std::atomic<std::uint64_t> activeFrames_{0};
    mutable std::mutex lock_;
    bool paused_ = false;
    std::function<bool()> frameBody_;
    std::function<bool()> extraNeedsFrame_;
    Stats stats_;
    std::vector<TraceEntry> trace_;
    std::vector<std::uint64_t> recentKicks_;
};

} // namespace pictavo::term
