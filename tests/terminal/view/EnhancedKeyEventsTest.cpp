/*
 * Runs a table of key strokes through the encoder and compares the escape sequence, or the absence
 * of one, with what the kitty keyboard protocol expects under the given flags. Rows often repeat a
 * stroke with other flags, to show which flag changes the result.
 */
#include "terminal/view/widget/EnhancedKeyEvents.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(EnhancedKeyEvents, StrokesBecomeProtocolEvents) {
    // Qt::Key_Shift stands for either Shift key, so the Shift strokes also carry this code; the
    // expected 57441 is the left one.
    constexpr quint32 leftShift = 50;
    struct Case {
        const char *name;
        EnhancedKeyStroke stroke;
        // A sum of protocol bits: 11 is 1 + 2 + 8, so releases are reported and all keys are
        // encoded.
        std::uint32_t flags;
        // Empty when the encoder must produce nothing. In "\x1b[97;5u", 97 is the letter a and 5
        // is 1 plus 4 for Ctrl; a trailing ":3" marks a release.
        std::optional<std::string> expected;
    };
    const auto press = [](int key, Qt::KeyboardModifiers m, const char *text, quint32 code = 0) {
        return EnhancedKeyStroke{key, m, QString::fromUtf8(text), code, false, false};
    };
    // A release carries no text, and only its last field tells it from a press.
    const auto release = [](int key, Qt::KeyboardModifiers m, quint32 code = 0) {
        return EnhancedKeyStroke{key, m, {}, code, false, true};
    };
    const Case cases[] = {
        {"Escape", press(Qt::Key_Escape, {}, "\x1b"), 1, "\x1b[27u"},
        {"plain a is typed", press(Qt::Key_A, {}, "a"), 1, std::nullopt},
        {"Shift+A is typed", press(Qt::Key_A, Qt::ShiftModifier, "A"), 1, std::nullopt},
        {"Ctrl+a", press(Qt::Key_A, Qt::ControlModifier, "\x01"), 1, "\x1b[97;5u"},
        {"Alt+a as Meta", press(Qt::Key_A, Qt::AltModifier, "a"), 1, "\x1b[97;3u"},
        {"all keys: a", press(Qt::Key_A, {}, "a"), 8, "\x1b[97u"},
        {"all keys: Shift+A", press(Qt::Key_A, Qt::ShiftModifier, "A"), 8, "\x1b[97;2u"},
        {"alternates: Shift+A", press(Qt::Key_A, Qt::ShiftModifier, "A"), 12, "\x1b[97:65;2u"},
        {"keypad 5", press(Qt::Key_5, Qt::KeypadModifier, "5"), 1, "\x1b[57404u"},
        {"left Shift alone without all keys",
         press(Qt::Key_Shift, Qt::ShiftModifier, "", leftShift), 3, std::nullopt},
        {"left Shift press", press(Qt::Key_Shift, Qt::ShiftModifier, "", leftShift), 11,
         "\x1b[57441;2u"},
        {"left Shift release", release(Qt::Key_Shift, {}, leftShift), 11, "\x1b[57441;1:3u"},
        {"release without event reports", release(Qt::Key_Up, {}), 1, std::nullopt},
        {"Up release", release(Qt::Key_Up, {}), 3, "\x1b[1;1:3A"},
        {"Return release not reported", release(Qt::Key_Return, {}), 3, std::nullopt},
        {"Return release with all keys", release(Qt::Key_Return, {}), 11, "\x1b[13;1:3u"},
        {"release of a plain letter", release(Qt::Key_A, {}), 3, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            EnhancedKeyEvents::encode(c.stroke, KittyKeyboardFlags{c.flags}, false, false, true),
            c.expected)
            << c.name;
}
