/*
 * Checks the translation between stored key codes and X keycodes, between stored modifier flags
 * and X modifier masks, and from both to the text a user reads. The key and modifier tests run
 * each mapping forwards and back, so a row changed in one direction only fails. The label test
 * then builds its expected text from the mask that xModifiers returns, tying the displayed chord
 * to the grabbed one. Results for characters and names depend on the active keyboard layout, and
 * the expected values assume one where code 0 types "a".
 */
#include "platform/KeyNames.h"

#include <gtest/gtest.h>
#include <set>
#include <xcb/xcb.h>

using namespace pictavo;

TEST(KeyNames, TheKeyTableMapsBothWaysWithoutClashes) {
    // X keycodes (evdev + 8) of keys whose stored codes everyone relies on.
    const struct {
        std::uint16_t code;
        std::uint8_t x;
    } known[] = {{0, 38},
                 {1, 39},
                 {12, 24},
                 {36, 36},
                 {48, 23},
                 {49, 65},
                 {51, 22},
                 {53, 9},
                 {122, 67},
                 {96, 71},
                 {111, 96},
                 {90, 198},
                 {123, 113},
                 {126, 111},
                 {55, 37},
                 {59, 133},
                 {58, 64},
                 {56, 50},
                 {76, 104},
                 {71, 77},
                 // Keys with private codes: Print, Scroll Lock, Pause, Menu.
                 {KeyNames::printKey, 107},
                 {KeyNames::scrollLockKey, 78},
                 {KeyNames::pauseKey, 127},
                 {KeyNames::menuKey, 135}};
    // Code 0 is a real key here (X keycode 38), so a missing key has to be reported as nullopt and
    // never as 0.
    for (const auto &k : known) {
        EXPECT_EQ(KeyNames::xKeyCode(k.code), k.x) << k.code;
        EXPECT_EQ(KeyNames::keyCode(k.x), k.code) << int(k.x);
    }
    // Holds the X keycodes met so far; insert reports false when a second stored code lands on the
    // same one.
    std::set<std::uint8_t> seen;
    int rows = 0;
    // The counter is wider than the 16-bit codes: a std::uint16_t would wrap from 0xffff to 0 and
    // the loop would never end.
    for (std::uint32_t code = 0; code <= 0xffff; ++code) {
        const auto x = KeyNames::xKeyCode(static_cast<std::uint16_t>(code));
        if (!x)
            continue;
        ++rows;
        EXPECT_TRUE(seen.insert(*x).second) << "two codes on X key " << int(*x);
        EXPECT_EQ(KeyNames::keyCode(*x), code) << "round trip of " << code;
    }
    // Without this floor an empty table would pass, since the loop skips every code that has no
    // key.
    EXPECT_GE(rows, 100);
    // Private codes stay clear of every code the stored form already gives a key.
    for (std::uint16_t priv :
         {KeyNames::printKey, KeyNames::scrollLockKey, KeyNames::pauseKey, KeyNames::menuKey})
        EXPECT_GT(priv, 127) << priv;
    for (std::uint16_t absent : {52, 66, 127, 200})
        EXPECT_EQ(KeyNames::xKeyCode(absent), std::nullopt) << absent;
    // X keycodes run from 8 to 255, so 0 is below the range, while 255 is inside it but has no
    // stored code.
    EXPECT_EQ(KeyNames::keyCode(0), std::nullopt);
    EXPECT_EQ(KeyNames::keyCode(255), std::nullopt);
}

TEST(KeyNames, ModifiersMapCommandToCtrlAndControlToSuper) {
    const struct {
        std::uint64_t flags;
        std::uint16_t x;
    } cases[] = {
        {0x100000, XCB_MOD_MASK_CONTROL},
        {0x40000, XCB_MOD_MASK_4},
        {0x80000, XCB_MOD_MASK_1},
        {0x20000, XCB_MOD_MASK_SHIFT},
        {0x120000, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT},
        {0x60000, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT},
        {0x1E0000, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT},
        {0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(KeyNames::xModifiers(c.flags), c.x) << std::hex << c.flags;
        EXPECT_EQ(KeyNames::flags(c.x), c.flags) << std::hex << c.flags;
    }
    // Bits outside the four are dropped each way: Caps Lock, function, NumLock, buttons.
    EXPECT_EQ(KeyNames::xModifiers(0x10000 | 0x800000 | 0x200000), 0);
    // X reports locks and pressed buttons in the same state field as the modifiers, so they must
    // not leak into the stored flags.
    EXPECT_EQ(KeyNames::flags(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_KEY_BUT_MASK_BUTTON_1), 0u);
}

TEST(KeyNames, CharactersComeFromTheLayout) {
    EXPECT_EQ(KeyNames::character(0), "a");
    EXPECT_EQ(KeyNames::character(18), "1");
    EXPECT_EQ(KeyNames::character(49), " ");
    for (std::uint16_t none : {36, 53, 55, 122, 123, 52}) // Return, Escape, Ctrl, F1, ←, no key
        EXPECT_EQ(KeyNames::character(none), std::nullopt) << none;
}

// The label names, for every set of modifiers, exactly the X modifiers the grab of the same
// flags waits for: what the user reads is what fires.
TEST(KeyNames, LabelsNameTheModifiersTheGrabWaitsFor) {
    // The order of these rows is the order in which a label lists its modifiers, whatever the
    // order of the flag bits.
    const struct {
        std::uint16_t xMask;
        const char *name;
    } xNames[] = {{XCB_MOD_MASK_4, "Super"},
                  {XCB_MOD_MASK_CONTROL, "Ctrl"},
                  {XCB_MOD_MASK_1, "Alt"},
                  {XCB_MOD_MASK_SHIFT, "Shift"}};
    const std::uint64_t bits[] = {0x20000, 0x40000, 0x80000, 0x100000};
    // Each bit of set picks one flag. Set 5 takes 0x20000 and 0x80000, which become Shift and Alt,
    // so the label is "Alt+Shift+2" and has three parts.
    for (int set = 0; set < 16; ++set) {
        std::uint64_t flags = 0;
        for (int b = 0; b < 4; ++b)
            if (set & (1 << b))
                flags |= bits[b];
        const std::uint16_t grabbed = KeyNames::xModifiers(flags);
        std::string chord;
        for (const auto &x : xNames)
            if (grabbed & x.xMask)
                chord += std::string(x.name) + "+";
        EXPECT_EQ(KeyNames::label(19, flags), chord + "2") << std::hex << flags;
        const auto parts = KeyNames::labelParts(19, flags);
        EXPECT_EQ(parts.size(), std::size_t(__builtin_popcount(set)) + 1) << std::hex << flags;
        EXPECT_EQ(parts.back(), "2");
    }
    // Spelled out in full because the loop takes its expectation from xModifiers and would follow
    // a wrong mapping there.
    EXPECT_EQ(KeyNames::label(19, 0x120000), "Ctrl+Shift+2");
    EXPECT_EQ(KeyNames::label(19, 0x60000), "Super+Shift+2");
}

// The last resort is "Key" and the code in decimal, so 0x1000 reads "Key4096" and a code without a
// key still gets a name.
TEST(KeyNames, KeyNamesAreFixedNamesLayoutCapitalsOrKeysymNames) {
    const struct {
        std::uint16_t code;
        const char *name;
    } cases[] = {
        {KeyNames::printKey, "Print"},
        {KeyNames::pauseKey, "Pause"},
        {KeyNames::scrollLockKey, "Scroll Lock"},
        {KeyNames::menuKey, "Menu"},
        {114, "Insert"},
        {116, "Page Up"},
        {115, "Home"},
        {53, "Esc"},
        {122, "F1"},
        {90, "F20"},
        {0, "A"}, // the layout's character, as a capital
        {18, "1"},
        {43, ","},
        {55, "Control L"}, // types nothing and has no fixed name: the keysym's name
        {52, "Key52"},     // no key at all
        {0x1000, "Key4096"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyNames::keyName(c.code), c.name) << c.code;
}
