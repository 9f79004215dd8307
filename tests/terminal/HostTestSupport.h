#pragma once

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace pictavo::term::test {

// Runs the main thread's event loop until `done` holds or `seconds` pass; whether it held.
template <typename F> bool waitUntil(F &&done, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace pictavo::term::test
