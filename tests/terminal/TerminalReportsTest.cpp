// Window operations as typed commands to the host, setting requests (DECRQSS) and the requests
// the terminal only notes (locator, attribute stack), with their exact reply bytes.
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/core/WindowManipulationCommand.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pictavo::term {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// WindowManipulationCommand; inside the unnamed namespace below it would not be found. With it, a
// failed comparison of commands shows the kind as a number and the two values instead of raw
// bytes.
void PrintTo(const WindowManipulationCommand &c, std::ostream *os) {
    *os << "{kind " << int(c.kind) << ", " << c.first << ", " << c.second << "}";
}
} // namespace pictavo::term

using namespace pictavo::term;

namespace {

using Command = WindowManipulationCommand;
using Kind = Command::Kind;

// Stands in for the host: it records what the terminal hands over and answers from the fields a
// test has set beforehand.
struct ReportsHost : TerminalDelegate {
    std::string replies;
    std::vector<Command> commands;
    // What the host answers to a report command; none leaves it to the terminal.
    std::optional<std::string> answer;
    // Width first, then height: {8, 17} appears in the cell size reply as "6;17;8", where the
    // height leads.
    std::optional<std::pair<std::int64_t, std::int64_t>> cellSize;
    std::vector<std::string> titles;

    void send(Terminal &, std::span<const std::uint8_t> data) override {
        // Appending makes the comparison independent of how many pieces a reply is sent in.
        replies.append(data.begin(), data.end());
    }
    std::optional<std::vector<std::uint8_t>> windowCommand(Terminal &,
                                                           const Command &command) override {
        // Recorded before the answer is looked at, so a command is seen by the test even when the
        // terminal has to answer it itself.
        commands.push_back(command);
        if (!answer)
            return std::nullopt;
        // An empty string still gives an engaged optional holding no bytes, which is a different
        // result from nullopt; the case "an empty answer leaves the fallback" depends on this
        // difference.
        return std::vector<std::uint8_t>(answer->begin(), answer->end());
    }
    std::optional<std::pair<std::int64_t, std::int64_t>> cellSizeInPixels(Terminal &) override {
        return cellSize;
    }
    void setTerminalTitle(Terminal &, const std::string &title) override {
        titles.push_back(title);
    }
};

// A terminal with its host, 80 by 24 unless asked otherwise. The member order matters: the host is
// built before the terminal that receives it and destroyed after it, and the rig's own shared_ptr
// keeps it alive for the whole test.
struct ReportsRig {
    std::shared_ptr<ReportsHost> host = std::make_shared<ReportsHost>();
    std::unique_ptr<Terminal> t;
    explicit ReportsRig(std::int64_t cols = 80, std::int64_t rows = 24) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        t = std::make_unique<Terminal>(host, o);
    }
};

// One row of the table: bytes fed in, commands expected at the host in order, and the exact bytes
// expected back. The last two members have defaults, so rows that need no host setup leave them
// out.
struct WindowCase {
    const char *name;
    const char *input;
    std::vector<Command> commands;
    std::string reply;
    // What the host answers to a report; none leaves it to the terminal.
    const char *answer = nullptr;
    std::optional<std::pair<std::int64_t, std::int64_t>> cellSize = std::nullopt;
};

TEST(TerminalWindowOperations, CommandsReachTheHostTyped) {
    const auto plain = Command::plain;
    // The fallback replies follow from the 80 by 24 screen and a cell 10 wide and 16 high: 24 * 16
    // = 384 and 80 * 10 = 800. With the host's cell of 8 by 17 they become 24 * 17 = 408 and 80 *
    // 8 = 640. In the last row ESC space G switches replies to 8-bit introducers; its expected
    // literal is split after \x9b because a hex escape would otherwise take in the following 8 as
    // another digit.
    const WindowCase cases[] = {
        {"de-iconify", "\x1b[1t", {plain(Kind::deiconifyWindow)}, ""},
        {"iconify", "\x1b[2t", {plain(Kind::iconifyWindow)}, ""},
        {"move", "\x1b[3;10;20t", {Command::moveWindowTo(10, 20)}, ""},
        {"4 resizes in pixels, height first",
         "\x1b[4;300;400t",
         {Command::resizeWindowTo(400, 300)},
         ""},
        {"move needs exactly two values", "\x1b[3;10t\x1b[3;1;2;3t", {}, ""},
        {"raise", "\x1b[5t", {plain(Kind::bringToFront)}, ""},
        {"lower", "\x1b[6t", {plain(Kind::sendToBack)}, ""},
        {"refresh", "\x1b[7t", {plain(Kind::refreshWindow)}, ""},
        {"resize in characters, rows first",
         "\x1b[8;24;80t",
         {Command::resizeTerminal(80, 24)},
         ""},
        {"maximize family",
         "\x1b[9;0t\x1b[9;1t\x1b[9;2t\x1b[9;3t",
         {plain(Kind::restoreMaximizedWindow), plain(Kind::maximizeWindow),
          plain(Kind::maximizeWindowVertically), plain(Kind::maximizeWindowHorizontally)},
         ""},
        {"full-screen family",
         "\x1b[10;0t\x1b[10;1t\x1b[10;2t",
         {plain(Kind::undoFullScreen), plain(Kind::switchToFullScreen),
          plain(Kind::toggleFullScreen)},
         ""},
        {"unknown values and missing sub-operations are not sent",
         "\x1b[9t\x1b[9;4t\x1b[10t\x1b[10;3t\x1b[1;5t\x1b[11t\x1b[13t",
         {},
         ""},
        {"text area in pixels, fallback",
         "\x1b[14t",
         {plain(Kind::reportTextAreaPixelDimension)},
         "\x1b[4;384;800t"},
        {"window in pixels, fallback with the host's cell size",
         "\x1b[14;2t",
         {plain(Kind::reportTerminalWindowPixelDimension)},
         "\x1b[4;408;640t",
         nullptr,
         std::pair<std::int64_t, std::int64_t>{8, 17}},
        {"screen in pixels, fallback",
         "\x1b[15t",
         {plain(Kind::reportSizeOfScreenInPixels)},
         "\x1b[5;384;800t"},
        {"cell size, fallback", "\x1b[16t", {plain(Kind::reportCellSizeInPixels)}, "\x1b[6;16;10t"},
        {"cell size from the host",
         "\x1b[16t",
         {plain(Kind::reportCellSizeInPixels)},
         "\x1b[6;17;8t",
         nullptr,
         std::pair<std::int64_t, std::int64_t>{8, 17}},
        {"text area in characters, fallback",
         "\x1b[18t",
         {plain(Kind::reportTextAreaCharacters)},
         "\x1b[8;24;80t"},
        {"screen in characters, fallback",
         "\x1b[19t",
         {plain(Kind::reportScreenSizeCharacters)},
         "\x1b[9;24;80t"},
        {"the host's answer replaces the fallback",
         "\x1b[18t",
         {plain(Kind::reportTextAreaCharacters)},
         "\x1b[8;50;132t",
         "\x1b[8;50;132t"},
        {"an empty answer leaves the fallback",
         "\x1b[19t",
         {plain(Kind::reportScreenSizeCharacters)},
         "\x1b[9;24;80t",
         ""},
        {"commands that are not reports send no answer",
         "\x1b[7t",
         {plain(Kind::refreshWindow)},
         "",
         "ignored"},
        {"8-bit introducer",
         "\x1b G\x1b[18t",
         {plain(Kind::reportTextAreaCharacters)},
         "\x9b"
         "8;24;80t"},
    };
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        ReportsRig rig;
        // The check keeps a null pointer out of std::string, which must not be built from one. An
        // empty literal is not null, so it passes and sets an empty answer.
        if (c.answer)
            rig.host->answer = c.answer;
        rig.host->cellSize = c.cellSize;
        rig.t->feed(c.input);
        // Vector equality also checks order and count, so a sequence that should be ignored fails
        // the case if it reaches the host.
        EXPECT_EQ(rig.host->commands, c.commands);
        EXPECT_EQ(rig.host->replies, c.reply);
    }
}

// Checks the classification on the command alone, without a terminal: two reports, a plain command
// and one that carries values.
TEST(TerminalWindowOperations, ReportKindsAreTheOnlyOnesWithAReply) {
    EXPECT_TRUE(Command::plain(Kind::reportTerminalState).isReport());
    EXPECT_TRUE(Command::plain(Kind::reportWindowTitle).isReport());
    EXPECT_FALSE(Command::plain(Kind::toggleFullScreen).isReport());
    EXPECT_FALSE(Command::resizeTerminal(80, 24).isReport());
}

TEST(TerminalWindowOperations, NothingWithoutAHost) {
    auto host = std::make_shared<ReportsHost>();
    TerminalOptions o;
    Terminal t(host, o);
    // Drops the test's reference to the host before anything is fed; the expectations below rely
    // on the terminal not keeping it alive.
    host.reset();
    // A starting title that differs from the one set later makes a stray push visible: if the
    // first 22 saved "kept", the following 23 would bring it back over "changed".
    t.reports().terminalTitle = "kept";
    t.feed("\x1b[22t\x1b]2;changed\x07\x1b[23t\x1b[22;0;0t");
    EXPECT_TRUE(t.reports().titleStack.empty());
    EXPECT_TRUE(t.reports().terminalTitleStack.empty());
    EXPECT_EQ(t.reports().terminalTitle, "changed");
}

TEST(TerminalWindowOperations, TitleStacksKeepTheNewestEntries) {
    ReportsRig rig;
    const std::size_t depth = Terminal::maxTitleStackDepth;
    // Sets and pushes t0 up to t(depth + 1), two more than fit. With a depth of 10, for example,
    // t0 to t11 are pushed and t2 to t11 remain.
    for (std::size_t i = 0; i < depth + 2; ++i)
        rig.t->feed("\x1b]2;t" + std::to_string(i) + "\x07\x1b[22;2t");
    EXPECT_EQ(rig.t->reports().titleStack.size(), depth);
    // Forgets the titles reported so far, so that the list below holds what the pops restore.
    rig.host->titles.clear();
    // One pop more than there are entries, to reach the empty stack.
    for (std::size_t i = 0; i < depth + 1; ++i)
        rig.t->feed("\x1b[23;2t");
    // This has to be an ASSERT: it ends the test before front() and back() are called on a list
    // that could be empty.
    ASSERT_EQ(rig.host->titles.size(), depth) << "a pop of the empty stack changes nothing";
    EXPECT_EQ(rig.host->titles.front(), "t" + std::to_string(depth + 1));
    EXPECT_EQ(rig.host->titles.back(), "t2") << "the two oldest pushes were dropped";

    // The pair of stacks of 22;0;0 is separate from the pair of 22 and 23.
    rig.t->feed("\x1b]2;a\x07\x1b[22;0;0t\x1b]2;b\x07\x1b[22t\x1b]2;c\x07\x1b[23;0;0t");
    // "b" was pushed after "a", so a single shared stack would have given "b" here.
    EXPECT_EQ(rig.t->reports().terminalTitle, "a");
    rig.t->feed("\x1b[23t");
    EXPECT_EQ(rig.t->reports().terminalTitle, "b");
}

struct RequestCase {
    const char *name;
    std::string input;
    std::string reply;
};

// A recognised setting is answered with 1$r, its value and its name; a refused one with a bare 0$r
// that does not repeat the request. Rows and columns in the replies count from 1, so the untouched
// 24-row screen gives "1;24r".
TEST(TerminalSettingRequests, AnswersEachSettingExactly) {
    // One character over the limit and made up of the valid name "m", so matching only the start
    // of the request would wrongly succeed.
    const std::string longRequest(Terminal::DECRQSS::maxRequestLength + 1, 'm');
    const RequestCase cases[] = {
        {"SGR default", "\x1bP$qm\x1b\\", "\x1bP1$r0m\x1b\\"},
        {"SGR styles and colours", "\x1b[1;4;5;7;8;31;104m\x1bP$qm\x1b\\",
         "\x1bP1$r0;1;4;5;7;8;31;104m\x1b\\"},
        {"SGR leaves out dim, italic and crossed out", "\x1b[2;3;9m\x1bP$qm\x1b\\",
         "\x1bP1$r0m\x1b\\"},
        {"SGR indexed and direct colours", "\x1b[38;5;100;48;2;1;2;3m\x1bP$qm\x1b\\",
         "\x1bP1$r0;38;5;100;48;2;1;2;3m\x1b\\"},
        {"DECSTBM whole screen", "\x1bP$qr\x1b\\", "\x1bP1$r1;24r\x1b\\"},
        {"DECSTBM region", "\x1b[5;10r\x1bP$qr\x1b\\", "\x1bP1$r5;10r\x1b\\"},
        {"DECSLRM whole width", "\x1bP$qs\x1b\\", "\x1bP1$r1;80s\x1b\\"},
        {"DECSLRM margins", "\x1b[?69h\x1b[3;40s\x1bP$qs\x1b\\", "\x1bP1$r3;40s\x1b\\"},
        {"DECSCUSR default", "\x1bP$q q\x1b\\", "\x1bP1$r1 q\x1b\\"},
        {"DECSCUSR steady bar", "\x1b[6 q\x1bP$q q\x1b\\", "\x1bP1$r6 q\x1b\\"},
        {"DECSCA off", "\x1bP$q\"q\x1b\\", "\x1bP1$r0\"q\x1b\\"},
        {"DECSCA on", "\x1b[1\"q\x1bP$q\"q\x1b\\", "\x1bP1$r1\"q\x1b\\"},
        {"DECSCA ignores ISO protection", "\x1bV\x1bP$q\"q\x1b\\", "\x1bP1$r0\"q\x1b\\"},
        {"DECSCL", "\x1bP$q\"p\x1b\\", "\x1bP1$r64;1\"p\x1b\\"},
        {"unknown setting", "\x1bP$qx\x1b\\", "\x1bP0$r\x1b\\"},
        {"a known name with more around it", "\x1bP$q1m\x1b\\", "\x1bP0$r\x1b\\"},
        {"empty request", "\x1bP$q\x1b\\", "\x1bP0$r\x1b\\"},
        {"not ASCII", "\x1bP$q\xe9m\x1b\\", "\x1bP0$r\x1b\\"},
        {"longer than any name", "\x1bP$q" + longRequest + "\x1b\\", "\x1bP0$r\x1b\\"},
        {"parameters before the intermediate are ignored", "\x1bP1$qr\x1b\\",
         "\x1bP1$r1;24r\x1b\\"},
        {"other intermediates are swallowed", "\x1bP+qm\x1b\\\x1bP$pm\x1b\\", ""},
        {"8-bit introducers", "\x1b G\x1bP$qm\x1b\\",
         "\x90"
         "1$r0m\x9c"},
        {"8-bit negative reply", "\x1b G\x1bP$qz\x1b\\",
         "\x90"
         "0$r\x9c"},
    };
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        ReportsRig rig;
        rig.t->feed(c.input);
        EXPECT_EQ(rig.host->replies, c.reply);
        // Holds for refused and swallowed requests as well as for answered ones.
        EXPECT_EQ(rig.t->notBuiltCount(), 0);
    }
}

TEST(TerminalSettingRequests, RequestSplitAcrossFeedsAndUnknownLogged) {
    ReportsRig rig;
    // The cuts fall inside the introducer, between the two characters of the name " q", and
    // between the ESC and the backslash of the terminator, so the parser has to carry its state
    // over each of them.
    for (const char *piece : {"\x1bP$", "q", " ", "q\x1b", "\\"})
        rig.t->feed(piece);
    EXPECT_EQ(rig.host->replies, "\x1bP1$r1 q\x1b\\");

    rig.t->modes().silentLog = false;
    // Capturing starts after the first request, so the expected text covers the next two alone.
    testing::internal::CaptureStdout();
    rig.t->feed("\x1bP$qx\x1b\\\x1bP$q\xe9\x1b\\");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Info: Unknown DCS + x\n")
        << "a request that is not ASCII is answered without being written out";
}

// The log text is what is expected with logging on; with silentLog set the same input must print
// nothing.
struct NotedCase {
    const char *name;
    const char *input;
    std::string log;
};

// The locator (DECELR, DECSLE, DECRQLM) and the attribute stack (XTPUSHSGR, XTPOPSGR) are not
// offered: each request is noted in the log and changes nothing, and nothing is sent back.
TEST(TerminalUnofferedRequests, AreNotedAndChangeNothing) {
    // The texts are compared byte for byte. A sequence without parameters is logged as [0], and
    // the 39 in the collect list is the character code of the apostrophe.
    const NotedCase cases[] = {
        {"DECELR", "\x1b[1;1'z", "TODO: Enable Locator Reporting (DECELR)\n"},
        {"DECSLE", "\x1b[1'{", "Info: CSI # { not implemented - XTPUSHSGR with [1]\n"},
        {"DECRQLM", "\x1b[1'|",
         "Info: Ansiwork: Unknown CSI Code (collect=[39] code=| pars=[1])\n"},
        {"XTPUSHSGR", "\x1b[#{", "Info: CSI # { not implemented - XTPUSHSGR with [0]\n"},
        {"XTPUSHSGR with a selection", "\x1b[1;31#{",
         "Info: CSI # { not implemented - XTPUSHSGR with [1, 31]\n"},
        {"XTPOPSGR", "\x1b[#}", "Info: CSI # } not implemented- XTPOPSGR with [0]\n"},
    };
    for (const NotedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Running both settings shows that silentLog affects the output alone, while pen, cursor
        // and replies stay the same.
        for (bool silent : {true, false}) {
            ReportsRig rig(10, 4);
            // Moves the cursor off the origin and makes the pen bold red, so that a reset of
            // either would show.
            rig.t->feed("ab\x1b[1;31m");
            // A copy, so the later comparison is with the pen as it was before the request.
            const Attribute attribute = rig.t->pen().curAttr;
            rig.t->modes().silentLog = silent;
            testing::internal::CaptureStdout();
            rig.t->feed(c.input);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), silent ? "" : c.log);
            EXPECT_EQ(rig.t->pen().curAttr, attribute);
            // Column first, counted from 0: after "ab" the cursor is at column 2 of row 0.
            EXPECT_EQ(rig.t->getCursorLocation(), (std::pair<std::int64_t, std::int64_t>{2, 0}));
            EXPECT_EQ(rig.host->replies, "");
            EXPECT_EQ(rig.t->notBuiltCount(), 0);
        }
    }
    // Popping after a push restores nothing: the attribute set in between stays.
    ReportsRig rig(10, 4);
    // Bold is set and pushed, then 22 clears it and 32 selects colour 2. A working pop would bring
    // back bold on the default colours; the expected pen is still colour 2 without bold.
    rig.t->feed("\x1b[1m\x1b[#{\x1b[22;32m\x1b[#}");
    EXPECT_EQ(rig.t->pen().curAttr,
              Attribute(Attribute::Color::ansi256(2), Attribute::Color::defaultColor()));
}

} // namespace
