#pragma once

#include "WatchedGate.h"

#include "document/library/FrameSourceProvider.h"
#include "platform/Dispatch.h"

#include <atomic>

namespace pictavo::test {

// The picture file reads of a background provider, counted by the thread they ran on; a gate,
// when given, holds each read until the test opens it. Hand `read()` to the provider.
struct CountedPictureReads {
    std::atomic<int> onMain{0}, elsewhere{0};
    WatchedGate *gate = nullptr;

    FrameSourceProvider::PictureRead read() {
        return [this](const std::filesystem::path &file, std::string *why) {
            ++(Dispatch::isMainThread() ? onMain : elsewhere);
            if (gate)
                gate->stopHere();
            return FrameSourceProvider::defaultRead()(file, why);
        };
    }
    int all() const { return onMain + elsewhere; }
};

} // namespace pictavo::test
