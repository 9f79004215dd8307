/*
 * Carries input from submission to parsed terminal state, delivered callbacks and a render signal.
 * Submitted work enters `inputStream_`, which hands it back to `run` with a sequence number; `run`
 * puts it on the executor and reports finished numbers to the stream. Byte chunks take the path
 * through `runSlices`, one queued slice at a time. Two locks nest: `workLock_` outside, which
 * settles whether work may still run once `shutdown` has begun, and `stateLock_` inside, held
 * while terminal state changes. Closures that wait in a queue hold the host weakly, so queued work
 * does not keep it alive.
 */
#include "terminal/host/TerminalHost.h"

#include "platform/Dispatch.h"
#include "terminal/core/Terminal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <semaphore>
#include <utility>

namespace pictavo::term {

std::shared_ptr<TerminalHost> TerminalHost::create() {
    return create(parserThreadEnabled());
}

// The runner is installed here and not in the constructor, because `weak_from_this` yields nothing
// until a `shared_ptr` owns the object. It captures a weak pointer: the stream is a member of the
// host, so a strong one would form a cycle and the host would never be freed.
std::shared_ptr<TerminalHost> TerminalHost::create(bool offMain) {
    std::shared_ptr<TerminalHost> host(new TerminalHost(offMain));
    std::weak_ptr<TerminalHost> weak = host;
    host->inputStream_.setRunner([weak](std::uint64_t seq, InputOp op) {
        if (auto self = weak.lock())
            self->run(seq, std::move(op));
    });
    return host;
}

TerminalHost::TerminalHost(bool offMain) : isOffMain_(offMain) {
    // Every event family is recorded for later delivery except `send` and `reportColors`.
    std::set<EventFamily> recorded;
    for (int raw = 0; raw < eventFamilyCount; ++raw)
        if (EventFamily(raw) != EventFamily::send && EventFamily(raw) != EventFamily::reportColors)
            recorded.insert(EventFamily(raw));
    collector_->setFamilies(std::move(recorded));
    if (offMain)
        executor_ = std::make_unique<QueuedParserExecutor>("terminal-parser");
    else
        executor_ = std::make_unique<InlineMainExecutor>();
}

void TerminalHost::attach(Terminal &terminal) {
    terminalRef_ = &terminal;
    terminal.setRenderMailbox(renderMailbox_);
    // The terminal outlives none of these hooks' callers: it belongs to the host's owner, which
    // drops the host with it.
    TerminalHost *self = this;
    terminal.hooks().scheduleHook = [self](double after, std::function<void()> action) {
        return self->scheduleAction(after, std::move(action));
    };
    terminal.hooks().cancelScheduleHook = [self](std::uint64_t token) {
        self->cancelScheduledAction(token);
    };
    terminal.hooks().readLockHook = [self](const std::function<void()> &body) {
        self->stateLock_.withLock(body);
    };
    terminal.hooks().unlockedWorkHook = [self](const std::function<void()> &body) {
        self->stateLock_.withoutLock(body);
    };
    terminal.hooks().mutationOwnerCheck = [self] { return self->executor_->isOnExecutor(); };
    // Inline, the check passes for any caller; off the main thread a reader must hold the host
    // lock.
    terminal.hooks().readOwnerCheck = [self] {
        return !self->isOffMain_ || self->stateLock_.ownedByCurrentThread();
    };
    Terminal *target = &terminal;
    // The host lock is released before the epilogue starts, so inline delegate callbacks do not
    // run under the lock this slice took.
    bytesRunner = [self, target](std::span<const std::uint8_t> bytes) {
        self->runLocked([&] { target->parse(bytes); });
        self->sliceEpilogue(*target);
    };
}

void TerminalHost::runLocked(const std::function<void()> &work) {
    stateLock_.withLock(work);
}

// The flag is tested with the lock held. Work that gets the lock first finishes before `shutdown`
// can go on; work that gets it after the flag is set is refused.
bool TerminalHost::runUnlessShutDown(const std::function<void()> &work) {
    std::lock_guard lock(workLock_);
    if (stopped_.load())
        return false;
    work();
    return true;
}

void TerminalHost::shutdown() {
    stopped_.store(true);
    // Work in progress holds the lock until it ends; work that starts later sees the flag.
    std::lock_guard lock(workLock_);
    // Cleared under the lock, since executor work reads both members only inside
    // `runUnlessShutDown`.
    terminalRef_ = nullptr;
    bytesRunner = nullptr;
}

void TerminalHost::run(std::uint64_t seq, InputOp op) {
    std::weak_ptr<TerminalHost> weak = weak_from_this();
    if (auto *bytes = std::get_if<InputOp::Bytes>(&op.op)) {
        // The chunk moves into one shared buffer that all its slices read, so a long chunk is not
        // copied again for each slice.
        runSlices(seq, std::make_shared<std::vector<std::uint8_t>>(std::move(bytes->bytes)), 0,
                  std::move(bytes->onDone));
    } else if (auto *user = std::get_if<InputOp::User>(&op.op)) {
        executor_->submit([weak, seq, work = std::move(user->work)] {
            auto self = weak.lock();
            if (!self)
                return;
            self->runUnlessShutDown([&] {
                self->runLocked(work);
                if (self->terminalRef_)
                    self->sliceEpilogue(*self->terminalRef_);
            });
            // Reported even when shutdown refused the work, so the stream does not go on counting
            // this operation as running.
            self->inputStream_.markDone(seq, false);
        });
    } else {
        auto &control = std::get<InputOp::Control>(op.op);
        executor_->submit([weak, seq, kind = std::move(control.kind)] {
            auto self = weak.lock();
            if (!self)
                return;
            self->runUnlessShutDown([&] {
                if (auto *ordered = std::get_if<ControlKind::Ordered>(&kind.kind)) {
                    // Only ordered work takes the host lock and gets an epilogue; the two fences
                    // below change no terminal state here.
                    self->runLocked(ordered->work);
                    if (self->terminalRef_)
                        self->sliceEpilogue(*self->terminalRef_);
                } else if (auto *fence = std::get_if<ControlKind::DrainFence>(&kind.kind)) {
                    if (fence->token && fence->token->completion)
                        fence->token->completion(true);
                } else if (std::holds_alternative<ControlKind::ReplayEnd>(kind.kind)) {
                    self->replayEndFencePassed();
                }
            });
            self->inputStream_.markControlDone(seq);
        });
    }
}

// Each slice queues the next only after it has run, which lets other executor work in between. A
// chunk of 40000 bytes runs as 0 to 16384, 16384 to 32768 and 32768 to 40000. An empty chunk still
// makes one pass with an empty span, so its `onDone` is called and its number is marked done.
void TerminalHost::runSlices(std::uint64_t seq, std::shared_ptr<std::vector<std::uint8_t>> bytes,
                             std::size_t offset, std::function<void()> onDone) {
    std::weak_ptr<TerminalHost> weak = weak_from_this();
    auto start = [weak, seq, bytes, offset, offMain = isOffMain_,
                  onDone = std::move(onDone)]() mutable {
        // Off the main thread `start` runs holding a parse ticket. The ticket goes back when the
        // slice has run, and also when its work never runs (the host went away, or its executor
        // dropped the work): a lost ticket would stall every other terminal's parsing for good.
        auto ticket = offMain ? std::make_shared<ParseTicket>() : nullptr;
        auto self = weak.lock();
        if (!self)
            return;
        self->executor_->submit([weak, seq, bytes, offset, ticket = std::move(ticket),
                                 onDone = std::move(onDone)]() mutable {
            auto host = weak.lock();
            if (!host)
                return;
            const std::size_t end = std::min(bytes->size(), offset + sliceSize);
            const bool ran = host->runUnlessShutDown([&] {
                // With no runner installed the bytes are dropped, but the chunk still completes.
                if (host->bytesRunner)
                    host->bytesRunner(
                        std::span<const std::uint8_t>(*bytes).subspan(offset, end - offset));
            });
            // Given back before `onDone` runs and before the next slice asks for a ticket of its
            // own, so other terminals can parse between two slices of a long chunk.
            ticket.reset();
            if (!ran)
                return;
            // A chunk of exactly 16384 bytes ends here after one slice, with no empty slice behind
            // it.
            if (offset + sliceSize < bytes->size()) {
                host->runSlices(seq, bytes, end, std::move(onDone));
                return;
            }
            if (onDone)
                onDone();
            host->inputStream_.markDone(seq, true);
        });
    };
    if (!isOffMain_) {
        start();
    } else if (!sliceGate) {
        ParseAdmission::shared().acquire(std::move(start));
    } else {
        // The gate waits on this host's own thread, holding no ticket: a waiting terminal keeps
        // no other terminal from parsing.
        executor_->submit([weak, start = std::move(start)]() mutable {
            if (auto self = weak.lock(); self && !self->isShutDown())
                self->sliceGate();
            // Reached even if the host is gone or shut down: `start` then takes a ticket and gives
            // it back without parsing.
            ParseAdmission::shared().acquire(std::move(start));
        });
    }
}

void TerminalHost::submitBytes(std::vector<std::uint8_t> bytes, std::function<void()> onDone,
                               std::function<void()> onMainAfter) {
    std::function<void()> completion = std::move(onDone);
    if (onMainAfter) {
        completion = [offMain = isOffMain_, onDone = std::move(completion),
                      onMainAfter = std::move(onMainAfter)] {
            // `onDone` comes first on the executor; only then is the main-thread step posted, or
            // called directly when parsing inline.
            if (onDone)
                onDone();
            if (offMain)
                Dispatch::onMain(onMainAfter);
            else
                onMainAfter();
        };
    }
    // `completion` is copied into the operation, not moved, because it is needed again if the
    // stream refuses the submission. The caller is then still told, at once and on its own thread.
    InputOp op{InputOp::Bytes{std::move(bytes), completion}};
    if (!inputStream_.submit(std::move(op)) && completion)
        completion();
}

// True means the input was claimed, even if shutdown kept `parse` from running, so the caller must
// not submit the same bytes again. No host lock is taken here and no epilogue is run; `parse` has
// to do both, as `bytesRunner` does.
bool TerminalHost::parseNowIfIdle(const std::function<void()> &parse) {
    const std::optional<std::uint64_t> seq = inputStream_.claimIfIdle();
    if (!seq)
        return false;
    runUnlessShutDown(parse);
    // The claimed number has to be released on this path too, or the stream would stay busy.
    inputStream_.markDone(*seq, true);
    return true;
}

void TerminalHost::submitResize(const UICacheSnapshot &uiCache, std::function<void()> mutation) {
    std::weak_ptr<TerminalHost> weak = weak_from_this();
    inputStream_.submitControlAfterAll(
        ControlKind{ControlKind::Ordered{[weak, uiCache, mutation = std::move(mutation)] {
            auto self = weak.lock();
            if (!self)
                return;
            {
                // Stored before `mutation` runs, so that code called from it reads the new metrics
                // through `uiCache`.
                std::lock_guard lock(self->uiCacheLock_);
                self->uiCache_ = uiCache;
            }
            if (mutation)
                mutation();
            // Ordered work runs under the host lock, so a snapshot taken under that lock cannot
            // pair the new grid with the old revisions. The epilogue's damage bump follows after
            // `forceFull` is set.
            ++self->geometryRevision;
            ++self->styleRevision;
            self->renderDamage_.forceFull.store(1);
        }}});
}

void TerminalHost::submitUser(std::function<void()> work) {
    inputStream_.submit(InputOp{InputOp::User{std::move(work)}});
}

void TerminalHost::submitReplayEndFence(std::function<void()> callback) {
    {
        // Added before the fence is submitted, because the fence may pass before the submission
        // returns and would then miss the callback.
        std::lock_guard lock(replayLock_);
        pendingReplayEndCallbacks_.push_back(std::move(callback));
    }
    if (inputStream_.submitControlAfterAll(ControlKind{ControlKind::ReplayEnd{}}))
        return;
    std::vector<std::function<void()>> callbacks;
    {
        // Swapping under the lock gives each callback to one taker, this path or a passing fence,
        // so none runs twice. The calls are made after the lock is released, which lets a callback
        // submit another fence.
        std::lock_guard lock(replayLock_);
        callbacks.swap(pendingReplayEndCallbacks_);
    }
    for (auto &cb : callbacks) {
        if (Dispatch::isMainThread())
            cb();
        else
            Dispatch::onMain(cb);
    }
}

std::uint64_t TerminalHost::beginSelectionGesture() {
    std::lock_guard lock(gestureLock_);
    // `dragScheduled_` is left alone: an operation already queued will still run, and finds either
    // nothing or a drag of the new gesture.
    pendingDrag_.reset();
    return ++selectionGestureID_;
}

std::pair<std::optional<TerminalHost::PendingDrag>, std::uint64_t> TerminalHost::takePendingDrag() {
    std::lock_guard lock(gestureLock_);
    std::optional<PendingDrag> drag = std::exchange(pendingDrag_, std::nullopt);
    // Lets the next drag queue an operation again. If one is still queued, it finds no drag and
    // does nothing.
    dragScheduled_ = false;
    return {std::move(drag), selectionGestureID_};
}

void TerminalHost::submitSelectionDrag(std::uint64_t gesture, std::function<void()> action) {
    {
        std::lock_guard lock(gestureLock_);
        // Replaces any waiting drag. If drags A, B and C arrive before the queued operation runs,
        // only C is applied.
        pendingDrag_ = PendingDrag{gesture, std::move(action)};
        if (dragScheduled_)
            return;
        dragScheduled_ = true;
    }
    std::weak_ptr<TerminalHost> weak = weak_from_this();
    // Submitted after the gesture lock is released: the operation takes that lock itself and could
    // run before this call returns, and the mutex is not recursive.
    submitUser([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto [drag, current] = self->takePendingDrag();
        if (drag && drag->gesture == current && drag->action)
            drag->action();
    });
}

void TerminalHost::finishSelectionGesture(std::uint64_t gesture, std::function<void()> action) {
    // Signalled once: when the operation has run, or when it is dropped without running (the
    // host went away), so the main thread never waits for nothing.
    struct Signal {
        std::binary_semaphore done{0};
        std::atomic<bool> fired{false};
        void fire() {
            // The exchange lets only the first call release; a binary semaphore must not be
            // released above one.
            if (!fired.exchange(true))
                done.release();
        }
    };
    struct FireOnDrop {
        explicit FireOnDrop(std::shared_ptr<Signal> s) : signal(std::move(s)) {}
        FireOnDrop(const FireOnDrop &) = delete;
        FireOnDrop &operator=(const FireOnDrop &) = delete;
        // The queued closure owns the guard, so destroying the closure unrun wakes the waiter.
        ~FireOnDrop() { signal->fire(); }
        std::shared_ptr<Signal> signal;
    };
    auto signal = std::make_shared<Signal>();
    auto guard = std::make_shared<FireOnDrop>(signal);
    std::weak_ptr<TerminalHost> weak = weak_from_this();
    submitUser([weak, gesture, action = std::move(action), guard = std::move(guard)] {
        if (auto self = weak.lock()) {
            auto [drag, current] = self->takePendingDrag();
            if (drag && drag->gesture == current && drag->action)
                drag->action();
            // An outdated gesture skips its action, yet the signal below still fires.
            if (gesture == current && action)
                action();
        }
        guard->signal->fire();
    });
    // On timeout the operation stays queued and may run later, so `action` must not refer to the
    // caller's locals. Inline there is no other thread to wait for.
    if (isOffMain_)
        (void)signal->done.try_acquire_for(std::chrono::milliseconds(500));
}

void TerminalHost::replayEndFencePassed() {
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard lock(replayLock_);
        callbacks.swap(pendingReplayEndCallbacks_);
    }
    // Runs on the executor, ahead of the callbacks and even when there are none.
    if (onReplayEndFence)
        onReplayEndFence();
    if (callbacks.empty())
        return;
    if (isOffMain_) {
        Dispatch::onMain([callbacks = std::move(callbacks)] {
            for (const auto &cb : callbacks)
                cb();
        });
    } else {
        for (const auto &cb : callbacks)
            cb();
    }
}

std::optional<std::pair<std::int64_t, std::int64_t>> UICacheSnapshot::cellSizePx() const {
    // Written as a negated test so that a NaN size is rejected as well as zero and negative ones.
    if (!(cellWidth > 0 && cellHeight > 0))
        return std::nullopt;
    // A cell of 8.5 by 17 at scale 1.5 is 12.75 by 25.5, which gives 13 by 26.
    return std::make_pair(std::int64_t(std::llround(cellWidth * backingScale)),
                          std::int64_t(std::llround(cellHeight * backingScale)));
}

// `previousKeys` is passed on as a pointer, so the map must stay unchanged for the length of the
// call.
RenderSnapshot
TerminalHost::takeRenderSnapshotLocked(Terminal &terminal, bool full,
                                       const std::map<std::int64_t, RenderRowKey> *previousKeys,
                                       std::uint64_t hostGeneration) {
    RenderCaptureInputs inputs;
    inputs.full = full;
    inputs.previousKeys = previousKeys;
    inputs.hostGeneration = hostGeneration;
    inputs.styleRevision = styleRevision;
    inputs.geometryRevision = geometryRevision;
    return captureRenderSnapshot(terminal, inputs, snapshotSequence, renderDamage_);
}

UICacheSnapshot TerminalHost::uiCache() const {
    std::lock_guard lock(uiCacheLock_);
    return uiCache_;
}

// Only records the request. Arming touches `liveTokens_`, which belongs to the executor thread,
// while this may be called from another one. Tokens start at 1.
std::uint64_t TerminalHost::scheduleAction(double after, std::function<void()> action) {
    std::lock_guard lock(scheduleLock_);
    const std::uint64_t token = nextToken_++;
    scheduledPending_.push_back({after, token, std::move(action)});
    return token;
}

// Takes effect at the next `flushScheduled`, which removes the token from the live set.
void TerminalHost::cancelScheduledAction(std::uint64_t token) {
    std::lock_guard lock(scheduleLock_);
    cancelPending_.push_back(token);
}

void TerminalHost::flushScheduled() {
    std::vector<ScheduledActionRequest> requests;
    std::vector<std::uint64_t> cancels;
    {
        std::lock_guard lock(scheduleLock_);
        requests.swap(scheduledPending_);
        cancels.swap(cancelPending_);
    }
    // An armed timer is not stopped; without its token in the live set it does nothing when it
    // fires.
    for (std::uint64_t token : cancels)
        liveTokens_.erase(token);
    std::weak_ptr<TerminalHost> weak = weak_from_this();
    for (ScheduledActionRequest &request : requests) {
        // A request cancelled before it was ever armed (both within one slice) must not fire.
        if (std::find(cancels.begin(), cancels.end(), request.token) != cancels.end())
            continue;
        liveTokens_.insert(request.token);
        executor_->schedule(request.after,
                            [weak, token = request.token, action = std::move(request.action)] {
                                auto self = weak.lock();
                                if (!self)
                                    return;
                                self->runUnlessShutDown([&] {
                                    // Erasing both tests for a cancel and uses the token up, so an
                                    // action runs at most once.
                                    if (!self->liveTokens_.erase(token))
                                        return;
                                    self->runLocked(action);
                                    // The epilogue arms whatever the action scheduled, which is
                                    // how an action can repeat itself.
                                    if (self->terminalRef_)
                                        self->sliceEpilogue(*self->terminalRef_);
                                });
                            });
    }
}

std::shared_ptr<TerminalDelegateRelay>
TerminalHost::makeRelay(std::weak_ptr<TerminalDelegate> target) {
    relay_ =
        std::make_shared<TerminalDelegateRelay>(std::move(target), collector_, weak_from_this());
    return relay_;
}

void TerminalHost::flushDelivery(Terminal &source) {
    // Without a relay or a living target the journal is left in the collector, not discarded.
    if (collector_->journalLength() == 0 || !relay_)
        return;
    std::weak_ptr<TerminalDelegate> weakTarget = relay_->weakTarget();
    if (weakTarget.expired())
        return;
    // Taken out before delivery, so events recorded by a callback go to a later flush and do not
    // disturb the loop.
    std::vector<TerminalEvent> events = collector_->takeJournal();
    if (!isOffMain_) {
        auto target = weakTarget.lock();
        if (!target)
            return;
        for (const TerminalEvent &event : events)
            TerminalDelegateRelay::apply(event, *target, source);
        // A delegate whose owner let go of it while it heard these events ends from the event
        // loop, not inside this call: its end shuts this host down.
        Dispatch::onMain([target = std::move(target)] {});
        return;
    }
    // Not held here: off the main thread this could be the delegate's last hold, and its end
    // there would shut the host down under the parse that delivers.
    std::weak_ptr<TerminalHost> weakHost = weak_from_this();
    // `source` is a raw pointer, read only after the checks in the block. They rely on the owner
    // calling `shutdown` before it frees the terminal.
    Dispatch::onMain([weakTarget, weakHost, source = &source, events = std::move(events)] {
        auto t = weakTarget.lock();
        auto host = weakHost.lock();
        // After a shutdown the source terminal may be gone.
        if (!t || !host || host->isShutDown())
            return;
        for (const TerminalEvent &event : events)
            TerminalDelegateRelay::apply(event, *t, *source);
    });
}

// Delivery comes first because an inline callback may schedule or cancel actions, which the flush
// after it then picks up in the same epilogue.
void TerminalHost::sliceEpilogue(Terminal &source) {
    flushDelivery(source);
    flushScheduled();
    renderDamage_.bump("sliceEpilogue(source:)");
}

} // namespace pictavo::term
