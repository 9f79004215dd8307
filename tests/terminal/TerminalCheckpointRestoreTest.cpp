/*
 * Feeds escape sequences to one terminal, takes a checkpoint of its state and restores it into a
 * second terminal, often one with another size, contents or theme. The two sides are compared
 * through their checkpoints, the text of both buffers and their reaction to further input, since
 * state such as a half-read sequence doesn't show on the screen. A logging delegate records which
 * notifications a restore sends and in what order. Other cases cover a terminal that gives no
 * checkpoint, a checkpoint with missing or bad entries, one that is refused, and which colours
 * survive a restore.
 */
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/TerminalCheckpoint.h"
#include "terminal/core/Terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pictavo::term {
namespace {

// Records the delegate calls a restore makes, by name.
class CheckpointCallbackLog : public TerminalDelegate {
public:
    // Entries stand in call order and add up over the terminal's life, so a test that wants a
    // restore's calls alone must clear the list first.
    std::vector<std::string> calls;
    void send(Terminal &, std::span<const std::uint8_t>) override {}
    void bufferActivated(Terminal &) override { calls.push_back("bufferActivated"); }
    void mouseModeChanged(Terminal &) override { calls.push_back("mouseModeChanged"); }
    void cursorStyleChanged(Terminal &, CursorStyle) override {
        calls.push_back("cursorStyleChanged");
    }
    void setTerminalTitle(Terminal &, const std::string &title) override {
        calls.push_back("setTerminalTitle:" + title);
    }
    void hostCurrentDirectoryUpdated(Terminal &) override {
        calls.push_back("hostCurrentDirectoryUpdated");
    }
    // An indexed change is logged with its number, as in "colorChanged:3". A comparison with plain
    // "colorChanged" therefore matches just a call that carried no index.
    void colorChanged(Terminal &, std::optional<std::int64_t> idx) override {
        calls.push_back(idx ? "colorChanged:" + std::to_string(*idx) : "colorChanged");
    }
    // The three colour setters log their name without the value; tests read the resulting colour
    // from the terminal.
    void setForegroundColor(Terminal &, const Color &) override {
        calls.push_back("setForegroundColor");
    }
    void setBackgroundColor(Terminal &, const Color &) override {
        calls.push_back("setBackgroundColor");
    }
    void setCursorColor(Terminal &, const std::optional<Color> &) override {
        calls.push_back("setCursorColor");
    }
};

// One terminal together with the log it reports to. The default of 30 by 6 cells is small enough
// for a dozen lines to reach the scrollback.
struct CheckpointLiveTerminal {
    explicit CheckpointLiveTerminal(
        std::int64_t cols = 30, std::int64_t rows = 6,
        Ansi256PaletteStrategy strategy = Ansi256PaletteStrategy::base16Lab) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        o.scrollback = 100;
        o.ansi256PaletteStrategy = strategy;
        terminal = std::make_unique<Terminal>(log, o);
    }
    // The initializer creates the log before the constructor body passes it to the terminal.
    // Members are destroyed in reverse order, so this reference to the log outlives the terminal.
    std::shared_ptr<CheckpointCallbackLog> log = std::make_shared<CheckpointCallbackLog>();
    std::unique_ptr<Terminal> terminal;
};

// Every line of both buffers, scrollback first.
std::vector<std::string> checkpointAllText(Terminal &t) {
    std::vector<std::string> out;
    for (Buffer *b : {&t.normalBuffer(), &t.altBuffer()}) {
        for (std::int64_t i = 0; i < b->lines().count(); ++i)
            out.push_back(b->lines()[i].translateToString(true));
        // The marker closes each buffer's part of the list. Without it a line that moved from the
        // end of one buffer to the start of the other would give the same list.
        out.push_back("--");
    }
    return out;
}

// Turns the 16-bit channels into a vector, which the test macros can compare and print by value.
std::vector<std::uint16_t> checkpointRgb(const Color &c) {
    return {c.red, c.green, c.blue};
}

struct CheckpointRoundTripCase {
    const char *name;
    std::string bytes;
    // Fed to the original and the restored terminal alike afterwards.
    std::string continuation;
};

// Twelve coloured lines and a prompt make 13 lines, so on a 6-row screen seven of them end up in
// the scrollback. The wide characters and the joined emoji exercise cells that hold more than one
// plain character.
std::string checkpointListing() {
    std::string s;
    for (int i = 0; i < 12; ++i)
        s += "\x1b[0m\x1b[01;34mbin" + std::to_string(i) +
             "\x1b[0m  \x1b[01;32mrun.sh\x1b[0m  \x1b[38;2;10;200;30m日本語\x1b[0m "
             "👩‍💻\r\n";
    // Opens and closes a hyperlink around x.txt, then reports a current directory. The cursor
    // stays behind the prompt in the middle of a line, where the continuation goes on writing.
    s += "\x1b]8;;file:///tmp/x.txt\x1b\\x.txt\x1b]8;;\x1b\\ \x1b]7;file://host/tmp\x07$ ";
    return s;
}

// Leaves much state switched on at the end: the alternate screen, insert and origin mode, a scroll
// region on rows 2 to 5, mouse and paste modes, a pushed keyboard flag, a changed palette slot and
// a hidden cursor. The matching continuation switches some of it off again, which works only if
// the saved values underneath were restored too.
std::string checkpointEditorSession() {
    return "\x1b]2;vim a.txt\x07\x1b[22;0t\x1b[?1049h\x1b[?1h\x1b=\x1b[?2004h\x1b[?1002h"
           "\x1b[?1006h\x1b[>1u\x1b[2;5r\x1b[H\x1b[2J\x1b(0lqqk\x1b(B\x1b[3;1H\x1b[7mline"
           "\x1b[27m\x1b[4:3m~\x1b[24m\x1b[?25l\x1b]4;3;rgb:12/34/56\x1b\\\x1b]12;#ff0000\x07"
           "\x1b[5 q\x1b[4h\x1b[?6h";
}

TEST(TerminalCheckpointRestore, LiveStateRoundTripsThroughBytesIntoAFreshTerminal) {
    // The third case stops after two bytes of a three-byte character: e6 97 is completed by the a5
    // that opens its continuation. That continuation ends inside a title sequence, so the second
    // pair of checkpoints is taken in mid-sequence as well.
    const CheckpointRoundTripCase cases[] = {
        {"listing", checkpointListing(), "more\r\n\x1b]8;;\x1b\\done"},
        {"editor", checkpointEditorSession(), "\x1b(0x\x1b[4lab\x1b[?1049l\x1b[<u"},
        {"half-sent OSC and UTF-8", "abc\x1b]8;id=1;https://e.com\x1b\\lnk\xe6\x97",
         "\xa5\x1b]8;;\x1b\\\x1b]2;new"},
        {"half-sent title", "abc\x1b]2;half-ti", "tle\x07x"},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        CheckpointLiveTerminal original;
        original.terminal->feed(tc.bytes);
        const auto captured = original.terminal->makeCheckpoint();
        ASSERT_TRUE(captured);
        ASSERT_TRUE(captured->valid());
        const auto decoded = TerminalCheckpoint::decode(captured->encoded());
        ASSERT_EQ(decoded, *captured);

        // The size differs from the original's 30 by 6 on purpose: the column check below passes
        // only if the restore takes over the checkpoint's size.
        CheckpointLiveTerminal fresh(50, 3);
        ASSERT_TRUE(fresh.terminal->restoreCheckpoint(decoded, false));
        // A second checkpoint equal to the first shows that the restore lost nothing the
        // checkpoint records, including parts no accessor here reads.
        const auto again = fresh.terminal->makeCheckpoint();
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *captured);
        EXPECT_EQ(checkpointAllText(*fresh.terminal), checkpointAllText(*original.terminal));
        EXPECT_EQ(fresh.terminal->cols(), original.terminal->cols());

        // The restored parser, pen, character sets and held-back bytes carry on as the
        // original's do.
        original.terminal->feed(tc.continuation);
        fresh.terminal->feed(tc.continuation);
        EXPECT_EQ(*fresh.terminal->makeCheckpoint(), *original.terminal->makeCheckpoint());
        EXPECT_EQ(checkpointAllText(*fresh.terminal), checkpointAllText(*original.terminal));
        EXPECT_EQ(fresh.terminal->reports().terminalTitle,
                  original.terminal->reports().terminalTitle);
    }
}

TEST(TerminalCheckpointRestore, ParserStateOfAPartialOscIsCarried) {
    CheckpointLiveTerminal t;
    t.terminal->feed("\x1b]2;half-ti");
    const auto c = t.terminal->makeCheckpoint();
    ASSERT_TRUE(c);
    EXPECT_EQ(ParserState(c->parserState), ParserState::oscString);
    // The buffer holds the payload without the introducing ESC ]. The "tle" fed below must be
    // appended to exactly these bytes to give "half-title".
    EXPECT_EQ(std::string(c->parserBuffers[0].begin(), c->parserBuffers[0].end()), "2;half-ti");
    CheckpointLiveTerminal other;
    ASSERT_TRUE(other.terminal->restoreCheckpoint(*c, true));
    EXPECT_EQ(other.terminal->parser().currentState, ParserState::oscString);
    other.terminal->feed("tle\x07");
    EXPECT_EQ(other.terminal->reports().terminalTitle, "half-title");
}

TEST(TerminalCheckpointRestore, DeviceControlStringInProgressGivesNone) {
    struct Row {
        const char *bytes;
        bool afterwards; // a finished picture leaves the screen unable to be checkpointed
    };
    for (const Row &row :
         {Row{"\x1bP$qm", true}, Row{"\x1bP1000p", true}, Row{"\x1bPq#0;2;0;0;0", false}}) {
        SCOPED_TRACE(row.bytes);
        CheckpointLiveTerminal t;
        t.terminal->feed(row.bytes);
        EXPECT_FALSE(t.terminal->makeCheckpoint());
        t.terminal->feed("\x1b\\");
        EXPECT_EQ(t.terminal->makeCheckpoint().has_value(), row.afterwards);
    }
    // The mark alone is enough to refuse: this terminal has been fed nothing and its parser is
    // idle.
    CheckpointLiveTerminal unsupported;
    unsupported.terminal->markCheckpointUnsupported();
    EXPECT_FALSE(unsupported.terminal->makeCheckpoint());
}

TEST(TerminalCheckpointRestore, TellsTheDelegateInOrderAtTheEnd) {
    CheckpointLiveTerminal source;
    source.terminal->feed("\x1b]2;title\x07\x1b]12;#00ff00\x07\x1b[?1000h\x1b[6 q");
    const auto c = source.terminal->makeCheckpoint();
    ASSERT_TRUE(c);
    CheckpointLiveTerminal target;
    // Drops whatever building the terminal may have logged.
    target.log->calls.clear();
    ASSERT_TRUE(target.terminal->restoreCheckpoint(*c, false));
    const auto &calls = target.log->calls;
    // Must stay ahead of the subtraction below, which would step before the start of a shorter
    // list.
    ASSERT_GE(calls.size(), 6u);
    // Just the last six calls are pinned, so the setters may run in any number and order before
    // them. The directory call is expected although the source never reported a directory.
    const std::vector<std::string> tail(calls.end() - 6, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"bufferActivated", "mouseModeChanged",
                                              "cursorStyleChanged", "setTerminalTitle:title",
                                              "hostCurrentDirectoryUpdated", "colorChanged"}));
    // The colour setters ran, the cursor colour among them.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setCursorColor"), calls.end());
    EXPECT_EQ(target.terminal->mouseMode(), MouseMode::vt200);
    EXPECT_EQ(target.terminal->options().cursorStyle, CursorStyle::steadyBar);
    // The two-digit channel ff of #00ff00 becomes 0xffff in the 16-bit colour.
    EXPECT_EQ(checkpointRgb(*target.terminal->cursorColor()), checkpointRgb(Color(0, 0xffff, 0)));
    EXPECT_TRUE(target.terminal->renderMailbox()->fullInvalidate);
}

TEST(TerminalCheckpointRestore, MissingAndOutOfRangeEntriesFallBack) {
    CheckpointLiveTerminal source;
    auto c = *source.terminal->makeCheckpoint();
    // Missing entries fall into two groups, told apart by the checks at the end. The cursor style,
    // narrowFlags, convertEol and the last column go to fixed values, while the default cursor
    // style and bracketed paste keep what the target had.
    c.strings.erase("cursorStyle");
    c.strings.erase("defaultCursorStyle");
    c.modes.erase("narrowFlags");
    c.modes.erase("convertEol");
    c.modes.erase("bracketedPasteMode");
    // Numbers out of range are brought into it: -5 ends as 0 and 300 as 255. An unknown mouse mode
    // name leaves the target's mode alone, and an unknown parser state becomes ground.
    c.integers["gLevel"] = -5;
    c.integers["savedCharProtection"] = 300;
    c.integers.erase("lastBufferCol");
    c.strings["mouseMode"] = "Sometimes";
    c.parserState = 99;

    CheckpointLiveTerminal target;
    auto &t = *target.terminal;
    // The target starts with settings unlike the fallbacks, so that a kept value and a reset one
    // can't be confused.
    t.feed("\x1b[?2004h\x1b[?1003h");
    t.options().cursorStyle = CursorStyle::steadyBar;
    t.options().convertEol = true;
    t.options().regionalIndicatorWidth = RegionalIndicatorWidth::narrow;
    t.setDefaultCursorStyle(CursorStyle::steadyUnderline);
    ASSERT_TRUE(t.restoreCheckpoint(c, false));
    EXPECT_EQ(t.options().cursorStyle, CursorStyle::blinkBlock);
    EXPECT_EQ(t.defaultCursorStyle(), CursorStyle::steadyUnderline);
    EXPECT_FALSE(t.options().convertEol);
    EXPECT_EQ(t.options().regionalIndicatorWidth, RegionalIndicatorWidth::wide);
    EXPECT_TRUE(t.modes().bracketedPasteMode);
    EXPECT_EQ(t.mouseMode(), MouseMode::anyEvent);
    EXPECT_EQ(t.pen().gLevel, 0);
    EXPECT_EQ(t.pen().savedCharProtection, 255);
    EXPECT_EQ(t.lastBufferCol(), 0);
    EXPECT_EQ(t.parser().currentState, ParserState::ground);
}

TEST(TerminalCheckpointRestore, CarriedColumnPassesThroughATerminalUnchanged) {
    CheckpointLiveTerminal source;
    auto c = *source.terminal->makeCheckpoint();
    // Unlike the pen's numbers above, this column isn't limited to a range: a negative value and
    // 2^40, which needs more than 32 bits, must come back as they went in.
    for (const std::int64_t column : {std::int64_t(17), std::int64_t(-3), std::int64_t(1) << 40}) {
        c.integers["lastBufferCol"] = column;
        CheckpointLiveTerminal target;
        ASSERT_TRUE(target.terminal->restoreCheckpoint(c, false));
        EXPECT_EQ(target.terminal->lastBufferCol(), column);
        EXPECT_EQ(target.terminal->makeCheckpoint()->integers.at("lastBufferCol"), column);
    }
}

TEST(TerminalCheckpointRestore, CheckpointThatDoesNotFitChangesNothing) {
    CheckpointLiveTerminal source;
    source.terminal->feed("hello");
    const auto good = *source.terminal->makeCheckpoint();
    CheckpointLiveTerminal target;
    target.terminal->feed("keep me");
    const auto before = *target.terminal->makeCheckpoint();
    // Each entry damages one part: a missing list element, a colour without all its components, a
    // cell attribute number or a cursor row that is too large. The last sits in the alternate
    // buffer, so a restore that wrote the normal buffer before checking the rest would be caught.
    const std::vector<std::function<void(TerminalCheckpoint &)>> breaks = {
        [](TerminalCheckpoint &c) { c.charsets.pop_back(); },
        [](TerminalCheckpoint &c) { c.keyboardStacks.clear(); },
        [](TerminalCheckpoint &c) { c.colors.resize(1); },
        [](TerminalCheckpoint &c) { c.colors[5].pop_back(); },
        [](TerminalCheckpoint &c) { c.normal.lines[0].cells[0].attribute = 40; },
        [](TerminalCheckpoint &c) { c.alternate.y = 500; },
    };
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        SCOPED_TRACE(i);
        // A new copy each time keeps one damage from hiding behind another.
        auto bad = good;
        breaks[i](bad);
        EXPECT_FALSE(target.terminal->restoreCheckpoint(bad, false));
        // The target holds "keep me" and the checkpoint "hello", so even a partly applied restore
        // would differ here.
        EXPECT_EQ(*target.terminal->makeCheckpoint(), before);
    }
}

TEST(TerminalCheckpointRestore, AlternateScreenRestoresOverTheNormalScrollback) {
    CheckpointLiveTerminal source(20, 4);
    for (int i = 0; i < 10; ++i)
        source.terminal->feed("row " + std::to_string(i) + "\r\n");
    source.terminal->feed("\x1b[?1049h\x1b[Hfull screen");
    const auto c = *source.terminal->makeCheckpoint();
    CheckpointLiveTerminal target(80, 24);
    ASSERT_TRUE(target.terminal->restoreCheckpoint(c, false));
    auto &t = *target.terminal;
    EXPECT_TRUE(t.isCurrentBufferAlternate());
    EXPECT_EQ(t.activeBuffer().lines()[0].translateToString(true), "full screen");
    EXPECT_EQ(t.normalBuffer().lines()[0].translateToString(true), "row 0");
    // Ten rows and the empty line after them make eleven lines. A 4-row screen leaves seven above
    // it, and the larger target must keep that division.
    EXPECT_EQ(t.normalBuffer().yBase(), source.terminal->normalBuffer().yBase());
    t.feed("\x1b[?1049l");
    EXPECT_FALSE(t.isCurrentBufferAlternate());
}

// The theme a restore keeps with `preservingTheme`, for each palette strategy.
TEST(TerminalCheckpointRestore, PreservingThemeKeepsTheTargetsColours) {
    const Color themeFg(0x1111, 0x2222, 0x3333), themeBg(0xeeee, 0xdddd, 0xcccc);
    std::vector<Color> themeTable = Color::terminalAppColors();
    themeTable[1] = Color(0xaaaa, 0, 0);
    // What rgb:12/34/56 turns into: each two-digit channel is repeated, so 12 becomes 0x1212.
    const Color programSlot(0x1212, 0x3434, 0x5656);

    struct Row {
        Ansi256PaletteStrategy strategy;
        bool preserving;
        bool keepsTheme;      // foreground, background, installed table and defaults
        bool keepsSlotChange; // the slot the program set in the checkpointed terminal
    };
    // The strategies differ just when the theme is preserved: xterm still applies the program's
    // slot 3, whereas base16Lab shows the theme's default there. Without preserving, the
    // checkpoint's colours win under both.
    const Row rows[] = {
        {Ansi256PaletteStrategy::xterm, true, true, true},
        {Ansi256PaletteStrategy::base16Lab, true, true, false},
        {Ansi256PaletteStrategy::xterm, false, false, true},
        {Ansi256PaletteStrategy::base16Lab, false, false, true},
    };
    for (const Row &row : rows) {
        // The last digit of the trace tells whether the theme is preserved, the digits before it
        // the strategy.
        SCOPED_TRACE(int(row.strategy) * 10 + int(row.preserving));
        CheckpointLiveTerminal source(30, 6, row.strategy);
        source.terminal->feed("\x1b]4;3;rgb:12/34/56\x07");
        const auto c = *source.terminal->makeCheckpoint();

        CheckpointLiveTerminal target(30, 6, row.strategy);
        auto &t = *target.terminal;
        t.installPalette(themeTable);
        t.setForegroundColor(themeFg);
        t.setBackgroundColor(themeBg);
        // A copy, taken after the theme is installed and before the restore, so the expected
        // values can't change along with the palette.
        const auto themeDefaults = t.palette().defaultAnsiColors;
        ASSERT_TRUE(t.restoreCheckpoint(c, row.preserving));

        EXPECT_EQ(checkpointRgb(t.foregroundColor()),
                  checkpointRgb(row.keepsTheme ? themeFg : Color::defaultForeground()));
        EXPECT_EQ(checkpointRgb(t.backgroundColor()),
                  checkpointRgb(row.keepsTheme ? themeBg : Color::defaultBackground()));
        EXPECT_EQ(checkpointRgb(t.palette().installedColors[1]),
                  checkpointRgb(row.keepsTheme ? themeTable[1] : Color::terminalAppColors()[1]));
        EXPECT_EQ(checkpointRgb(t.palette().ansiColors[3]),
                  checkpointRgb(row.keepsSlotChange ? programSlot : themeDefaults[3]));
        if (row.keepsTheme) {
            // No program touched slot 1, so it must show the theme's colour under either strategy.
            EXPECT_EQ(checkpointRgb(t.palette().ansiColors[1]), checkpointRgb(themeDefaults[1]));
        }
    }
}

} // namespace
} // namespace pictavo::term
