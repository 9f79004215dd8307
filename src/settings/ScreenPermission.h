#pragma once

#include <functional>

namespace pictavo {

// The screen-recording permission as the permissions tab sees it. On X11 every client may read
// the screen, so the default source always answers granted; tests install fakes.
struct ScreenPermission {
    std::function<bool()> preflight;
    std::function<void()> request;
    std::function<void()> openSystemSettings;

    static ScreenPermission &shared();
};

} // namespace pictavo
