#pragma once

#include <functional>

namespace pictavo {

// Where the kit reaches layers above it. The application installs these at start-up; a hook
// that is not installed is skipped with a diagnostic line.
struct KitHooks {
    // Shows the settings window (Ctrl+comma in an editor window).
    std::function<void()> openSettings;

    static KitHooks &shared();
};

} // namespace pictavo
