#pragma once

#include <deque>
#include <functional>

namespace pictavo {

// Lets one HTML render hold the page at a time; the others wait their turn, first come, first
// served. A waiter cannot leave the queue: it proceeds when the gate reaches it.
class RenderGate {
public:
    // Calls `resume` once the caller holds the gate: at once when the gate is free, otherwise
    // from the main loop when every earlier waiter has signalled.
    void wait(std::function<void()> resume);
    // Passes the gate on. The next waiter's turn starts on a later turn of the main loop, so
    // that whatever the signalling caller still does finishes first; the gate stays held in
    // between, so nobody arriving meanwhile overtakes the queue.
    void signal();

    bool busy() const { return busy_; }
    std::size_t waiting() const { return waiters_.size(); }

private:
    bool busy_ = false;
    std::deque<std::function<void()>> waiters_;
};

} // namespace pictavo
