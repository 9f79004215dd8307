#pragma once

#include "panels/RadialMenuScheduler.h"

#include <cstdint>
#include <functional>

namespace pictavo {

// Holding Ctrl+Shift (the stored command and shift) and no other of the four modifiers opens
// the HUD under the top of the screen after 0.2 s; releasing closes it again. A short press
// (under 0.5 s) closes a HUD that was already open. Any other key, or a press outside the HUD,
// cancels the gesture. Main thread only.
class HUDModifierTap {
public:
    struct Event {
        enum class Kind { flagsChanged, keyDown, mouseDown, scroll };
        Kind kind = Kind::flagsChanged;
        std::uint64_t flags = 0; // stored modifier flags (flagsChanged)
        bool onPanel = false;    // the press or scroll lies on the HUD panel
    };
    // What the trigger drives: the HUD.
    struct Menu {
        std::function<bool()> isVisible;
        std::function<void()> showForModifier;
        std::function<void()> dismiss;
    };
    // Where events come from: `start` subscribes (false when nothing can be watched), `stop`
    // ends the subscription.
    struct Source {
        std::function<bool(std::function<void(const Event &)> deliver)> start;
        std::function<void()> stop;
    };

    static constexpr std::uint64_t modifierMask = 0x1E0000;
    static constexpr std::uint64_t trigger = 0x120000;
    static constexpr double holdDelay = 0.2;
    static constexpr double shortPress = 0.5;

    // Over the RadialMenu, the X key hook and the pointer hook.
    static HUDModifierTap &shared();
    HUDModifierTap(RadialMenuScheduler scheduler, Menu menu, Source source);
    ~HUDModifierTap();

    // Starts watching; a second call while started does nothing.
    void start();
    // Stops watching and forgets the gesture, leaving the HUD as it is.
    void stop();
    bool isStarted() const { return started_; }

    // One event from the source.
    void handle(const Event &e);

    bool armed() const { return armed_; }
    bool shownByModifier() const { return shownByModifier_; }
    bool shownByHold() const { return shownByHold_; }

private:
    void flagsChanged(std::uint64_t flags);
    void disarm(bool closeHUD);
    bool hudVisible() const { return menu_.isVisible && menu_.isVisible(); }
    void dismissHUD() {
        if (menu_.dismiss)
            menu_.dismiss();
    }

    RadialMenuScheduler scheduler_;
    Menu menu_;
    Source source_;
    bool started_ = false;
    bool armed_ = false;
    double armedAt_ = 0;
    RadialMenuScheduler::Cancel holdWork_;
    bool shownByModifier_ = false;
    bool shownByHold_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pictavo
