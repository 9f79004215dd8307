#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace pictavo::term {

// The lock of a terminal host: guards terminal state between the parsing thread, the renderer
// and the main thread. It records its owner, and a thread that already owns it runs inline.
class HostLock {
public:
    template <typename F> auto withLock(F &&body) -> decltype(body()) {
        if (ownedByCurrentThread())
            return body();
        return withPlainLock(std::forward<F>(body));
    }

    // For callers that know they do not hold the lock.
    template <typename F> auto withPlainLock(F &&body) -> decltype(body()) {
        std::lock_guard guard(mutex_);
        owner_.store(std::this_thread::get_id());
        struct Release {
            std::atomic<std::thread::id> &owner;
            ~Release() { owner.store(std::thread::id()); }
        } release{owner_};
        return body();
    }

    bool ownedByCurrentThread() const { return owner_.load() == std::this_thread::get_id(); }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};

} // namespace pictavo::term
