#pragma once

// Waiting in a GoogleTest test for something the event loop brings about. Qt's QTRY_* macros
// report a timeout to QTest and return, which a GoogleTest test never sees: it passes. These fail
// the test instead. Usable without QtTest: the loop is served directly.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace pictavo::test {

// Runs the event loop (posted events, timers, deferred deletions) until `condition` holds or
// `timeoutMs` pass; whether it held. The condition is polled about every millisecond.
template <class Condition> bool eventuallyTrue(Condition &&condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace pictavo::test

// Leaves the test, failed, when `condition` does not come true within `timeoutMs`.
#define ASSERT_EVENTUALLY(condition, timeoutMs)                                                    \
    ASSERT_TRUE(::pictavo::test::eventuallyTrue([&] { return bool(condition); }, timeoutMs))       \
        << "timed out waiting for " #condition

// Leaves the test, failed, when `actual` does not come to equal `expected` within `timeoutMs`.
#define ASSERT_EVENTUALLY_EQ(actual, expected, timeoutMs)                                          \
    do {                                                                                           \
        ::pictavo::test::eventuallyTrue([&] { return (actual) == (expected); }, timeoutMs);        \
        ASSERT_EQ(actual, expected) << "after waiting " << (timeoutMs) << " ms";                   \
    } while (false)
