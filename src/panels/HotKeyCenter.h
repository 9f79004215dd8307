#pragma once

#include "foundation/KeyCombo.h"
#include "foundation/ShortcutAction.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace pictavo {

class Settings;

// The stored global shortcuts ("globalShortcuts") made system-wide: each combination is
// registered under an id of its own, and a press runs the bound action on the main thread.
// Main thread only.
class HotKeyCenter {
public:
    static constexpr const char *changedNotification = "PictavoShortcutsChanged";

    // Where registrations go: the X key grabs, or a recorder in tests.
    struct Registrar {
        // Called once, before the first registration, with the function presses go to.
        std::function<void(std::function<void(std::uint32_t id)> fire)> install;
        // False when the combination is refused (taken by another program, no such key).
        std::function<bool(std::uint32_t id, const KeyCombo &combo)> add;
        std::function<void(std::uint32_t id)> remove;
    };

    static HotKeyCenter &shared();
    HotKeyCenter(Settings &settings, Registrar registrar);

    // Replaces every registration with the stored map, in the actions' declaration order.
    void applyAll();
    // Stores (or, with none, clears) the action's combination, takes it away from any other
    // action holding it, re-registers and announces the change. Returns the action that lost
    // the combination.
    std::optional<ShortcutAction> set(std::optional<KeyCombo> combo, ShortcutAction action);
    // Hot keys registered now.
    int debugRegisteredCount() const { return static_cast<int>(refs_.size()); }

    // Runs the action bound to a pressed id; unknown ids (and 0) run nothing.
    void fire(std::uint32_t id);

private:
    void installHandlerIfNeeded();

    Settings &settings_;
    Registrar registrar_;
    std::map<std::uint32_t, KeyCombo> refs_;
    std::map<std::uint32_t, ShortcutAction> actions_;
    bool handlerInstalled_ = false;
    std::uint32_t nextID_ = 1;
};

} // namespace pictavo
