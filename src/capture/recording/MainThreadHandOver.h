#pragma once

#include <functional>
#include <memory>

// A call from a recording's thread to the main thread goes through Qt's posted-event list, whose
// lock is a futex inside Qt. ThreadSanitizer builds leave Qt uninstrumented, so that ordering is
// invisible to them and the call's captures, written by one thread and read by the other, look
// raced. `handOverToMain` marks the hand-over for ThreadSanitizer; elsewhere the marks are weak
// symbols that no library defines, and nothing is done.
extern "C" void __tsan_acquire(void *address) __attribute__((weak));
extern "C" void __tsan_release(void *address) __attribute__((weak));

namespace pictavo {

// Wraps `work` so that everything written before this call happens before `work` runs on the
// other side; hand the result to Dispatch::onMain.
inline std::function<void()> handOverToMain(std::function<void()> work) {
    auto token = std::make_shared<char>(0);
    std::function<void()> call = [token, work = std::move(work)] {
        if (__tsan_acquire)
            __tsan_acquire(token.get());
        work();
    };
    if (__tsan_release)
        __tsan_release(token.get());
    return call;
}

} // namespace pictavo
