// The enhanced keyboard protocol: the flag sequences per screen and the encoder's byte table.
#include "terminal/core/KeyboardProtocol.h"
#include "terminal/core/Terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

using namespace pictavo::term;

namespace {

// Collects what the terminal sends back to the program. Replies pile up until someone clears them.
struct KeySink : TerminalDelegate {
    std::string replies;
    void send(Terminal &, std::span<const std::uint8_t> data) override {
        replies.append(data.begin(), data.end());
    }
};

struct KeyRig {
    // The sink has to be declared before the terminal, because members are built in this order and
    // the terminal's initialiser uses it.
    std::shared_ptr<KeySink> host = std::make_shared<KeySink>();
    Terminal t{host, TerminalOptions{}};
    // Clears first, so that only the answer to this query is returned and not replies to earlier
    // input. The answer is complete when feed returns.
    std::string query() {
        host->replies.clear();
        t.feed("\x1b[?u");
        return host->replies;
    }
};

TEST(KeyboardProtocolSequences, QueryPushPopSet) {
    struct Case {
        const char *name;
        std::string input;
        std::string reply;
    };
    // Each push saves the flags that were current, so the pushes of 1 to 17 save 0, 1 and so on up
    // to 16. Sixteen pops go back through 16, 15 and so on, and end at 1.
    std::string seventeen;
    for (int i = 1; i <= 17; ++i)
        seventeen += "\x1b[>" + std::to_string(i) + "u";
    // Only the low five bits count: 63 becomes 31, and 40 (32 + 8) becomes 8. In the `=` form the
    // second parameter picks the operation: none replaces, 2 adds (1 | 4 = 5), 3 removes (5
    // without 1 = 4), and an unknown one leaves the flags alone.
    const Case cases[] = {
        {"nothing set", "", "\x1b[?0u"},
        {"push sets the flags", "\x1b[>31u", "\x1b[?31u"},
        {"pushed flags are masked", "\x1b[>63u", "\x1b[?31u"},
        {"push without a parameter", "\x1b[>5u\x1b[>u", "\x1b[?0u"},
        {"pop restores", "\x1b[>1u\x1b[>2u\x1b[<u", "\x1b[?1u"},
        {"seventeen pushes keep the newest sixteen", seventeen + "\x1b[<16u", "\x1b[?1u"},
        {"popping more than saved empties", "\x1b[>1u\x1b[>2u\x1b[<5u\x1b[<u", "\x1b[?0u"},
        {"set, or, and-not", "\x1b[=1;2u\x1b[=4;2u", "\x1b[?5u"},
        {"and-not", "\x1b[=1;2u\x1b[=4;2u\x1b[=1;3u", "\x1b[?4u"},
        {"unknown set mode changes nothing", "\x1b[=4u\x1b[=1;9u", "\x1b[?4u"},
        {"set replaces", "\x1b[=7u\x1b[=40u", "\x1b[?8u"},
        {"full reset clears",
         "\x1b[>9u\x1b"
         "c",
         "\x1b[?0u"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new terminal per case, so the flags start at 0 whatever the previous case pushed.
        KeyRig rig;
        rig.t.feed(c.input);
        EXPECT_EQ(rig.query(), c.reply);
    }
}

TEST(KeyboardProtocolSequences, EachScreenKeepsItsOwnFlags) {
    KeyRig rig;
    // The main screen gets 1, then the switch to the alternate screen comes before the push of 2.
    // Leaving it again must bring back the 1 untouched.
    rig.t.feed("\x1b[>1u\x1b[?1049h\x1b[>2u");
    EXPECT_EQ(rig.query(), "\x1b[?2u");
    EXPECT_EQ(rig.t.keyboardEnhancementFlags().rawValue, 2u);
    rig.t.feed("\x1b[?1049l");
    EXPECT_EQ(rig.query(), "\x1b[?1u");
    // With 8-bit controls on, the reply starts with the single byte 0x9B in place of ESC and the
    // bracket; the rest stays the same.
    rig.t.modes().cc.send8bit = true;
    EXPECT_EQ(rig.query(), "\x9b?1u");
}

TEST(KeyboardProtocolSequences, PlainCsiUStillRestoresTheCursor) {
    KeyRig rig;
    // Without a marker before it, the final u is the older "restore cursor" and must not be taken
    // for a keyboard sequence. Row 3, column 4 counts from 1, while the location is column first
    // and counts from 0, hence {3, 2}.
    rig.t.feed("\x1b[3;4H\x1b[s\x1b[H\x1b[u");
    EXPECT_EQ(rig.t.getCursorLocation(), (std::pair<std::int64_t, std::int64_t>{3, 2}));
}

using K = KittyFunctionalKey;
constexpr std::uint32_t D = KittyKeyboardFlags::disambiguate, EV = KittyKeyboardFlags::reportEvents,
                        ALT = KittyKeyboardFlags::reportAlternates,
                        ALL = KittyKeyboardFlags::reportAllKeys,
                        TXT = KittyKeyboardFlags::reportText;
constexpr std::uint32_t SHIFT = KittyKeyboardModifiers::shift, MALT = KittyKeyboardModifiers::alt,
                        CTRL = KittyKeyboardModifiers::ctrl,
                        CAPS = KittyKeyboardModifiers::capsLock;

// No bytes means that the key sends nothing at all, which differs from an empty string.
struct EncodeCase {
    const char *name;
    std::uint32_t flags;
    KittyKeyEvent event;
    // Views, not strings: a table of temporaries holding optional strings trips GCC's
    // maybe-uninitialized analysis.
    std::optional<std::string_view> bytes;
    // These two stand last and default to off, so that only the rows about them need to name them.
    bool applicationCursor = false;
    bool controlH = false;
};

// A null text leaves the event's text unset, which is its own case: with events reported, the
// release of "a" is sent without a text but not with one.
KittyKeyEvent ev(KittyKey key, std::uint32_t mods = 0,
                 KittyKeyboardEventType type = KittyKeyboardEventType::press,
                 const char *text = nullptr, std::optional<char32_t> shifted = std::nullopt,
                 std::optional<char32_t> base = std::nullopt) {
    KittyKeyEvent e;
    e.key = key;
    e.modifiers.rawValue = mods;
    e.eventType = type;
    if (text)
        e.text = std::string(text);
    e.shiftedKey = shifted;
    e.baseLayoutKey = base;
    return e;
}

// Takes the key without Shift; what was typed goes into the text. Shift and a is u('a') with the
// text "A".
KittyKey u(char32_t c) {
    return KittyKey::unicode(c);
}
KittyKey f(K k) {
    return KittyKey::key(k);
}
constexpr auto PRESS = KittyKeyboardEventType::press;
// Repeat and release are written as :2 and :3 behind the modifier field, so that field appears
// even when no modifier is held, as in ESC[1;1:2A. A press adds nothing.
constexpr auto REPEAT = KittyKeyboardEventType::repeatPress;
constexpr auto RELEASE = KittyKeyboardEventType::release;

// Modifiers are sent as their bits plus one: Shift 1 gives 2, Ctrl 4 gives 5, Caps Lock 64 gives
// 65. Without modifiers the field is left out, or left empty when a text follows, as in 97;;97.
// Alternates follow the key as shifted and then base key, 97:65:113, and the shifted place stays
// empty while Shift is up, 97::113.
TEST(KeyboardProtocolEncoder, ByteTable) {
    // The Ctrl-Space row gives its length because a plain literal would end at the zero byte and
    // look empty. In the row with control scalars, 0x01 is dropped and the bytes CC 81 are one
    // scalar, 769, so the text field reads 101:769.
    const EncodeCase cases[] = {
        // Legacy forms.
        {"a", 0, ev(u('a'), 0, PRESS, "a"), "a"},
        {"up", 0, ev(f(K::up)), "\x1b[A"},
        {"up, application cursor", 0, ev(f(K::up)), "\x1bOA", true},
        {"F1", 0, ev(f(K::f1)), "\x1bOP"},
        {"F4 ignores application cursor", 0, ev(f(K::f4)), "\x1bOS"},
        {"F3", 0, ev(f(K::f3)), "\x1b[13~"},
        {"F5", 0, ev(f(K::f5)), "\x1b[15~"},
        {"F12", 0, ev(f(K::f12)), "\x1b[24~"},
        {"F13", 0, ev(f(K::f13)), "\x1b[57376u"},
        {"F35", 0, ev(f(K::f35)), "\x1b[57398u"},
        {"page down with shift", 0, ev(f(K::pageDown), SHIFT), "\x1b[6;2~"},
        {"keypad begin", 0, ev(f(K::keypadBegin)), "\x1b[57427u"},
        {"volume mute", 0, ev(f(K::volumeMute)), "\x1b[57440u"},
        {"backspace", 0, ev(f(K::backspace), 0, PRESS, "\x7f"), "\x7f"},
        {"ctrl-backspace", 0, ev(f(K::backspace), CTRL), "\x08"},
        {"backspace sends ^H", 0, ev(f(K::backspace)), "\x08", false, true},
        {"shift-tab", 0, ev(f(K::tab), SHIFT), "\x1b[Z"},
        {"alt-escape", 0, ev(f(K::escape), MALT), "\x1b\x1b"},
        {"enter with text", 0, ev(f(K::enter), 0, PRESS, "\r"), "\r"},
        {"ctrl-a legacy", 0, ev(u('a'), CTRL, PRESS, "\x01"), "\x01"},
        {"ctrl-space legacy", 0, ev(u(' '), CTRL), std::string_view("\0", 1)},
        {"alt-x legacy", 0, ev(u('x'), MALT, PRESS), "\x1bx"},
        {"left shift not reported", 0, ev(f(K::leftShift), SHIFT), std::nullopt},
        {"release not reported", 0, ev(u('a'), 0, RELEASE, "a"), std::nullopt},
        // Disambiguation.
        {"escape", D, ev(f(K::escape)), "\x1b[27u"},
        {"ctrl-a", D, ev(u('a'), CTRL, PRESS, "\x01"), "\x1b[97;5u"},
        {"plain a", D, ev(u('a'), 0, PRESS, "a"), "a"},
        {"ctrl-up", D, ev(f(K::up), CTRL), "\x1b[1;5A"},
        {"shift-enter", D, ev(f(K::enter), SHIFT), "\x1b[13;2u"},
        {"caps lock counts", D, ev(f(K::up), CAPS), "\x1b[1;65A"},
        // Events.
        {"release a without text", D | EV, ev(u('a'), 0, RELEASE), "\x1b[97;1:3u"},
        {"repeated up", D | EV, ev(f(K::up), 0, REPEAT), "\x1b[1;1:2A"},
        {"release enter", D | EV, ev(f(K::enter), 0, RELEASE), std::nullopt},
        {"release a with text", D | EV, ev(u('a'), 0, RELEASE, "a"), std::nullopt},
        {"release delete", D | EV, ev(f(K::delete_), 0, RELEASE), "\x1b[3;1:3~"},
        // All keys and text.
        {"a with text", ALL | TXT, ev(u('a'), 0, PRESS, "a"), "\x1b[97;;97u"},
        {"shift-a", ALL | TXT, ev(u('a'), SHIFT, PRESS, "A"), "\x1b[97;2;65u"},
        {"left shift", ALL | TXT, ev(f(K::leftShift), SHIFT), "\x1b[57441;2u"},
        {"ctrl-a drops text", ALL | TXT, ev(u('a'), CTRL, PRESS, "\x01"), "\x1b[97;5u"},
        {"enter", ALL, ev(f(K::enter), 0, PRESS, "\r"), "\x1b[13u"},
        {"tab", ALL, ev(f(K::tab), 0, PRESS, "\t"), "\x1b[9u"},
        {"plain up", ALL, ev(f(K::up)), "\x1b[A"},
        {"release up", ALL | EV, ev(f(K::up), 0, RELEASE), "\x1b[1;1:3A"},
        {"release up without events", ALL, ev(f(K::up), 0, RELEASE), std::nullopt},
        {"text without control scalars", ALL | TXT, ev(u('e'), 0, PRESS, "e\x01\xcc\x81"),
         "\x1b[101;;101:769u"},
        // Alternates.
        {"shift-a with alternates", D | ALT, ev(u('a'), SHIFT, PRESS, "A", U'A', U'q'),
         "\x1b[97:65:113;2u"},
        {"base key only", D | ALT, ev(u('a'), 0, PRESS, "a", U'A', U'q'), "\x1b[97::113u"},
        {"alternates alone give the text", ALT, ev(u('a'), SHIFT, PRESS, "A", U'A'), "A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KittyKeyboardEncoder encoder{KittyKeyboardFlags{c.flags}, c.applicationCursor,
                                           c.controlH};
        // Compares optionals, so a row without bytes passes only if the encoder returns nothing,
        // not if it returns an empty string.
        EXPECT_EQ(encoder.encode(c.event), c.bytes);
    }
}

TEST(KeyboardProtocolEncoder, ComposingReportsOnlyModifierKeysWithAllKeys) {
    // Shift is set on each event, which is why the reported left Shift key carries the modifier
    // value 2.
    auto composing = [](KittyKey key) {
        KittyKeyEvent e = ev(key, SHIFT);
        e.composing = true;
        return e;
    };
    const KittyKeyboardEncoder all{KittyKeyboardFlags{ALL}};
    const KittyKeyboardEncoder disambiguate{KittyKeyboardFlags{D}};
    // The same key is tried with both encoders while composing: it gets through with all keys
    // reported and is held back with disambiguation alone. The letter is held back even with all
    // keys reported.
    EXPECT_EQ(all.encode(composing(f(K::leftShift))), "\x1b[57441;2u");
    EXPECT_EQ(all.encode(composing(u('a'))), std::nullopt);
    EXPECT_EQ(disambiguate.encode(composing(f(K::leftShift))), std::nullopt);
}

} // namespace
