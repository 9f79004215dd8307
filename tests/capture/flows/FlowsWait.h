#pragma once

#include "EventuallyTrue.h"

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
    ASSERT_TRUE(pictavo::test::eventuallyTrue([&] { return bool(condition); }, timeoutMs))         \
        << "timed out waiting for " #condition
