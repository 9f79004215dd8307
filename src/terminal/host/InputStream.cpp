/*
 * Puts operations on a terminal in order and decides when each may start. Submissions get rising
 * numbers and wait in pending_; pump moves those that may start into inFlight_ and hands them to
 * the runner. Whoever runs an operation must report its end through markDone or markControlDone,
 * which advance completedThrough_ and pump again. The runner must be set before anything is
 * submitted, as pump takes operations out of pending_ before it looks at the runner.
 */
#include "terminal/host/InputStream.h"

#include <limits>

namespace pictavo::term {

std::optional<std::uint64_t>
TerminalInputStream::enqueue(const std::function<InputOp(std::uint64_t seq)> &make) {
    std::uint64_t seq = 0;
    {
        std::lock_guard lock(lock_);
        if (closed_)
            return std::nullopt;
        seq = nextSeq_++;
        // Numbering and queueing share one locked section, which keeps pending_ sorted by number.
        // make runs under the lock, so it must not call back into the stream.
        InputOp op = make(seq);
        if (std::holds_alternative<InputOp::Control>(op.op))
            ++pendingControls_;
        else if (std::holds_alternative<InputOp::User>(op.op))
            ++pendingUsers_;
        pending_.push_back({seq, std::move(op)});
    }
    pump();
    return seq;
}

std::optional<std::uint64_t> TerminalInputStream::submit(InputOp op) {
    return enqueue([&](std::uint64_t) { return std::move(op); });
}

std::optional<std::uint64_t> TerminalInputStream::submitControlAfterAll(ControlKind kind) {
    return enqueue([&](std::uint64_t seq) {
        // The target is the number just before its own: a control submitted first gets number 1
        // and target 0, which is already met.
        return InputOp{InputOp::Control{std::move(kind), seq - 1}};
    });
}

std::optional<std::uint64_t> TerminalInputStream::claimIfIdle() {
    std::lock_guard lock(lock_);
    // inFlight_ also holds running controls and user operations, so this is stricter than isBusy.
    if (closed_ || activeBytesSeq_ || !pending_.empty() || !inFlight_.empty())
        return std::nullopt;
    const std::uint64_t seq = nextSeq_++;
    activeBytesSeq_ = seq;
    inFlight_.insert(seq);
    return seq;
}

void TerminalInputStream::pump() {
    std::vector<Pending> released;
    Runner runner;
    {
        std::lock_guard lock(lock_);
        // With no controls or user operations about, only byte chunks can be waiting, and the
        // first may start if none is active.
        if (pendingControls_ == 0 && pendingUsers_ == 0 && inFlightControls_.empty()) {
            if (!activeBytesSeq_ && !pending_.empty()) {
                Pending first = std::move(pending_.front());
                pending_.erase(pending_.begin());
                activeBytesSeq_ = first.seq;
                inFlight_.insert(first.seq);
                released.push_back(std::move(first));
            }
        } else {
            // The barrier is the earliest control, waiting or running; bytes numbered after it
            // stay queued.
            std::uint64_t barrier = std::numeric_limits<std::uint64_t>::max();
            std::optional<std::uint64_t> firstFence;
            for (const Pending &p : pending_) {
                if (const auto *c = std::get_if<InputOp::Control>(&p.op.op)) {
                    barrier = std::min(barrier, p.seq);
                    if (!firstFence &&
                        std::holds_alternative<ControlKind::DrainFence>(c->kind.kind))
                        firstFence = p.seq;
                }
            }
            if (!inFlightControls_.empty())
                barrier = std::min(barrier, *inFlightControls_.begin());
            // Say 4 is completed and bytes 5, control 6 with target 5, bytes 7 and user 8 wait.
            // Bytes 5 start, 6 waits for 5, 7 is behind the barrier, and 8 starts at once unless 6
            // is a drain fence.
            for (auto it = pending_.begin(); it != pending_.end();) {
                bool eligible = false;
                bool stop = false;
                if (std::holds_alternative<InputOp::Bytes>(it->op.op)) {
                    eligible = it->seq < barrier && !activeBytesSeq_;
                    if (eligible)
                        activeBytesSeq_ = it->seq;
                } else if (const auto *c = std::get_if<InputOp::Control>(&it->op.op)) {
                    eligible = it->seq <= barrier && completedThrough_ >= c->target;
                    if (eligible) {
                        --pendingControls_;
                        inFlightControls_.insert(it->seq);
                        // Whatever follows a released control is left for a later pump.
                        stop = true;
                    }
                } else {
                    eligible = !(firstFence && *firstFence < it->seq);
                    if (eligible)
                        --pendingUsers_;
                }
                if (eligible) {
                    inFlight_.insert(it->seq);
                    released.push_back(std::move(*it));
                    it = pending_.erase(it);
                } else {
                    ++it;
                }
                if (stop)
                    break;
            }
        }
        runner = runner_;
    }
    if (!runner)
        return;
    // Called outside the lock, because a runner that finishes at once calls markDone, which locks
    // and pumps again.
    for (Pending &p : released)
        runner(p.seq, std::move(p.op));
}

void TerminalInputStream::markDone(std::uint64_t seq, bool clearActiveBytes) {
    {
        std::lock_guard lock(lock_);
        inFlight_.erase(seq);
        if (clearActiveBytes && activeBytesSeq_ == seq)
            activeBytesSeq_.reset();
        // Advances only over an unbroken run of finished numbers: if 2 and 3 end while 1 still
        // runs, the value stays 0, then jumps to 3 when 1 ends. Checking the front of pending_ is
        // enough because it holds the lowest waiting number.
        for (std::uint64_t i = completedThrough_ + 1; i < nextSeq_; ++i) {
            if (inFlight_.count(i) || (!pending_.empty() && pending_.front().seq == i))
                break;
            completedThrough_ = i;
        }
    }
    pump();
}

void TerminalInputStream::markControlDone(std::uint64_t seq) {
    {
        std::lock_guard lock(lock_);
        // Must come before markDone, whose pump would otherwise still see this control as the
        // barrier and hold back later bytes.
        inFlightControls_.erase(seq);
    }
    markDone(seq, false);
}

void TerminalInputStream::setRunner(Runner runner) {
    std::lock_guard lock(lock_);
    runner_ = std::move(runner);
}

void TerminalInputStream::close() {
    std::lock_guard lock(lock_);
    // Only new submissions and claims are refused; what is already queued still runs.
    closed_ = true;
}

bool TerminalInputStream::isBusy() const {
    std::lock_guard lock(lock_);
    return activeBytesSeq_.has_value() || !pending_.empty();
}

std::uint64_t TerminalInputStream::completedThrough() const {
    std::lock_guard lock(lock_);
    return completedThrough_;
}

} // namespace pictavo::term
