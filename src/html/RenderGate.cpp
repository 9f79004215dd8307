/*
 * Hands one busy flag from holder to holder, clearing it only when no waiter is queued.
 */
#include "html/RenderGate.h"

#include "platform/Dispatch.h"

namespace pictavo {

void RenderGate::wait(std::function<void()> resume) {
    if (!busy_) {
        // Set before the call, so a wait() made inside resume queues.
        busy_ = true;
        resume();
        return;
    }
    waiters_.push_back(std::move(resume));
}

void RenderGate::signal() {
    if (waiters_.empty()) {
        busy_ = false;
        return;
    }
    auto next = std::move(waiters_.front());
    waiters_.pop_front();
    Dispatch::onMain(std::move(next));
}

} // namespace pictavo
