#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo::test {

// Runs the event loop until `condition` holds or `timeoutMs` pass; whether it held. (Qt's QTRY
// macros report a timeout to QTest, which a GoogleTest test does not see.)
template <class Condition> bool flowsWaitUntil(Condition condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace pictavo::test

// Waits until every overlay of the open selection is on screen (mapped and exposed), so that
// the pointer events a test makes reach it.
#define FLOWS_WAIT_OVERLAYS_SHOWN()                                                                \
    FLOWS_WAIT(                                                                                    \
        pictavo::CaptureCoordinator::shared().session() &&                                         \
            std::all_of(pictavo::CaptureCoordinator::shared().session()->overlays().begin(),       \
                        pictavo::CaptureCoordinator::shared().session()->overlays().end(),         \
                        [](const pictavo::OverlayWindow *o) {                                      \
                            return o->windowHandle() && o->windowHandle()->isExposed();            \
                        }),                                                                        \
        5000)

// Fails the test (and leaves it) when the condition does not come true in time.
#define FLOWS_WAIT(condition, timeoutMs)                                                           \
    ASSERT_TRUE(pictavo::test::flowsWaitUntil([&] { return bool(condition); }, timeoutMs))         \
        << "timed out waiting for " #condition
