/*
 * Runs key presses through LegacyKeyEncoder::encode and checks what comes out: bytes to write,
 * text to type, or an action for the view such as paging. A table lists each press with its key,
 * modifiers, attached text and terminal modes, and one loop compares the kind, the writes and the
 * text of the outcome. Small helpers build the expected outcomes, filling in just the part that
 * the kind uses.
 */
#include "terminal/view/widget/LegacyKeyEncoder.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

using K = KeyOutcome::Kind;
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto alt = Qt::AltModifier;
constexpr auto shift = Qt::ShiftModifier;
// This is the modifier Qt calls Meta. "Meta" in the case names means something else: Alt sending
// an ESC prefix.
constexpr auto super = Qt::MetaModifier;
constexpr auto none = Qt::NoModifier;

struct Case {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The text that comes with the key event, which does not always decide the bytes: Ctrl+Alt+a
    // arrives as 0x01 yet sends ESC and "a", and Backspace arrives as 0x08 yet sends 0x7f in
    // normal mode.
    const char *text;
    LegacyKeyEncoder::Modes modes;
    KeyOutcome expected;
};

// Takes one string per write, so a case fixes how the bytes are split as well as what they are.
// The text stays a null QString, which Qt compares equal to an empty one.
KeyOutcome bytes(std::vector<std::string> writes) {
    return {K::send, std::move(writes), {}};
}
KeyOutcome text(const char *t) {
    return {K::text, {}, QString::fromUtf8(t)};
}
// For outcomes that carry no data, such as toggleMeta, pageUp and nothing. Writes and text are
// still compared, so stray output fails the case.
KeyOutcome only(K kind) {
    return {kind, {}, {}};
}

// Relies on the default values in Modes: with them Alt sends an ESC prefix, cursor keys use ESC [
// and Backspace sends 0x7f.
const LegacyKeyEncoder::Modes normal{};
// The flags are positional, so these constants depend on the field order in Modes. The second flag
// turns Up from ESC [ A into ESC O A.
const LegacyKeyEncoder::Modes appCursor{true, true, false};
// With the first flag off, Alt+x types a plain "x" instead of sending ESC and "x".
const LegacyKeyEncoder::Modes noMeta{false, false, false};
// The third flag makes Backspace send 0x08 instead of 0x7f.
const LegacyKeyEncoder::Modes controlH{true, false, true};

} // namespace

TEST(LegacyKeyEncoder, KeysGiveXtermBytes) {
    // A modifier parameter is 1, plus 1 for Shift, 2 for Alt and 4 for Ctrl: Ctrl+Left carries 5,
    // Ctrl+Shift+Down 6 and Alt+F5 3. Ctrl+Space needs std::string(1, '\0') because a "\0" literal
    // would convert to an empty string. Where "\x1b" is followed by "b" or "f" without a comma,
    // the two literals join into one write; they are kept apart because b and f are hex digits and
    // would be read as part of the escape.
    const Case cases[] = {
        {"Ctrl+A", Qt::Key_A, ctrl, "\x01", normal, bytes({"\x01"})},
        {"Ctrl+Space", Qt::Key_Space, ctrl, " ", normal, bytes({std::string(1, '\0')})},
        {"Ctrl+6", Qt::Key_6, ctrl, "6", normal, bytes({"\x1e"})},
        {"Ctrl+[", Qt::Key_BracketLeft, ctrl, "\x1b", normal, bytes({"\x1b"})},
        {"Ctrl+Left", Qt::Key_Left, ctrl, "", normal, bytes({"\x1b[1;5D"})},
        {"Ctrl+Right", Qt::Key_Right, ctrl, "", normal, bytes({"\x1b[1;5C"})},
        // Keys outside the one-byte table go on to their own sequences, as in xterm.
        {"Ctrl+Up", Qt::Key_Up, ctrl, "", normal, bytes({"\x1b[1;5A"})},
        {"Ctrl+Shift+Down", Qt::Key_Down, ctrl | shift, "", normal, bytes({"\x1b[1;6B"})},
        {"Ctrl+Home", Qt::Key_Home, ctrl, "", normal, bytes({"\x1b[1;5H"})},
        {"Ctrl+F5", Qt::Key_F5, ctrl, "", normal, bytes({"\x1b[15;5~"})},
        {"Ctrl+F1", Qt::Key_F1, ctrl, "", normal, bytes({"\x1b[1;5P"})},
        {"Ctrl+Delete", Qt::Key_Delete, ctrl, "", normal, bytes({"\x1b[3;5~"})},
        {"Ctrl+PageUp", Qt::Key_PageUp, ctrl, "", normal, bytes({"\x1b[5;5~"})},
        {"Ctrl+Return", Qt::Key_Return, ctrl, "\r", normal, bytes({"\r"})},
        {"Ctrl+Tab", Qt::Key_Tab, ctrl, "\t", normal, bytes({"\t"})},
        {"Ctrl+1 types the digit", Qt::Key_1, ctrl, "1", normal, text("1")},
        // Alt as Meta: ESC, then the character, in two writes.
        {"Alt+x", Qt::Key_X, alt, "x", normal, bytes({"\x1b", "x"})},
        {"Alt+Shift+x", Qt::Key_X, alt | shift, "X", normal, bytes({"\x1b", "X"})},
        {"Ctrl+Alt+a", Qt::Key_A, ctrl | alt, "\x01", normal, bytes({"\x1b", "a"})},
        {"Alt+Backspace", Qt::Key_Backspace, alt, "\x7f", normal, bytes({"\x1b", "\x7f"})},
        {"Alt+Left", Qt::Key_Left, alt, "", normal,
         bytes({"\x1b"
                "b"})},
        {"Alt+Right", Qt::Key_Right, alt, "", normal,
         bytes({"\x1b"
                "f"})},
        // Function keys under Meta keep their sequences, with the Alt parameter.
        {"Alt+F5", Qt::Key_F5, alt, "", normal, bytes({"\x1b[15;3~"})},
        {"Alt+Up", Qt::Key_Up, alt, "", normal, bytes({"\x1b[1;3A"})},
        {"Alt+x without Meta", Qt::Key_X, alt, "x", noMeta, text("x")},
        {"Ctrl+Shift+Alt+O", Qt::Key_O, ctrl | shift | alt, "", normal, only(K::toggleMeta)},
        // Function keys: Shift does not change them.
        {"F1", Qt::Key_F1, none, "", normal, bytes({"\x1bOP"})},
        {"F4", Qt::Key_F4, none, "", normal, bytes({"\x1bOS"})},
        {"F5", Qt::Key_F5, none, "", normal, bytes({"\x1b[15~"})},
        {"Shift+F5", Qt::Key_F5, shift, "", normal, bytes({"\x1b[15~"})},
        {"F6", Qt::Key_F6, none, "", normal, bytes({"\x1b[17~"})},
        {"F11", Qt::Key_F11, none, "", normal, bytes({"\x1b[23~"})},
        {"F12", Qt::Key_F12, none, "", normal, bytes({"\x1b[24~"})},
        {"F13", Qt::Key_F13, none, "", normal, only(K::nothing)},
        {"Delete", Qt::Key_Delete, none, "\x7f", normal, bytes({"\x1b[3~"})},
        {"PageUp", Qt::Key_PageUp, none, "", normal, only(K::pageUp)},
        {"PageDown with DECCKM", Qt::Key_PageDown, none, "", appCursor, only(K::pageDown)},
        // Editing keys.
        {"Return", Qt::Key_Return, none, "\r", normal, bytes({"\r"})},
        {"Enter", Qt::Key_Enter, none, "\r", normal, bytes({"\r"})},
        {"Escape", Qt::Key_Escape, none, "\x1b", normal, bytes({"\x1b"})},
        {"Tab", Qt::Key_Tab, none, "\t", normal, bytes({"\t"})},
        {"Shift+Tab", Qt::Key_Backtab, shift, "", normal, bytes({"\x1b[Z"})},
        {"Backspace", Qt::Key_Backspace, none, "\x08", normal, bytes({"\x7f"})},
        {"Backspace as ^H", Qt::Key_Backspace, none, "\x08", controlH, bytes({"\x08"})},
        {"Up", Qt::Key_Up, none, "", normal, bytes({"\x1b[A"})},
        {"Up with DECCKM", Qt::Key_Up, none, "", appCursor, bytes({"\x1bOA"})},
        {"Left with DECCKM", Qt::Key_Left, none, "", appCursor, bytes({"\x1bOD"})},
        {"Home", Qt::Key_Home, none, "", normal, bytes({"\x1b[H"})},
        {"Home with DECCKM", Qt::Key_Home, none, "", appCursor, bytes({"\x1bOH"})},
        {"End", Qt::Key_End, none, "", normal, bytes({"\x1b[F"})},
        {"Shift+Up extends a selection", Qt::Key_Up, shift, "", normal, only(K::nothing)},
        {"Super+Left", Qt::Key_Left, super, "", normal,
         bytes({"\x1b"
                "b"})},
        {"Super+Right", Qt::Key_Right, super, "", normal,
         bytes({"\x1b"
                "f"})},
        // Text.
        {"a", Qt::Key_A, none, "a", normal, text("a")},
        {"é", Qt::Key_Eacute, none, "é", normal, text("é")},
        {"Shift key alone", Qt::Key_Shift, shift, "", normal, only(K::nothing)},
    };
    for (const Case &c : cases) {
        const KeyOutcome got =
            LegacyKeyEncoder::encode({c.key, c.modifiers, QString::fromUtf8(c.text)}, c.modes);
        EXPECT_EQ(got.kind, c.expected.kind) << c.name;
        // The comparison goes element by element: Alt+x must be two writes, ESC and then "x",
        // while Alt+Left must be ESC b in a single write.
        EXPECT_EQ(got.writes, c.expected.writes) << c.name;
        EXPECT_EQ(got.text, c.expected.text) << c.name;
    }
}
