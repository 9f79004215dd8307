/*
 * Decides when a parsed slice is drawn: at once shortly after user input, otherwise through a
 * delayed task. The flag pending_ is the claim on a posted update: the request that turns it true
 * posts the task and later ones return. Both paths end in runUpdate(), which draws, clears the
 * flag and reports to the shared EchoPriority.
 */
#include "terminal/view/DisplayCoordinator.h"

namespace pictavo::term {

std::shared_ptr<DisplayCoordinator> DisplayCoordinator::create(Hooks hooks, MonotonicClock &clock,
                                                               MainQueue &queue,
                                                               EchoPriority &priority) {
    return std::shared_ptr<DisplayCoordinator>(
        new DisplayCoordinator(std::move(hooks), clock, queue, priority));
}

DisplayCoordinator::~DisplayCoordinator() {
    // The entry is keyed by this object's address, which a later coordinator could be given.
    priority_.forget(this);
}

void DisplayCoordinator::noteUserInput() {
    const std::uint64_t now = clock_.nowNs();
    {
        std::lock_guard guard(inputLock_);
        lastUserInputNs_ = now;
    }
    priority_.noteInput(this, now);
}

bool DisplayCoordinator::withinInputWindow() const {
    std::uint64_t last = 0;
    {
        std::lock_guard guard(inputLock_);
        last = lastUserInputNs_;
    }
    const std::uint64_t now = clock_.nowNs();
    // Zero means no input yet, and now >= last keeps the unsigned subtraction from wrapping.
    return last != 0 && now >= last && now - last <= interactiveInputWindowNs;
}

void DisplayCoordinator::sliceParsed(bool synchronizedOutputActive) {
    if (!synchronizedOutputActive && withinInputWindow())
        displayImmediately();
    else
        queuePendingDisplay();
}

void DisplayCoordinator::queuePendingDisplay() {
    // Returns before pending_ is claimed, so a request after the hold ends can still post a task.
    if (hooks_.synchronizedOutputActive && hooks_.synchronizedOutputActive())
        return;
    if (pending_.exchange(true))
        return;
    // The task keeps the coordinator alive until it has run.
    queue_.postAfter(frameDelayNs, [self = shared_from_this()] { self->runQueuedUpdate(); });
}

void DisplayCoordinator::runQueuedUpdate() {
    const std::uint64_t now = clock_.nowNs();
    // Set on the first attempt only and kept across re-posts, so the hold is counted from when the
    // frame first fell due.
    if (heldSinceNs_ == 0)
        heldSinceNs_ = now;
    if (const std::uint64_t wait =
            priority_.bulkFrameDelay(this, now, lastUpdateNs_, heldSinceNs_)) {
        queue_.postAfter(wait, [self = shared_from_this()] { self->runQueuedUpdate(); });
        return;
    }
    runUpdate();
}

void DisplayCoordinator::displayImmediately() {
    if (queue_.isMainThread()) {
        runUpdate();
        return;
    }
    if (pending_.exchange(true))
        return;
    // Unlike the delayed task, this one holds no ownership: if the coordinator is gone by then,
    // the update is dropped.
    queue_.post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->runUpdate();
    });
}

void DisplayCoordinator::runUpdate() {
    lastUpdateNs_ = clock_.nowNs();
    heldSinceNs_ = 0;
    if (hooks_.updateDisplay)
        hooks_.updateDisplay();
    pending_.store(false);
    // An echo is drawn (and sent to the screen) inside the update: only then do the other
    // terminals' parsers go on, which woken earlier would take the processor from the drawing.
    priority_.noteDisplayed(this, clock_.nowNs());
}

} // namespace pictavo::term
