/*
 * Checks which handler calls an escape sequence parser makes for given bytes, with no terminal
 * behind it. A recorder installs handlers that turn each call into a short string, and the DCS
 * handler it hands out writes to the same list, so the order between different kinds of calls is
 * checked as well. One table of cases is used twice: with fixed slices and exact events, and then
 * joined and cut at each offset, with the events merged. The other tests cover an aborting error
 * handler, the buffer limits, number parsing and entries of the transition table.
 */
#include "terminal/parser/EscapeSequenceParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace pictavo::term;

namespace {

std::string bytesText(ByteSpan b) {
    return std::string(b.begin(), b.end());
}

// Joins the parameters with commas, so {1, 2} gives "1,2" and no parameters give an empty text.
std::string list(std::span<const std::int64_t> pars) {
    std::string out;
    for (std::size_t i = 0; i < pars.size(); ++i)
        out += (i ? "," : "") + std::to_string(pars[i]);
    return out;
}

// Writes into the recorder's event list by reference, so a handler must not outlive the recorder
// whose parser it was made for.
class RecordingDcs : public DcsHandler {
public:
    explicit RecordingDcs(std::vector<std::string> &log) : log_(log) {}
    // The order in the text is intermediates, final byte, parameters: ESC P1;2$q is logged as
    // "hook:$q[1,2]".
    void hook(ByteSpan collect, std::span<const std::int64_t> pars, std::uint8_t flag) override {
        log_.push_back("hook:" + bytesText(collect) + std::string(1, char(flag)) + "[" +
                       list(pars) + "]");
    }
    void put(ByteSpan data) override { log_.push_back("put:" + bytesText(data)); }
    void unhook() override { log_.push_back("unhook"); }

private:
    std::vector<std::string> &log_;
};

// A parser without a terminal whose every output is written to an event list.
struct ParserRecorder {
    EscapeSequenceParser parser;
    std::vector<std::string> events;

    // The handlers capture `this`, so a recorder has to stay where it was built: those of a copy
    // would still write to the first one's list. No handler is registered for a particular
    // sequence, which is why the fallbacks see them.
    ParserRecorder() {
        parser.printHandler = [this](ByteSpan run) { events.push_back("print:" + bytesText(run)); };
        parser.executeHandler = [this](std::uint8_t c) {
            events.push_back("exec:" + std::to_string(c));
        };
        parser.csiHandlerFallback = [this](std::span<const std::int64_t> pars, ByteSpan collect,
                                           std::uint8_t f) {
            std::string e =
                "csi:" + bytesText(collect) + std::string(1, char(f)) + "[" + list(pars) + "]";
            // The separators are added only when the parser hands them over. 38:2::255:0:0 has
            // five colons and six parameters, the empty one read as 0, and is logged with
            // "sep=:::::".
            if (!parser._parsTxt.empty())
                e += "sep=" + bytesText(parser._parsTxt);
            events.push_back(e);
        };
        parser.escHandlerFallback = [this](ByteSpan collect, std::uint8_t f) {
            events.push_back("esc:" + bytesText(collect) + std::string(1, char(f)));
        };
        parser.oscHandlerFallback = [this](std::int64_t code, ByteSpan data) {
            events.push_back("osc:" + std::to_string(code) + ":" + bytesText(data));
        };
        parser.apcHandlerFallback = [this](std::uint8_t cmd, ByteSpan data) {
            events.push_back("apc:" + std::string(1, char(cmd)) + ":" + bytesText(data));
        };
        parser.errorHandler = [this](ParsingState &s) {
            events.push_back("error:" + std::to_string(s.code));
        };
        parser.dcsHandlerFactory = [this](ByteSpan,
                                          std::uint8_t final) -> std::unique_ptr<DcsHandler> {
            // Only the final byte q gets a handler. Others take the null path, where the DCS data
            // has to vanish without an event.
            if (final != 'q')
                return nullptr;
            return std::make_unique<RecordingDcs>(events);
        };
    }

    // One call is one slice, and the parser keeps its state between calls.
    void feed(std::string_view s) { parser.parse(s); }

    std::size_t errorCount() const {
        return std::size_t(std::count_if(events.begin(), events.end(), [](const std::string &e) {
            return e.rfind("error:", 0) == 0;
        }));
    }

    // Print runs and DCS puts may be cut differently when the input is sliced differently, and
    // a run open at the end of a slice is handed out before an error that follows it.
    std::vector<std::string> merged(bool withErrors = true) const {
        std::vector<std::string> out;
        for (const std::string &e : events) {
            if (!withErrors && e.rfind("error:", 0) == 0)
                continue;
            const bool mergeable = e.rfind("print:", 0) == 0 || e.rfind("put:", 0) == 0;
            std::string text = e;
            if (!withErrors) // the printer drops an EM inside a run, so compare without it
                std::erase(text, '\x19');
            // Four characters are enough to tell "prin" from "put:", and only neighbours of the
            // same kind are joined. With errors left out, two runs that had an error between them
            // become neighbours too.
            if (mergeable && !out.empty() && out.back().substr(0, 4) == text.substr(0, 4)) {
                // The first colon is the one after the label, so colons in the data survive:
                // "put:ab" and "put:cd" give "put:abcd".
                out.back() += text.substr(text.find(':') + 1);
                continue;
            }
            out.push_back(text);
        }
        return out;
    }
};

// Each slice goes in with its own parse call. The expected events are the raw ones, so where a
// print run or a DCS put is cut counts here.
struct ParserCase {
    const char *name;
    std::vector<std::string> slices;
    std::vector<std::string> expected;
};

// Kept as a string of its own because a hex escape takes in all hex digits that follow: "\x1bc"
// would not be ESC and c. The split literals in the table have the same reason.
const std::string ESC = "\x1b";

// Control bytes inside a CSI differ in effect. A line feed is executed and the digits go on, so 1,
// LF, 2 make 12. CAN is executed too and the sequence continues, 2 and 5 making 25, while SUB ends
// it and "5H" is printed. In an OSC both CAN and SUB drop the string without an event. An EM
// within text reports its error at once, ahead of the run it stands in, since that run is still
// open.
std::vector<ParserCase> cases() {
    return {
        {"CSI H hands [0]", {ESC + "[H"}, {"csi:H[0]"}},
        {"CSI ;5H hands [0,5]", {ESC + "[;5H"}, {"csi:H[0,5]"}},
        {"CSI 1;2H", {ESC + "[1;2H"}, {"csi:H[1,2]"}},
        {"colon SGR keeps separators for m",
         {ESC + "[38:2::255:0:0m"},
         {"csi:m[38,2,0,255,0,0]sep=:::::"}},
        {"separators hidden from other finals", {ESC + "[1:2H"}, {"csi:H[1,2]"}},
        {"twenty digits overflow to 0 then 99",
         {ESC + "[" + std::string(20, '9') + "m"},
         {"csi:m[99]"}},
        {"OSC ended by BEL", {ESC + "]0;title\x07"}, {"osc:0:title"}},
        {"OSC ended by ST dispatches ESC \\",
         {ESC + "]0;title" + ESC + "\\"},
         {"osc:0:title", "esc:\\"}},
        {"OSC split over calls", {ESC + "]2;a", "bc\x07"}, {"osc:2:abc"}},
        {"CAN abandons OSC", {ESC + "]0;x\x18y"}, {"print:y"}},
        {"SUB abandons OSC, BEL executes", {ESC + "]0;x\x1ay\x07"}, {"print:y", "exec:7"}},
        {"8-bit CSI in ground is text",
         {"a\x9b"
          "b"},
         {"print:a\x9b"
          "b"}},
        {"8-bit CSI after ESC opens a CSI",
         {ESC + "\x9b"
                "5A"},
         {"csi:A[5]"}},
        {"DCS split, one put per call",
         {ESC + "Pq#1", "abc", "de" + ESC + "\\"},
         {"hook:q[0]", "put:#1", "put:abc", "put:de", "unhook", "esc:\\"}},
        {"DCS terminator first byte of a call",
         {ESC + "Pqab", ESC + "\\"},
         {"hook:q[0]", "put:ab", "unhook", "esc:\\"}},
        {"DEL splits DCS data",
         {ESC +
          "Pqab\x7f"
          "cd" +
          ESC + "\\"},
         {"hook:q[0]", "put:ab", "put:cd", "unhook", "esc:\\"}},
        {"DCS without a handler calls nothing", {ESC + "P1zdata" + ESC + "\\"}, {"esc:\\"}},
        {"EM between letters: one error, one run",
         {"a\x19"
          "b"},
         {"error:25", "print:a\x19"
                      "b"}},
        {"empty slice", {""}, {}},
        {"private marker after parameter is swallowed", {ESC + "[1?hX"}, {"print:X"}},
        {"colon right after CSI is an error, rest printed",
         {ESC + "[:5mZ"},
         {"error:58", "print:5mZ"}},
        {"intermediates collected with private marker", {ESC + "[?2026$p"}, {"csi:?$p[2026]"}},
        {"C0 inside CSI executes", {ESC + "[1\n2H"}, {"exec:10", "csi:H[12]"}},
        {"CAN inside CSI executes, CSI continues",
         {ESC + "[2\x18"
                "5H"},
         {"exec:24", "csi:H[25]"}},
        {"SUB inside CSI executes and returns to ground",
         {ESC + "[2\x1a"
                "5H"},
         {"exec:26", "print:5H"}},
        {"APC with command", {ESC + "_Gabc" + ESC + "\\"}, {"apc:G:abc", "esc:\\"}},
        {"SOS swallowed", {ESC + "Xhidden" + ESC + "\\ok"}, {"esc:\\", "print:ok"}},
        {"OSC number parsed from prefix", {ESC + "]12abc;x\x07"}, {"osc:12:x"}},
        {"OSC without semicolon", {ESC + "]52\x07"}, {"osc:52:"}},
        {"UTF-8 and C1 bytes are OSC data", {ESC + "]2;\xc3\xa9\x9c\x07"}, {"osc:2:\xc3\xa9\x9c"}},
        {"ESC with intermediate", {ESC + "(0"}, {"esc:(0"}},
        {"DCS with params and intermediate",
         {ESC + "P1;2$qm" + ESC + "\\"},
         {"hook:$q[1,2]", "put:m", "unhook", "esc:\\"}},
    };
}

TEST(EscapeSequenceParser, EdgeCaseTable) {
    for (const ParserCase &c : cases()) {
        // A new parser for each case keeps an unfinished sequence from leaking into the next one.
        ParserRecorder r;
        for (const std::string &s : c.slices)
            r.feed(s);
        EXPECT_EQ(r.events, c.expected) << c.name;
    }
}

// Every case, joined and cut at every offset into two slices, gives the same calls.
TEST(EscapeSequenceParser, SplittingAnywhereGivesTheSameCalls) {
    for (const ParserCase &c : cases()) {
        std::string all;
        for (const std::string &s : c.slices)
            all += s;
        ParserRecorder whole;
        whole.feed(all);
        // Both ends are included, so an empty first slice and an empty second slice are tried as
        // well.
        for (std::size_t cut = 0; cut <= all.size(); ++cut) {
            ParserRecorder r;
            r.feed(all.substr(0, cut));
            r.feed(all.substr(cut));
            // Errors are compared by number only, because a cut can move an error to the other
            // side of a print run.
            EXPECT_EQ(r.merged(false), whole.merged(false)) << c.name << " cut at " << cut;
            EXPECT_EQ(r.errorCount(), whole.errorCount()) << c.name << " cut at " << cut;
        }
    }
}

TEST(EscapeSequenceParser, AbortStopsAndRestoresTheStartState) {
    ParserRecorder r;
    // Replaces the recorder's handler. Its event has no colon, so merged() and errorCount() do not
    // take it for an ordinary error entry.
    r.parser.errorHandler = [&](ParsingState &s) {
        r.events.push_back("error");
        s.abort = true;
    };
    r.feed(ESC + "[5"); // in csiParam now
    r.feed("1\x19"
           "abc"); // the error aborts: state back to csiParam, buffers emptied
    EXPECT_EQ(r.parser.currentState, ParserState::csiParam);
    // The 5 and the 1 went with the buffers, so the parameter is 7 and not 517. The rest of the
    // aborted slice was not parsed either, or its "a" would have ended the CSI and left an event.
    r.feed("7H");
    EXPECT_EQ(r.merged(), (std::vector<std::string>{"error", "csi:H[7]"}));
}

TEST(EscapeSequenceParser, BuffersAreBounded) {
    {
        ParserRecorder r;
        std::string seq = ESC + "[";
        // Sends 41 parameters, 1 to 40 and then 99. The first 32 are kept with the 31 separators
        // between them, and the final byte still dispatches the sequence.
        for (int i = 1; i <= 40; ++i)
            seq += std::to_string(i) + ";";
        r.feed(seq + "99m");
        ASSERT_EQ(r.events.size(), 1u);
        std::string expected = "csi:m[";
        for (int i = 1; i <= 32; ++i)
            expected += (i > 1 ? "," : "") + std::to_string(i);
        EXPECT_EQ(r.events[0], expected + "]sep=" + std::string(31, ';'));
    }
    {
        // More intermediates than kept: the sequence is swallowed, not misread.
        ParserRecorder r;
        // The marker and five intermediates are too many to keep. That X is printed shows that p
        // still ended the sequence.
        r.feed(ESC + "[?$$$$$pX");
        EXPECT_EQ(r.merged(), (std::vector<std::string>{"print:X"}));
    }
    {
        ParserRecorder r;
        const std::string big(EscapeSequenceParser::maxStringLength + 10, 'A');
        // Neither slice reaches the limit alone; only their sum does, so the length has to be
        // counted across calls. The BEL then ends a string already given up, and "ok" is text
        // again.
        r.feed(ESC + "]52;c;" + big.substr(0, 1000));
        r.feed(big.substr(1000) + "\x07" + "ok");
        EXPECT_EQ(r.merged(), (std::vector<std::string>{"print:ok"}));
        EXPECT_LT(r.parser._osc.capacity(), 1u << 20) << "a dropped string releases its memory";
    }
    {
        // The largest OSC 52 an 8 MiB clipboard needs still goes through.
        ParserRecorder r;
        // Base64 turns every three bytes, or a started group of three, into four characters:
        // 8388608 bytes make 2796203 groups and 11184812 characters.
        const std::string payload(4 * ((8u * 1024 * 1024 + 2) / 3), 'Q');
        r.feed(ESC + "]52;c;" + payload + "\x07");
        ASSERT_EQ(r.events.size(), 1u);
        // Comparing sizes keeps megabytes of text out of a failure message.
        EXPECT_EQ(r.events[0].size(), std::string("osc:52:c;").size() + payload.size());
    }
}

TEST(EscapeSequenceParser, ParseIntAndTable) {
    const std::string big = "99999999999999999999";
    // The length of 4 leaves out the literal's closing zero. Reading stops at the first byte that
    // is not a digit.
    EXPECT_EQ(
        EscapeSequenceParser::parseInt(ByteSpan(reinterpret_cast<const std::uint8_t *>("12ab"), 4)),
        12);
    EXPECT_EQ(EscapeSequenceParser::parseInt(ByteSpan()), 0);
    // Eighteen nines fit into 64 bits, nineteen do not. Starting again from 0 at the nineteenth
    // digit gives 9, and the twentieth makes it 99.
    EXPECT_EQ(EscapeSequenceParser::parseInt(
                  ByteSpan(reinterpret_cast<const std::uint8_t *>(big.data()), big.size())),
              99);
    const TransitionTable t = EscapeSequenceParser::buildVt500TransitionTable();
    // One byte holds both halves of a transition, the action in the upper four bits and the next
    // state in the lower four.
    auto entry = [&](ParserState s, std::uint8_t b) {
        const std::uint8_t e = t.entry(s, b);
        return std::make_pair(ParserAction(e >> 4), ParserState(e & 15));
    };
    EXPECT_EQ(entry(ParserState::ground, 0xFF),
              std::make_pair(ParserAction::error, ParserState::ground));
    // The table alone leads to ground. That the ESC also opens a new sequence shows in the cases
    // above, where "esc:\" follows "unhook".
    EXPECT_EQ(entry(ParserState::dcsPassthrough, 0x1B),
              std::make_pair(ParserAction::dcsUnhook, ParserState::ground));
    // 0x9C can be the second byte of a UTF-8 character, so it must not end the string.
    EXPECT_EQ(entry(ParserState::oscString, 0x9C),
              std::make_pair(ParserAction::stringPut, ParserState::oscString));
    EXPECT_EQ(entry(ParserState::escape, 'P'),
              std::make_pair(ParserAction::clear, ParserState::dcsEntry));
    EXPECT_EQ(entry(ParserState::csiIgnore, 'm'),
              std::make_pair(ParserAction::ignore, ParserState::ground));
    for (std::size_t i = 0; i < TransitionTable::size; ++i)
        EXPECT_NE(t.table[i] >> 4, 15) << i;
}

} // namespace
