/*
 * Hands one reply from the completing thread to the waiting one under a single mutex.
 */
#include "control/server/RespBox.h"

namespace pictavo {

bool RespBox::complete(nlohmann::json reply) {
    {
        std::lock_guard lock(mutex_);
        if (finished_ || resp_)
            return false;
        resp_ = std::move(reply);
    }
    cv_.notify_all();
    return true;
}

void RespBox::wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, limit, [this] { return resp_.has_value(); });
}

nlohmann::json RespBox::finish() {
    std::lock_guard lock(mutex_);
    // Set under the same lock that complete() takes, so a reply is either returned here or refused
    // there.
    finished_ = true;
    if (resp_)
        return *resp_;
    return {{"ok", false}, {"error", timeoutText}};
}

} // namespace pictavo
