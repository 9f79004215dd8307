#include "terminal/view/EchoPriority.h"

#include <algorithm>

namespace pictavo::term {

EchoPriority &EchoPriority::application() {
    static EchoPriority priority;
    return priority;
}

void EchoPriority::noteInput(const void *participant, std::uint64_t nowNs) {
    std::lock_guard guard(lock_);
    typing_[participant] = Typing{nowNs, true};
}

void EchoPriority::noteDisplayed(const void *participant) {
    std::lock_guard guard(lock_);
    if (auto it = typing_.find(participant); it != typing_.end())
        it->second.echoAwaited = false;
}

void EchoPriority::forget(const void *participant) {
    std::lock_guard guard(lock_);
    typing_.erase(participant);
}

std::uint64_t EchoPriority::bulkFrameDelay(const void *participant, std::uint64_t nowNs,
                                           std::uint64_t lastFrameNs) const {
    std::uint64_t delay = 0;
    std::lock_guard guard(lock_);
    for (const auto &[other, typing] : typing_) {
        if (other == participant || typing.lastInputNs > nowNs)
            continue;
        const std::uint64_t since = nowNs - typing.lastInputNs;
        if (since > typingWindowNs)
            continue;
        if (typing.echoAwaited && since < echoWaitNs)
            delay = std::max(delay, std::min(echoRecheckNs, echoWaitNs - since));
        if (lastFrameNs != 0 && lastFrameNs <= nowNs && nowNs - lastFrameNs < typingFrameNs)
            delay = std::max(delay, typingFrameNs - (nowNs - lastFrameNs));
    }
    return delay;
}

} // namespace pictavo::term
