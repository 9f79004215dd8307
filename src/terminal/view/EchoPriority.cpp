/*
 * Records for each participant its last key and whether the echo was shown, and derives from that
 * how long the others hold their output. Input and display events change the table under lock_.
 * Reading and parser threads block in waitForOtherEchoes(), while bulkFrameDelay() only returns a
 * delay for its caller to schedule.
 */
#include "terminal/view/EchoPriority.h"

#include "terminal/view/MainQueue.h"

#include <algorithm>
#include <chrono>

namespace pictavo::term {

EchoPriority &EchoPriority::application() {
    static EchoPriority priority;
    return priority;
}

void EchoPriority::noteInput(const void *participant, std::uint64_t nowNs) {
    std::lock_guard guard(lock_);
    // Replaces the whole entry: a key typed before the last echo restarts the wait.
    typing_[participant] = Typing{nowNs, true, 0};
}

void EchoPriority::noteDisplayed(const void *participant, std::uint64_t nowNs) {
    {
        std::lock_guard guard(lock_);
        const auto it = typing_.find(participant);
        // Only the first display after a key counts as its echo, so later frames do not move
        // echoShownNs.
        if (it == typing_.end() || !it->second.echoAwaited)
            return;
        it->second.echoAwaited = false;
        it->second.echoShownNs = nowNs;
    }
    echoShown_.notify_all();
}

void EchoPriority::forget(const void *participant) {
    {
        std::lock_guard guard(lock_);
        typing_.erase(participant);
    }
    // A thread may be waiting on the erased entry and must work out its hold again.
    echoShown_.notify_all();
}

std::uint64_t EchoPriority::outputHoldNs(const void *participant, std::uint64_t nowNs) const {
    std::lock_guard guard(lock_);
    return outputHoldLocked(participant, nowNs);
}

std::uint64_t EchoPriority::outputHoldLocked(const void *participant, std::uint64_t nowNs) const {
    // The terminal the user typed into last is held by none typed into before it: the user
    // has moved on to it.
    const auto own = typing_.find(participant);
    const std::uint64_t ownInputNs = own != typing_.end() ? own->second.lastInputNs : 0;
    std::uint64_t hold = 0;
    for (const auto &[other, typing] : typing_) {
        if (other == participant || typing.lastInputNs > nowNs || typing.lastInputNs <= ownInputNs)
            continue;
        const std::uint64_t since = nowNs - typing.lastInputNs;
        if (typing.echoAwaited) {
            // A key 20 ms old holds output for 30 ms more; from 50 ms on, an unanswered key holds
            // nothing here.
            if (since < echoWaitNs)
                hold = std::max(hold, echoWaitNs - since);
            continue;
        }
        if (since >= typingWindowNs || typing.echoShownNs == 0 || typing.echoShownNs > nowNs)
            continue;
        const std::uint64_t afterEcho = nowNs - typing.echoShownNs;
        // With the last key 30 ms ago, an echo 1 ms old holds for 1 ms, one 5 ms old not at all,
        // and one 12 ms old for the remaining 120 ms of typing.
        if (afterEcho < echoSettleNs)
            hold = std::max(hold, echoSettleNs - afterEcho);
        else if (afterEcho >= echoSettleNs + typingReadNs)
            hold = std::max(hold, typingWindowNs - since);
    }
    return hold;
}

void EchoPriority::waitForOtherEchoes(const void *participant, const MonotonicClock &clock) {
    const std::uint64_t start = clock.nowNs();
    std::unique_lock guard(lock_);
    for (;;) {
        const std::uint64_t now = clock.nowNs();
        const std::uint64_t waited = now > start ? now - start : 0;
        if (waited >= echoWaitNs)
            return;
        const std::uint64_t hold =
            std::min(outputHoldLocked(participant, now), echoWaitNs - waited);
        if (hold == 0)
            return;
        // Waiting releases lock_, so events can be recorded meanwhile; an early wake just goes
        // round the loop again.
        echoShown_.wait_for(guard, std::chrono::nanoseconds(hold));
    }
}

std::uint64_t EchoPriority::bulkFrameDelay(const void *participant, std::uint64_t nowNs,
                                           std::uint64_t lastFrameNs, std::uint64_t dueNs) const {
    const std::uint64_t heldNs = dueNs != 0 && dueNs <= nowNs ? nowNs - dueNs : 0;
    if (heldNs >= longestHoldNs)
        return 0;
    std::uint64_t delay = 0;
    std::lock_guard guard(lock_);
    for (const auto &[other, typing] : typing_) {
        if (other == participant || typing.lastInputNs > nowNs)
            continue;
        const std::uint64_t since = nowNs - typing.lastInputNs;
        if (since > typingWindowNs)
            continue;
        // The caller is not woken by an echo, so it looks again in short steps: 4 ms, or 2 ms when
        // the key is 48 ms old.
        if (typing.echoAwaited && since < echoWaitNs)
            delay = std::max(delay, std::min(echoRecheckNs, echoWaitNs - since));
        if (lastFrameNs != 0 && lastFrameNs <= nowNs && nowNs - lastFrameNs < typingFrameNs)
            delay = std::max(delay, typingFrameNs - (nowNs - lastFrameNs));
        const bool justEchoed = !typing.echoAwaited && typing.echoShownNs != 0 &&
                                typing.echoShownNs <= nowNs &&
                                nowNs - typing.echoShownNs <= afterEchoNs;
        // At exactly typingWindowNs the difference is 0, which would mean draw now; the added 1
        // carries the retry past the window.
        if (!typing.echoAwaited && !justEchoed)
            delay = std::max(delay, std::min(afterEchoRecheckNs, typingWindowNs - since + 1));
    }
    // A frame already held for 240 ms waits at most 10 ms more, whatever the delay above.
    return std::min(delay, longestHoldNs - heldNs);
}

} // namespace pictavo::term
