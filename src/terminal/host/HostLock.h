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

    // Runs `body` with the lock let go when the calling thread holds it, taking it back after:
    // for long work on the caller's own data that reads and writes no guarded state, so that the
    // other threads (the main thread's repaint above all) need not wait for it.
    template <typename F> void withoutLock(F &&body) {
        if (!ownedByCurrentThread()) {
            body();
            return;
        }
        owner_.store(std::thread::id());
        mutex_.unlock();
        struct Retake {
            HostLock &lock;
            ~Retake() {
                lock.mutex_.lock();
                lock.owner_.store(std::this_thread::get_id());
            }
        } retake{*this};
        body();
    }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};

} // namespace pictavo::term
