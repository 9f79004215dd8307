/*
 * Drives the modifier trigger with a fake clock, so holds of up to a second take no real time. A
 * test pushes events through the captured callback, the trigger answers by calling the menu
 * callbacks, and these flip a visibility flag and count calls for the test to check. Setting that
 * flag by hand stands for a HUD that something else opened.
 */
#include "panels/HUDModifierTap.h"
#include "HotKeyCenterTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Two bits in one value: 0x100000 for command and 0x20000 for shift. The last test drops the first
// bit to release command alone.
constexpr std::uint64_t kTapCmdShift = 0x120000;
constexpr std::uint64_t kTapCapsLock = 0x10000;
using HUDTapEvent = HUDModifierTap::Event;

// The trigger over a fake clock, a fake HUD and a source the test feeds.
struct HUDModifierTapFixture {
    test::HotKeyFakeClock clock;
    bool hudVisible = false;
    int opens = 0, closes = 0, starts = 0, stops = 0;
    std::function<void(const HUDTapEvent &)> deliver;
    // Declared after the clock and the state its callbacks touch, so those are built before the
    // trigger and outlive it.
    HUDModifierTap tap{clock.scheduler(),
                       HUDModifierTap::Menu{[this] { return hudVisible; },
                                            [this] {
                                                ++opens;
                                                hudVisible = true;
                                            },
                                            [this] {
                                                ++closes;
                                                hudVisible = false;
                                            }},
                       HUDModifierTap::Source{[this](auto d) {
                                                  ++starts;
                                                  // Kept after stop() as well, which lets a test push
                                                  // events into a stopped trigger.
                                                  deliver = d;
                                                  return true;
                                              },
                                              [this] { ++stops; }}};

    // The trigger is already started when a test gets the fixture, so the start count begins at 1.
    HUDModifierTapFixture() { tap.start(); }
    void flags(std::uint64_t f) { deliver({HUDTapEvent::Kind::flagsChanged, f, false}); }
    void hold(double seconds, std::uint64_t f = kTapCmdShift) {
        flags(f);
        clock.advance(seconds);
        flags(0);
    }
};

} // namespace

TEST(HUDModifierTap, HoldOpensAfterTheDelayAndReleaseCloses) {
    // With the HUD closed, a 0.1 s hold ends before the opening delay and does nothing, while 1.0
    // s opens it and the release closes it. With the HUD already open, the length of the hold
    // decides at release: 0.45 s still counts as a tap and closes it, 0.8 s leaves it.
    const struct {
        const char *name;
        bool openBefore;
        double held;
        int opens, closes;
        bool visibleAfter;
    } cases[] = {
        {"short tap opens nothing", false, 0.1, 0, 0, false},
        {"short tap closes a HUD opened by shake", true, 0.1, 0, 1, false},
        {"long hold opens then closes", false, 1.0, 1, 1, false},
        {"held while open, released late: stays", true, 0.8, 0, 0, true},
        {"held while open, released at 0.45 s: closes", true, 0.45, 0, 1, false},
    };
    for (const auto &c : cases) {
        HUDModifierTapFixture f;
        f.hudVisible = c.openBefore;
        f.hold(c.held);
        EXPECT_EQ(f.opens, c.opens) << c.name;
        EXPECT_EQ(f.closes, c.closes) << c.name;
        EXPECT_EQ(f.hudVisible, c.visibleAfter) << c.name;
        EXPECT_FALSE(f.tap.armed()) << c.name;
    }
}

TEST(HUDModifierTap, OpensExactlyAtTheHoldDelay) {
    HUDModifierTapFixture f;
    f.flags(kTapCmdShift);
    // The two steps stop at 0.19 s and 0.21 s, one on each side of the delay, so rounding at the
    // exact edge can't sway the result.
    f.clock.advance(0.19);
    EXPECT_EQ(f.opens, 0);
    f.clock.advance(0.02);
    EXPECT_EQ(f.opens, 1);
    EXPECT_TRUE(f.tap.shownByHold());
    EXPECT_TRUE(f.tap.shownByModifier());
}

TEST(HUDModifierTap, OtherKeysAndModifiersCancelTheGesture) {
    { // Ctrl+Shift+4 typed quickly: the key-down disarms, no HUD.
        HUDModifierTapFixture f;
        f.flags(kTapCmdShift);
        f.deliver({HUDTapEvent::Kind::keyDown, 0, false});
        // The pair is still down and the clock runs well past the delay, so an open left pending
        // by the key press would show up here.
        f.clock.advance(0.5);
        f.flags(0);
        EXPECT_EQ(f.opens, 0);
    }
    { // Alt with the pair never arms.
        HUDModifierTapFixture f;
        // The flags become 0x1A0000. The pair must be down without alt, so even a full second
        // opens nothing.
        f.hold(1.0, kTapCmdShift | 0x80000);
        EXPECT_EQ(f.opens, 0);
    }
    { // Alt added while the held HUD is open closes it.
        HUDModifierTapFixture f;
        f.flags(kTapCmdShift);
        f.clock.advance(0.5);
        ASSERT_TRUE(f.hudVisible);
        f.flags(kTapCmdShift | 0x80000);
        EXPECT_FALSE(f.hudVisible);
        EXPECT_EQ(f.closes, 1);
    }
    { // Super added quickly to an already open HUD: another gesture, the HUD stays.
        HUDModifierTapFixture f;
        f.hudVisible = true;
        f.flags(kTapCmdShift);
        f.clock.advance(0.1);
        // Letting go of the pair at 0.1 s would have closed this HUD, as in the table above.
        // Adding a modifier instead ends the gesture without counting as a tap.
        f.flags(kTapCmdShift | 0x40000);
        EXPECT_TRUE(f.hudVisible);
    }
}

TEST(HUDModifierTap, PressesInsideTheHUDKeepItAndOutsideCloseIt) {
    HUDModifierTapFixture f;
    f.flags(kTapCmdShift);
    f.clock.advance(0.3);
    // The last field tells whether the press fell inside the HUD. Inside, the gesture stays armed;
    // the outside press below closes the HUD and disarms.
    f.deliver({HUDTapEvent::Kind::mouseDown, 0, true});
    f.deliver({HUDTapEvent::Kind::scroll, 0, true});
    EXPECT_TRUE(f.hudVisible);
    EXPECT_TRUE(f.tap.armed());
    f.deliver({HUDTapEvent::Kind::mouseDown, 0, false});
    EXPECT_FALSE(f.hudVisible);
    EXPECT_FALSE(f.tap.armed());
    // A HUD the trigger did not open survives an outside press.
    f.hudVisible = true;
    f.deliver({HUDTapEvent::Kind::mouseDown, 0, false});
    EXPECT_TRUE(f.hudVisible);
}

TEST(HUDModifierTap, CapsLockDuringTheHoldArmsAfresh) {
    HUDModifierTapFixture f;
    f.flags(kTapCmdShift);
    f.clock.advance(0.15);
    f.flags(kTapCmdShift | kTapCapsLock); // still the pair: the delay starts again
    // 0.30 s have passed since the first press, enough to open had the first delay kept running.
    // Counted from the caps lock change it is 0.15 s, and the next 0.06 s brings it to 0.21 s.
    f.clock.advance(0.15);
    EXPECT_EQ(f.opens, 0);
    f.clock.advance(0.06);
    EXPECT_EQ(f.opens, 1);
    // The HUD the hold opened closes on release.
    f.flags(0);
    EXPECT_FALSE(f.hudVisible);
}

TEST(HUDModifierTap, StartInstallsOnceAndStopLeavesTheHUD) {
    HUDModifierTapFixture f;
    // The fixture has already started the trigger, so this second call must not install the source
    // again.
    f.tap.start();
    EXPECT_EQ(f.starts, 1);
    f.flags(kTapCmdShift);
    f.clock.advance(0.3);
    ASSERT_TRUE(f.hudVisible);
    // Stopping in mid-hold disarms the gesture but doesn't call the menu's close, so the HUD stays
    // up.
    f.tap.stop();
    EXPECT_EQ(f.stops, 1);
    EXPECT_TRUE(f.hudVisible);
    EXPECT_FALSE(f.tap.armed());
    // Stopped: nothing reacts any more.
    f.flags(0);
    f.flags(kTapCmdShift);
    f.clock.advance(1);
    EXPECT_EQ(f.opens, 1);
    EXPECT_TRUE(f.hudVisible);
    // After a stop, start() installs the source anew, which brings the count to 2.
    f.tap.start();
    EXPECT_EQ(f.starts, 2);
}

TEST(HUDModifierTap, AReleaseBeforeTheDelayCancelsThePendingOpen) {
    HUDModifierTapFixture f;
    f.flags(kTapCmdShift);
    f.clock.advance(0.1);
    f.flags(0x20000); // command released, shift still down
    f.clock.advance(1);
    EXPECT_EQ(f.opens, 0);
    // Nothing is left queued either, so shift on its own has not begun another delay.
    EXPECT_EQ(f.clock.pending(), 0);
}
