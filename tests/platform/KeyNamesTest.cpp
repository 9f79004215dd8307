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
    } known[] = {{0, 38},  {1, 39},   {12, 24}, {36, 36},  {48, 23},  {49, 65},   {51, 22},
                 {53, 9},  {122, 67}, {96, 71}, {111, 96}, {90, 198}, {123, 113}, {126, 111},
                 {55, 37}, {59, 133}, {58, 64}, {56, 50},  {76, 104}, {71, 77}};
    for (const auto &k : known) {
        EXPECT_EQ(KeyNames::xKeyCode(k.code), k.x) << k.code;
        EXPECT_EQ(KeyNames::keyCode(k.x), k.code) << int(k.x);
    }
    std::set<std::uint8_t> seen;
    int rows = 0;
    for (std::uint32_t code = 0; code <= 0xffff; ++code) {
        const auto x = KeyNames::xKeyCode(static_cast<std::uint16_t>(code));
        if (!x)
            continue;
        ++rows;
        EXPECT_TRUE(seen.insert(*x).second) << "two codes on X key " << int(*x);
        EXPECT_EQ(KeyNames::keyCode(*x), code) << "round trip of " << code;
    }
    EXPECT_GE(rows, 100);
    for (std::uint16_t absent : {52, 66, 127, 200})
        EXPECT_EQ(KeyNames::xKeyCode(absent), std::nullopt) << absent;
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
    EXPECT_EQ(KeyNames::flags(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_KEY_BUT_MASK_BUTTON_1), 0u);
}

TEST(KeyNames, CharactersComeFromTheLayout) {
    EXPECT_EQ(KeyNames::character(0), "a");
    EXPECT_EQ(KeyNames::character(18), "1");
    EXPECT_EQ(KeyNames::character(49), " ");
    for (std::uint16_t none : {36, 53, 55, 122, 123, 52}) // Return, Escape, Ctrl, F1, ←, no key
        EXPECT_EQ(KeyNames::character(none), std::nullopt) << none;
}
