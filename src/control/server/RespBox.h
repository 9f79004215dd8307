#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

// The meeting point of one asynchronous request: the command completes it on the main thread,
// the connection waits for it and then finishes it. The first reply is accepted; a reply after
// that, or after the connection stopped waiting, is dropped. A reply that arrives between the
// end of the wait and `finish` still wins.
class RespBox {
public:
    static constexpr const char *timeoutText =
        "timeout (180s) — the command may still be running in the app";

    // True when the reply was accepted (and the waiter woken).
    bool complete(nlohmann::json reply);

    // Waits until a reply is accepted or `limit` has passed; how the wait ended is not told.
    void wait(std::chrono::milliseconds limit);

    // The accepted reply, or the timeout reply; after this no reply is accepted.
    nlohmann::json finish();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<nlohmann::json> resp_;
    bool finished_ = false;
};

} // namespace pictavo
