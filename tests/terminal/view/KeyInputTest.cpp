/*
 * Checks how typed text and cursor keys turn into the bytes a terminal program reads. Each test
 * runs a table of cases through one KeyInput call and compares the result; the tests share no
 * state.
 */
#include "terminal/view/KeyInput.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(KeyInput, ControlCharacters) {
    struct Case {
        std::string_view text;
        std::optional<std::uint8_t> expected;
    };
    // For letters the result is the low five bits, so "c" (0x63) and "C" (0x43) both give 3. "6"
    // gives the same 30 as "^", while "@", other digits such as "1", and text that is not one
    // ASCII character give no value.
    const Case cases[] = {
        {"c", 3},
        {"C", 3},
        {"a", 1},
        {"Z", 26},
        {"[", 27},
        {"\\", 28},
        {"]", 29},
        {"^", 30},
        {"6", 30},
        {"_", 31},
        {" ", 0},
        {"é", std::nullopt},
        {"ab", std::nullopt},
        {"", std::nullopt},
        {"1", std::nullopt},
        {"@", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyInput::controlCharacter(c.text), c.expected) << c.text;
}

TEST(KeyInput, CursorKeysFollowTheCursorKeyMode) {
    struct Case {
        CursorKey key;
        bool application;
        const char *bytes;
    };
    // Application mode changes only the introducer, from ESC [ to ESC O; the final letter still
    // names the direction.
    const Case cases[] = {
        {CursorKey::up, false, "\x1b[A"},   {CursorKey::up, true, "\x1bOA"},
        {CursorKey::down, false, "\x1b[B"}, {CursorKey::right, true, "\x1bOC"},
        {CursorKey::left, false, "\x1b[D"}, {CursorKey::left, true, "\x1bOD"},
    };
    for (const Case &c : cases) {
        const auto got = KeyInput::cursorKey(c.key, c.application);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.bytes);
    }
}
