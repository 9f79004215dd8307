/*
 * Chooses which editor window shows a capture, preferring one with a live terminal on the same
 * file, then the last open editor, then the parked one, and otherwise a new window.
 */
#include "editor/window/PresentDecision.h"

namespace pictavo {

PresentPlan decidePresent(const EditorRegistry &registry, const TerminalSessionRegistry &terminals,
                          const std::optional<std::filesystem::path> &sourceURL) {
    using Action = PresentPlan::Action;
    if (sourceURL && !sourceURL->empty()) {
        const std::string path = standardizedPath(*sourceURL);
        std::vector<RegisteredEditor *> walk = registry.editors();
        // Held editors come after the open ones, so an open editor wins when both match.
        walk.insert(walk.end(), registry.heldEditors().begin(), registry.heldEditors().end());
        for (RegisteredEditor *e : walk) {
            const std::string key = e->terminalContentKey();
            if (key != path || !terminals.hasSessionFor(key))
                continue;
            return {registry.isHeld(e) ? Action::revealHeld : Action::bringToFront, e};
        }
    }
    RegisteredEditor *target = nullptr;
    bool parked = false;
    if (!registry.editors().empty()) {
        target = registry.editors().back();
    } else if (registry.parkedEditor()) {
        target = registry.parkedEditor();
        parked = true;
    }
    if (!target)
        return {Action::makeNew, nullptr};
    // Unsaved edits hold the target only in video mode; otherwise it is reused. A parked target
    // can be held too.
    if (terminals.hasSessionFor(target->terminalContentKey()) ||
        (target->isVideoMode() && target->hasUnsavedEdits()))
        return {Action::holdThenNew, target};
    return {parked ? Action::reuseParked : Action::reuse, target};
}

} // namespace pictavo
