/*
 * Turns key and pointer events into a hold-or-tap gesture that drives the HUD. The source's
 * callbacks become Event values for handle(), which sends modifier changes to flagsChanged() and
 * lets other input end the gesture through disarm(). Pressing the trigger arms the gesture and
 * schedules holdWork_; the next change of the modifiers decides between closing what the hold
 * opened and judging a short press. Events count only while started_ is set.
 */
#include "panels/HUDModifierTap.h"

#include "panels/RadialMenu.h"
#include "platform/KeyHook.h"
#include "platform/PointerHook.h"

namespace pictavo {

namespace {
// The key hook's and the pointer hook's tokens while the shared trigger is started.
std::pair<int, int> &HUDModifierTapTokens() {
    static std::pair<int, int> tokens{0, 0};
    return tokens;
}
} // namespace

HUDModifierTap &HUDModifierTap::shared() {
    static HUDModifierTap tap(
        RadialMenuScheduler::mainLoop(),
        Menu{[] { return RadialMenu::shared().isVisible(); },
             [] { RadialMenu::shared().showForModifier(); },
             [] { RadialMenu::shared().dismiss(); }},
        Source{[](std::function<void(const Event &)> deliver) {
                   const int keyToken =
                       KeyHook::shared().subscribe([deliver](const KeyHook::Event &k) {
                           Event e;
                           if (k.modifierKey) {
                               e.kind = Event::Kind::flagsChanged;
                               e.flags = k.flags;
                           } else {
                               e.kind = Event::Kind::keyDown;
                           }
                           deliver(e);
                       });
                   const int pointerToken =
                       PointerHook::shared().subscribe([deliver](const PointerHook::Event &p) {
                           if (p.kind != PointerHook::Event::Kind::press &&
                               p.kind != PointerHook::Event::Kind::scroll)
                               return;
                           Event e;
                           e.kind = p.kind == PointerHook::Event::Kind::scroll
                                        ? Event::Kind::scroll
                                        : Event::Kind::mouseDown;
                           const RadialPanel *panel = RadialMenu::shared().panel();
                           // The panel geometry and the pointer position have to be in the same
                           // coordinates. A hidden or absent panel leaves onPanel false, so the
                           // press counts as outside.
                           e.onPanel = panel && panel->isVisible() &&
                                       QRectF(panel->geometry()).contains(p.position);
                           deliver(e);
                       });
                   // Remember both tokens for stop(); keep whatever did subscribe.
                   HUDModifierTapTokens() = {keyToken, pointerToken};
                   return keyToken != 0;
               },
               [] {
                   auto [keyToken, pointerToken] = HUDModifierTapTokens();
                   if (keyToken)
                       KeyHook::shared().unsubscribe(keyToken);
                   if (pointerToken)
                       PointerHook::shared().unsubscribe(pointerToken);
                   HUDModifierTapTokens() = {0, 0};
               }});
    return tap;
}

HUDModifierTap::HUDModifierTap(RadialMenuScheduler scheduler, Menu menu, Source source)
    : scheduler_(std::move(scheduler)), menu_(std::move(menu)), source_(std::move(source)) {}

HUDModifierTap::~HUDModifierTap() {
    RadialMenuScheduler::cancel(holdWork_);
}

void HUDModifierTap::start() {
    if (started_)
        return;
    std::weak_ptr<bool> weak = alive_;
    // The callback holds only a weak reference to alive_, so an event delivered after destruction
    // is dropped before `this` is used. started_ is set when source_.start returns, so handle()
    // ignores events sent from inside that call.
    started_ = source_.start && source_.start([weak, this](const Event &e) {
        if (weak.lock())
            handle(e);
    });
}

void HUDModifierTap::stop() {
    if (started_ && source_.stop)
        source_.stop();
    started_ = false;
    disarm(false);
}

void HUDModifierTap::handle(const Event &e) {
    if (!started_)
        return;
    if (e.kind == Event::Kind::flagsChanged) {
        flagsChanged(e.flags);
        return;
    }
    // Clicks and scrolling inside the HUD leave it open; a key or anything elsewhere ends it.
    if (e.kind != Event::Kind::keyDown && e.onPanel)
        return;
    disarm(true);
}

void HUDModifierTap::flagsChanged(std::uint64_t flags) {
    const std::uint64_t m = flags & modifierMask;
    // The mask drops unrelated flags before an exact comparison: 0x130000 masks to 0x120000 and
    // arms, while 0x1A0000 also carries 0x80000 and does not.
    if (m == trigger) {
        armed_ = true;
        armedAt_ = scheduler_.now();
        shownByHold_ = false;
        RadialMenuScheduler::cancel(holdWork_);
        std::weak_ptr<bool> weak = alive_;
        holdWork_ = scheduler_.after(holdDelay, [weak, this] {
            // A HUD that is already open is left alone, so shownByHold_ stays false and the
            // release is judged as a short press.
            if (!weak.lock() || !armed_ || hudVisible())
                return;
            if (menu_.showForModifier)
                menu_.showForModifier();
            // Visibility is read back because showForModifier may be unset or open nothing.
            shownByHold_ = shownByModifier_ = hudVisible();
        });
        return;
    }
    if (armed_) {
        armed_ = false;
        RadialMenuScheduler::cancel(holdWork_);
        if (shownByHold_) {
            shownByModifier_ = shownByHold_ = false;
            if (hudVisible())
                dismissHUD();
            return;
        }
        if (m & (0x40000 | 0x80000)) // control or option joined: another gesture
            return;
        // With the HUD already open, a release after 0.3 s closes it and one after 0.6 s leaves
        // it, since shortPress is 0.5.
        if (scheduler_.now() - armedAt_ < shortPress && hudVisible()) {
            dismissHUD();
            shownByModifier_ = false;
        }
        return;
    }
    if (m == 0)
        RadialMenuScheduler::cancel(holdWork_);
}

// Clearing armed_ keeps the later release of the modifiers from counting as a short press. Only a
// HUD the gesture opened is closed, and stop() passes false to leave even that one up.
void HUDModifierTap::disarm(bool closeHUD) {
    armed_ = false;
    RadialMenuScheduler::cancel(holdWork_);
    shownByHold_ = false;
    if (shownByModifier_) {
        shownByModifier_ = false;
        if (closeHUD && hudVisible())
            dismissHUD();
    }
}

} // namespace pictavo
