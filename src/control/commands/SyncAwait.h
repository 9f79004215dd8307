#pragma once

#include "control/commands/CloudFileService.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

namespace pictavo {

// Runs a blocking cloud operation on a thread of its own and waits for it at most `limit`.
// The outcome is the operation's value, or the error it threw, or `CloudFileError("timeout")`
// when the limit passed first. The operation is never cancelled: after a timeout it runs to its
// end and its outcome is dropped.
template <class T> struct AwaitOutcome {
    std::optional<T> value;
    std::exception_ptr error; // set when there is no value
};

template <class Operation>
auto syncAwait(Operation operation, std::chrono::milliseconds limit)
    -> AwaitOutcome<decltype(operation())> {
    using T = decltype(operation());
    struct Box {
        std::mutex mutex;
        std::condition_variable cv;
        bool filled = false;
        AwaitOutcome<T> outcome;
    };
    auto box = std::make_shared<Box>();
    std::thread([box, operation = std::move(operation)]() mutable {
        AwaitOutcome<T> outcome;
        try {
            outcome.value.emplace(operation());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        {
            std::lock_guard lock(box->mutex);
            box->outcome = std::move(outcome);
            box->filled = true;
        }
        box->cv.notify_all();
    }).detach();
    std::unique_lock lock(box->mutex);
    box->cv.wait_for(lock, limit, [&] { return box->filled; });
    if (box->filled)
        return box->outcome;
    AwaitOutcome<T> timedOut;
    timedOut.error = std::make_exception_ptr(CloudFileError(CloudFileError::timeoutText));
    return timedOut;
}

} // namespace pictavo
