#pragma once

#include "foundation/KeyCombo.h"
#include "foundation/ShortcutAction.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pictavo {

class Settings;

// The stored global shortcuts ("globalShortcuts") made system-wide: each combination is
// registered under an id of its own, and a press runs the bound action on the main thread.
// Main thread only.
class HotKeyCenter {
public:
    static constexpr const char *changedNotification = "PictavoShortcutsChanged";
    // How often a combination held by another program is tried again.
    static constexpr int retryIntervalMs = 5000;

    // Where registrations go: the X key grabs, or a recorder in tests.
    struct Registrar {
        // Called once, before the first registration, with the function presses go to.
        std::function<void(std::function<void(std::uint32_t id)> fire)> install;
        // False when the combination is refused (taken by another program, no such key).
        // `action` is what the combination runs (a desktop that binds the keys lists it).
        std::function<bool(std::uint32_t id, const KeyCombo &combo, ShortcutAction action)> add;
        std::function<void(std::uint32_t id)> remove;
        // Runs `retry` a little later on the main thread; missing: refused combinations wait
        // for the next applyAll().
        std::function<void(std::function<void()> retry)> later;
        // True where the session binds no combination at all (a Wayland desktop without the
        // GlobalShortcuts portal): the stored keys are then not tried, and the log says once
        // how to reach the actions instead. Missing: every combination is tried.
        std::function<bool()> bindsNothing;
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

    // Whether the action's stored combination is held by another program (its grab was refused
    // by the last registration or retry).
    bool isRefused(ShortcutAction action) const { return refused_.count(action) > 0; }
    // Tries the refused combinations again: those another program has let go of register and
    // the change is announced; the rest are tried again later.
    void retryRefused();
    // Tells the user that a combination is held elsewhere; called once each time a
    // combination becomes refused. The toast unless replaced.
    std::function<void(const KeyCombo &combo)> onRefused;

    // Runs the action bound to a pressed id; unknown ids (and 0) run nothing.
    void fire(std::uint32_t id);

private:
    void installHandlerIfNeeded();
    // Tells about combinations refused for the first time and forgets those that registered.
    void tellAboutRefusals();
    void scheduleRetry();

    Settings &settings_;
    Registrar registrar_;
    std::map<std::uint32_t, KeyCombo> refs_;
    std::map<std::uint32_t, ShortcutAction> actions_;
    std::map<ShortcutAction, KeyCombo> refused_;
    // Refused combinations the user has been told about.
    std::vector<KeyCombo> told_;
    bool retryPending_ = false;
    bool handlerInstalled_ = false;
    bool toldBindsNothing_ = false;
    std::uint32_t nextID_ = 1;
};

} // namespace pictavo
