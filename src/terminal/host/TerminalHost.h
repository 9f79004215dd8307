#pragma once

#include "terminal/core/RenderMailbox.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/host/DelegateRelay.h"
#include "terminal/host/HostExecutors.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/InputStream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace pictavo::term {

class Terminal;

// View metrics the parser thread may read.
struct UICacheSnapshot {
    double cellWidth = 0;
    double cellHeight = 0;
    double backingScale = 1.0;
    bool processTrusted = true;

    // The cell in device pixels, rounded half away from zero; none without a cell size.
    std::optional<std::pair<std::int64_t, std::int64_t>> cellSizePx() const;
};

// Stands between a view, its terminal and the renderer: parses output in 16 KiB slices on a
// parser thread (or inline on the main thread) in the order of the input stream, under the host
// lock, each slice holding an admission ticket; after each slice or operation the epilogue
// delivers the recorded callbacks, arms scheduled actions and bumps the render damage.
class TerminalHost : public std::enable_shared_from_this<TerminalHost> {
public:
    static constexpr std::size_t sliceSize = 16384;

    // The executor follows `parserThreadEnabled()`.
    static std::shared_ptr<TerminalHost> create();
    static std::shared_ptr<TerminalHost> create(bool offMain);

    // Points the terminal's hooks (scheduling, read lock, owner checks, mailbox) at this host
    // and installs the bytes runner that parses a slice into it.
    void attach(Terminal &terminal);
    // Ends the host's work before the terminal it feeds goes away: waits for the slice or
    // operation running on the executor, and afterwards nothing queued runs and no recorded
    // callback is delivered. The owner calls it before freeing the terminal; dropping the host
    // is not enough, as work in progress keeps it alive. Called on the owner's thread, not from
    // the host's own work.
    void shutdown();
    bool isShutDown() const { return stopped_.load(); }

    // Queues a chunk of output. `onDone` runs on the executor once the whole chunk is parsed,
    // then `onMainAfter` on the main thread.
    void submitBytes(std::vector<std::uint8_t> bytes, std::function<void()> onDone = nullptr,
                     std::function<void()> onMainAfter = nullptr);
    // Runs `parse` (the parse of a chunk of output, as `bytesRunner` would) on the calling
    // thread, now, when no earlier input is queued or being handled; false otherwise, and it
    // does not run. A small read the user waits for, a key's echo, then skips the hop to the
    // parser thread, in order with all other input as if it had been submitted.
    bool parseNowIfIdle(const std::function<void()> &parse);
    // Queues a grid change after all earlier input; runs under the host lock.
    void submitResize(const UICacheSnapshot &uiCache, std::function<void()> mutation);
    // A user-interface operation: does not wait for earlier bytes.
    void submitUser(std::function<void()> work);
    // Calls `callback` on the main thread once all input submitted before it has been handled.
    void submitReplayEndFence(std::function<void()> callback);

    // Selection gestures. The view starts one on a mouse press, a resize and select-all, and
    // keeps the id; a queued drag or finish of an older gesture then does nothing.
    std::uint64_t beginSelectionGesture();
    // Drags are coalesced: at most one drag operation is queued per host, and it applies the
    // newest drag submitted before it runs.
    void submitSelectionDrag(std::uint64_t gesture, std::function<void()> action);
    // Applies the gesture's pending drag, then `action`, both only while the gesture is current.
    // Off the main thread it waits up to half a second for the parser to get there.
    void finishSelectionGesture(std::uint64_t gesture, std::function<void()> action);

    // Scheduled actions, recorded while the terminal works and armed by the next epilogue.
    std::uint64_t scheduleAction(double after, std::function<void()> action);
    void cancelScheduledAction(std::uint64_t token);
    void flushScheduled();
    void sliceEpilogue(Terminal &source);

    bool isOffMain() const { return isOffMain_; }
    TerminalExecutor &executor() { return *executor_; }
    TerminalInputStream &inputStream() { return inputStream_; }
    HostLock &stateLock() { return stateLock_; }
    RenderDamage &renderDamage() { return renderDamage_; }
    const std::shared_ptr<RenderMailbox> &renderMailbox() const { return renderMailbox_; }
    UICacheSnapshot uiCache() const;
    // The visible rows, cursor and geometry of `terminal`, with rows whose key equals
    // `previousKeys`' entry marked for reuse. The caller holds the host lock.
    RenderSnapshot
    takeRenderSnapshotLocked(Terminal &terminal, bool full,
                             const std::map<std::int64_t, RenderRowKey> *previousKeys,
                             std::uint64_t hostGeneration);
    bool isParserBusy() const { return inputStream_.isBusy(); }

    // Parses one slice, read in place from the submitted chunk; installed by `attach` or by the
    // owner.
    std::function<void(std::span<const std::uint8_t>)> bytesRunner;
    // Called on the parser thread before each slice of output takes its admission ticket; it may
    // block a short while to let other work through first. Set by the owner before any output
    // is submitted. Unused when parsing inline on the main thread.
    std::function<void()> sliceGate;
    // Makes the relay that stands in front of `target` as the terminal's delegate.
    std::shared_ptr<TerminalDelegateRelay> makeRelay(std::weak_ptr<TerminalDelegate> target);
    const std::shared_ptr<TerminalDelegateRelay> &relay() const { return relay_; }
    EventCollector &collector() { return *collector_; }
    // Delivers the callbacks recorded while the terminal worked to the relay's target on the main
    // thread, in order: at once inline, in one main-thread block otherwise.
    void flushDelivery(Terminal &source);
    // Called each time a replay-end fence passes.
    std::function<void()> onReplayEndFence;

    // Under the host lock.
    std::uint64_t styleRevision = 1;
    std::uint64_t geometryRevision = 1;
    std::uint64_t snapshotSequence = 0;
    std::uint64_t appliedResizeGeneration = 0;

private:
    explicit TerminalHost(bool offMain);

    void run(std::uint64_t seq, InputOp op);
    void runSlices(std::uint64_t seq, std::shared_ptr<std::vector<std::uint8_t>> bytes,
                   std::size_t offset, std::function<void()> onDone);
    void runLocked(const std::function<void()> &work);
    // Runs one piece of executor work unless the host has shut down; false when it did not run.
    bool runUnlessShutDown(const std::function<void()> &work);
    void replayEndFencePassed();

    struct ScheduledActionRequest {
        double after;
        std::uint64_t token;
        std::function<void()> action;
    };

    const bool isOffMain_;
    // Set by shutdown; read by every piece of executor work, under `workLock_`, before it runs.
    std::atomic<bool> stopped_{false};
    // Held by executor work for its whole run, and by shutdown to wait for it. Recursive: inline
    // work may start more inline work.
    std::recursive_mutex workLock_;
    std::unique_ptr<TerminalExecutor> executor_;
    TerminalInputStream inputStream_;
    HostLock stateLock_;
    RenderDamage renderDamage_;
    std::shared_ptr<RenderMailbox> renderMailbox_ = std::make_shared<RenderMailbox>();
    Terminal *terminalRef_ = nullptr;
    std::shared_ptr<EventCollector> collector_ = std::make_shared<EventCollector>();
    std::shared_ptr<TerminalDelegateRelay> relay_;

    mutable std::mutex uiCacheLock_;
    UICacheSnapshot uiCache_;
    std::mutex replayLock_;
    std::vector<std::function<void()>> pendingReplayEndCallbacks_;

    struct PendingDrag {
        std::uint64_t gesture;
        std::function<void()> action;
    };
    // Takes the pending drag and reads the current gesture, under the gesture lock.
    std::pair<std::optional<PendingDrag>, std::uint64_t> takePendingDrag();
    std::mutex gestureLock_;
    std::uint64_t selectionGestureID_ = 0;
    std::optional<PendingDrag> pendingDrag_;
    bool dragScheduled_ = false;

    // Written by the terminal's hooks, drained by the epilogue; the main thread may write them
    // too, so they have a lock of their own.
    std::mutex scheduleLock_;
    std::vector<ScheduledActionRequest> scheduledPending_;
    std::vector<std::uint64_t> cancelPending_;
    std::uint64_t nextToken_ = 1;
    // Executor thread only.
    std::set<std::uint64_t> liveTokens_;
};

} // namespace pictavo::term
