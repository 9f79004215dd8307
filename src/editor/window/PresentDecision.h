#pragma once

#include "editor/terminal/TerminalSessions.h"
#include "editor/window/EditorRegistry.h"

#include <filesystem>
#include <optional>

namespace pictavo {

// What showing a capture does with the editors there are. Reads the registry, changes nothing.
struct PresentPlan {
    enum class Action {
        revealHeld,   // a held editor with a live terminal on this file comes back, no reload
        bringToFront, // an open editor with a live terminal on this file comes forward
        reuse,        // the target editor loads the capture (after stashing unsaved edits)
        reuseParked,  // the same with the parked editor, taken back first
        holdThenNew,  // the target is held (terminal, unsaved video) and a new window opens
        makeNew,      // no editor to reuse
    };
    Action action = Action::makeNew;
    RegisteredEditor *editor = nullptr;
    bool operator==(const PresentPlan &) const = default;
};

PresentPlan decidePresent(const EditorRegistry &registry, const TerminalSessionRegistry &terminals,
                          const std::optional<std::filesystem::path> &sourceURL);

} // namespace pictavo
