// Cursor, erase/insert/delete, scrolling, rectangles, SGR, modes and reports, driven through the
// byte stream the way programs drive them.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

using AColor = Attribute::Color;

struct OpsHost : TerminalDelegate {
    bool trusted = false;
    bool titles = false;
    std::string replies;
    void send(Terminal &, std::span<const std::uint8_t> data) override {
        replies.append(data.begin(), data.end());
    }
    bool isProcessTrusted(Terminal &) override { return trusted; }
    bool allowsTitleReports(Terminal &) override { return titles; }
};

struct OpsRig {
    std::shared_ptr<OpsHost> host = std::make_shared<OpsHost>();
    std::unique_ptr<Terminal> t;
    OpsRig(std::int64_t cols, std::int64_t rows) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        o.ansi256PaletteStrategy = Ansi256PaletteStrategy::xterm;
        t = std::make_unique<Terminal>(host, o);
    }
    std::string row(std::int64_t y) {
        std::string out;
        BufferLine *line = t->getLine(y);
        for (std::int64_t x = 0; x < line->count(); ++x) {
            const auto code = (*line)[x].code();
            out += code == 0 ? ' ' : char(code);
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    }
    std::vector<std::string> screen() {
        std::vector<std::string> out;
        for (std::int64_t y = 0; y < t->rows(); ++y)
            out.push_back(row(y));
        return out;
    }
    std::pair<std::int64_t, std::int64_t> cursor() { return t->getCursorLocation(); }
};

struct CursorCase {
    const char *name;
    std::int64_t cols, rows;
    const char *input;
    std::int64_t x, y;
};

TEST(TerminalCursor, MovesClampsAndTabs) {
    const std::string fill80(80, 'x');
    const CursorCase cases[] = {
        {"CUU 0 moves one", 80, 24, "\x1b[10;10H\x1b[0A", 9, 8},
        {"CUU without parameter moves one", 80, 24, "\x1b[10;10H\x1b[A", 9, 8},
        {"CUU stops at the region top", 80, 24, "\x1b[3;20r\x1b[4;1H\x1b[5A", 0, 2},
        {"CUU above the region reaches row 0", 80, 24, "\x1b[3;20r\x1b[2;1H\x1b[5A", 0, 0},
        {"CUF stops at the right margin", 80, 24, "\x1b[?69h\x1b[1;20s\x1b[1;5H\x1b[200C", 19, 0},
        {"CUF right of the margin stops at the last column", 80, 24,
         "\x1b[?69h\x1b[1;20s\x1b[1;30H\x1b[200C", 79, 0},
        {"reverse wrap to the line above", 80, 24, "\x1b[?45h\x1b[6;1H\x1b[D", 79, 4},
        {"reverse wrap stops at the region top", 80, 24, "\x1b[?45h\x1b[6;20r\x1b[6;1H\x1b[D", 0,
         5},
        {"CHA past the margins in origin mode", 80, 24, "\x1b[?69h\x1b[10;39s\x1b[?6h\x1b[100G", 79,
         0},
        {"HPA past the margins in origin mode", 80, 24, "\x1b[?69h\x1b[10;39s\x1b[?6h\x1b[100`", 79,
         0},
        {"CUP 1;1 in origin mode with region and margins", 80, 24,
         "\x1b[5;20r\x1b[?69h\x1b[10;39s\x1b[?6h\x1b[1;1H", 9, 4},
        {"CUP clamps to the region in origin mode", 80, 40, "\x1b[5;20r\x1b[?6h\x1b[30;1H", 0, 19},
        {"HVP does not clamp to the region", 80, 40, "\x1b[5;20r\x1b[?6h\x1b[30;1f", 0, 33},
        {"CHT without stops stops at the margin", 80, 24,
         "\x1b[3g\x1b[?69h\x1b[1;20s\x1b[1;1H\x1b[I", 19, 0},
        {"TBC 3 then CHT goes to the last column", 80, 24, "\x1b[3g\x1b[1;1H\x1b[I", 79, 0},
        {"CBT without stops goes to column 0", 80, 24, "\x1b[3g\x1b[1;30H\x1b[Z", 0, 0},
        {"CBT to the previous default stop", 80, 24, "\x1b[1;20H\x1b[Z", 16, 0},
        {"HTS sets a stop", 80, 24, "\x1b[1;4H\x1bH\x1b[1;1H\x1b[I", 3, 0},
        {"CUD from the pending-wrap column", 80, 24, "PENDING\x1b[B", 79, 1},
        {"CUU keeps the pending-wrap column", 80, 24, "\x1b[2;1HPENDING\x1b[A", 80, 0},
        {"VPA ignores the region", 80, 24, "\x1b[5;10r\x1b[20d", 0, 19},
        {"HPR stops at the last column", 80, 24, "\x1b[1;70H\x1b[50a", 79, 0},
        {"CSI ? s does not save", 80, 24,
         "\x1b[5;5H\x1b[?s\x1b[1;1H\x1b[5;5H\x1b"
         "8",
         0, 0},
        {"DECSC and DECRC", 80, 24,
         "\x1b[5;6H\x1b"
         "7\x1b[1;1H\x1b"
         "8",
         5, 4},
        {"DECSTBM homes the cursor", 80, 24, "\x1b[5;5H\x1b[5;5r", 0, 0},
    };
    for (const auto &c : cases) {
        OpsRig rig(c.cols, c.rows);
        std::string input = c.input;
        if (auto at = input.find("PENDING"); at != std::string::npos)
            input.replace(at, 7, fill80);
        rig.t->feed(input);
        EXPECT_EQ(rig.cursor(), std::make_pair(c.x, c.y)) << c.name;
    }
}

TEST(TerminalCursor, SaveRestoreBringsBackAttributesAndModesButNotWraparound) {
    OpsRig rig(80, 24);
    rig.t->feed("\x1b[1;31m\x1b(0\x1b[?6h\x1b[?69h\x1b"
                "7");
    rig.t->feed("\x1b[0m\x1b(B\x1b[?6l\x1b[?69l\x1b[?7l\x1b"
                "8");
    EXPECT_TRUE(rig.t->pen().curAttr.style().contains(CharacterStyle::bold));
    EXPECT_EQ(rig.t->pen().curAttr.fg(), AColor::ansi256(1));
    EXPECT_NE(rig.t->pen().charset, nullptr);
    EXPECT_TRUE(rig.t->modes().originMode);
    EXPECT_TRUE(rig.t->modes().marginMode);
    EXPECT_TRUE(rig.t->normalBuffer().marginMode && rig.t->altBuffer().marginMode);
    EXPECT_FALSE(rig.t->modes().wraparound);
}

TEST(TerminalCursor, ConformanceLevelSetsEightBitControls) {
    OpsRig rig(80, 24);
    rig.t->feed("\x1b[62;2\"p");
    EXPECT_TRUE(rig.t->modes().cc.send8bit);
    rig.t->feed("\x1b[63\"p");
    EXPECT_TRUE(rig.t->modes().cc.send8bit) << "no second parameter keeps it";
    rig.t->feed("\x1b[61;2\"p");
    EXPECT_FALSE(rig.t->modes().cc.send8bit);
    EXPECT_EQ(rig.t->modes().conformance, TerminalConformance::vt100);
}

struct ScreenCase {
    const char *name;
    const char *input;
    std::vector<std::string> rows;
};

const char *const abcd = "aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd";

TEST(TerminalEditing, EraseInsertDeleteAndRectangles) {
    const ScreenCase cases[] = {
        {"ICH in the pending-wrap column acts on the last column",
         "abcdefghij\x1b[@",
         {"abcdefghi", "", "", ""}},
        {"ICH 3 shifts right and loses the end",
         "abcdefghij\x1b[1;3H\x1b[3@",
         {"ab   cdefg", "", "", ""}},
        {"ICH inside margins",
         "abcdefghij\x1b[?69h\x1b[2;5s\x1b[1;3H\x1b[@",
         {"ab cdfghij", "", "", ""}},
        {"DCH 50 blanks to the end", "abcdefghij\x1b[1;8H\x1b[50P", {"abcdefg", "", "", ""}},
        {"DCH in the pending-wrap column does nothing",
         "abcdefghij\x1b[P",
         {"abcdefghij", "", "", ""}},
        {"ECH clipped at the line end", "abcdefghij\x1b[1;9H\x1b[5X", {"abcdefgh", "", "", ""}},
        {"EL 1", "abcdefghij\x1b[1;5H\x1b[1K", {"     fghij", "", "", ""}},
        {"EL 0", "abcdefghij\x1b[1;5H\x1b[K", {"abcd", "", "", ""}},
        {"ED 0", "ABCD\x1b[2;3H\x1b[J", {"aaaaaaaaaa", "bb", "", ""}},
        {"ED 1", "ABCD\x1b[3;3H\x1b[1J", {"", "", "   ccccccc", "dddddddddd"}},
        {"ED 2", "ABCD\x1b[2J", {"", "", "", ""}},
        {"IL in the region",
         "ABCD\x1b[2;3r\x1b[2;1H\x1b[L",
         {"aaaaaaaaaa", "", "bbbbbbbbbb", "dddddddddd"}},
        {"IL below the region does nothing",
         "ABCD\x1b[1;2r\x1b[4;1H\x1b[L",
         {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd"}},
        {"IL 1000 blanks from the cursor down",
         "ABCD\x1b[2;1H\x1b[1000L",
         {"aaaaaaaaaa", "", "", ""}},
        {"IL with margins moves only the margin columns",
         "ABCD\x1b[?69h\x1b[3;5s\x1b[1;3H\x1b[L",
         {"aa   aaaaa", "bbaaabbbbb", "ccbbbccccc", "ddcccddddd"}},
        {"DL with margins",
         "ABCD\x1b[?69h\x1b[3;5s\x1b[1;3H\x1b[M",
         {"aabbbaaaaa", "bbcccbbbbb", "ccdddccccc", "dd   ddddd"}},
        {"DL in the region", "ABCD\x1b[1;3r\x1b[1;1H\x1b[2M", {"cccccccccc", "", "", "dddddddddd"}},
        {"REP repeats the cell left of the cursor", "a\x1b[3b", {"aaaa", "", "", ""}},
        {"SU discards the top of the region",
         "ABCD\x1b[2;4r\x1b[S",
         {"aaaaaaaaaa", "cccccccccc", "dddddddddd", ""}},
        {"SD inserts at the top of the region",
         "ABCD\x1b[2;4r\x1b[T",
         {"aaaaaaaaaa", "", "bbbbbbbbbb", "cccccccccc"}},
        {"RI at the top of the region",
         "ABCD\x1b[2;3r\x1b[2;1H\x1bM",
         {"aaaaaaaaaa", "", "bbbbbbbbbb", "dddddddddd"}},
        {"IND at the bottom of a region",
         "ABCD\x1b[2;3r\x1b[3;1H\x1b"
         "D",
         {"aaaaaaaaaa", "cccccccccc", "", "dddddddddd"}},
        {"DECDC deletes a column in the region",
         "ABCD\x1b[1;3H\x1b['~",
         {"aaaaaaaaa", "bbbbbbbbb", "ccccccccc", "ddddddddd"}},
        {"DECIC inserts a column in the region",
         "ABCD\x1b[2;3r\x1b[2;3H\x1b['}",
         {"aaaaaaaaaa", "bb bbbbbbb", "cc ccccccc", "dddddddddd"}},
        {"DECALN", "ab\x1b[2;3r\x1b#8", {"EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE"}},
        {"DECFRA fills a square", "\x1b[88;1;1;2;2$x", {"XX", "XX", "", ""}},
        {"DECFRA with a surrogate fills spaces", "ab\x1b[55357;1;1;1;1$x", {" b", "", "", ""}},
        {"DECERA without parameters erases all", "ABCD\x1b[$z", {"", "", "", ""}},
        {"DECERA from 2;2", "ABCD\x1b[3;9$z", {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccc", "dddddddd"}},
        {"DECERA with an empty rectangle",
         "ABCD\x1b[3;3;2;2$z",
         {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd"}},
        {"DECERA in origin mode is relative to the region",
         "ABCD\x1b[2;4r\x1b[?6h\x1b[1;1;1;2$z",
         {"aaaaaaaaaa", "  bbbbbbbb", "cccccccccc", "dddddddddd"}},
        {"DECSERA keeps DEC-protected cells",
         "\x1b[1\"qab\x1b[0\"qcd\x1b[1;1;1;10${",
         {"ab", "", "", ""}},
        {"DECERA erases protected cells too",
         "\x1b[1\"qab\x1b[0\"qcd\x1b[1;1;1;10$z",
         {"", "", "", ""}},
        {"DECCRA copies after reading the source",
         "ab\r\ncd\x1b[1;1;2;2;1;2;2;1$v",
         {"ab", "cab", " cd", ""}},
        {"DECCRA to page 2 does nothing", "ab\r\ncd\x1b[1;1;2;2;1;2;2;2$v", {"ab", "cd", "", ""}},
    };
    for (const auto &c : cases) {
        OpsRig rig(10, 4);
        std::string input = c.input;
        if (input.starts_with("ABCD"))
            input = abcd + input.substr(4);
        // The fourth line's last character leaves the cursor pending; home it explicitly.
        rig.t->feed(input);
        EXPECT_EQ(rig.screen(), c.rows) << c.name;
    }
}

TEST(TerminalEditing, BlanksTakeTheCurrentBackground) {
    OpsRig rig(10, 4);
    rig.t->feed(std::string(abcd) + "\x1b[41m\x1b[1;3H\x1b['}\x1b[2;1H\x1b[K\x1b[3;5H\x1b"
                                    "6");
    const CharData inserted = *rig.t->getCharData(2, 0);
    EXPECT_EQ(inserted.code(), 0);
    EXPECT_EQ(inserted.attribute(), Attribute(AColor::defaultColor(), AColor::ansi256(1)));
    const CharData erased = *rig.t->getCharData(5, 1);
    EXPECT_EQ(erased.attribute(), Attribute(AColor::defaultColor(), AColor::ansi256(1)));
    // DECBI at the left edge scrolls the region's columns right and blanks the left one.
    EXPECT_EQ(rig.row(2), "cc ccccccc") << "DECIC acts on every row of the region";
    rig.t->feed("\x1b[3;1H\x1b"
                "6");
    EXPECT_EQ(rig.row(2), " cc cccccc");
    EXPECT_EQ(rig.t->getCharData(0, 2)->attribute(),
              Attribute(AColor::defaultColor(), AColor::ansi256(1)));
}

TEST(TerminalEditing, ModeChangesReachTheBuffers) {
    OpsRig rig(10, 4);
    rig.t->feed("\x1b[?7labcdefghijKL");
    EXPECT_EQ(rig.screen(), (std::vector<std::string>{"abcdefghiL", "", "", ""}))
        << "autowrap off overwrites the last column";
    rig.t->feed("\x1b[?7h\x1b[4h\x1b[2;1Hxyz\x1b[2;1HQ");
    EXPECT_EQ(rig.row(1), "Qxyz") << "insert mode pushes text right";
    rig.t->feed("\x1b[4l\x1b[?69h\x1b[1;4s\x1b[3;1Habcdef");
    EXPECT_EQ(rig.row(2), "abcd") << "the right margin wraps printing";
    EXPECT_EQ(rig.row(3), "ef");
}

TEST(TerminalEditing, EraseSavedLinesKeepsTheScreen) {
    OpsRig rig(10, 4);
    for (int i = 0; i < 30; ++i)
        rig.t->feed("line" + std::to_string(i) + "\r\n");
    const auto before = rig.screen();
    rig.t->feed("\x1b[3J");
    EXPECT_EQ(rig.t->activeBuffer().lines().count(), 4);
    EXPECT_EQ(rig.t->activeBuffer().yBase(), 0);
    EXPECT_EQ(rig.screen(), before);
}

struct SgrCase {
    const char *name;
    const char *input;
    Attribute expected;
};

TEST(TerminalSgr, ParametersAndExtendedColours) {
    using S = CharacterStyle;
    using U = UnderlineStyle;
    const AColor d = AColor::defaultColor();
    const SgrCase cases[] = {
        {"reset", "\x1b[1;31m\x1b[m", Attribute::plainDefault},
        {"reset then bold", "\x1b[31m\x1b[0;1m", Attribute(d, d, S::bold)},
        {"22 removes bold and dim", "\x1b[1;2;22m", Attribute(d, d)},
        {"colon curly underline", "\x1b[4:3m", Attribute(d, d, S::underline, U::curly)},
        {"4:0 removes underline", "\x1b[4m\x1b[4:0m", Attribute(d, d)},
        {"4;3 is underline and italic", "\x1b[4;3m",
         Attribute(d, d, S::underline | S::italic, U::single)},
        {"21 double underline", "\x1b[21m", Attribute(d, d, S::underline, U::double_)},
        {"256 colours", "\x1b[38;5;196m", Attribute(AColor::ansi256(196), d)},
        {"256 colours capped", "\x1b[38;5;300m", Attribute(AColor::ansi256(255), d)},
        {"truecolor", "\x1b[38;2;10;20;30m", Attribute(AColor::trueColor(10, 20, 30), d)},
        {"short truecolor reads the rest as SGR", "\x1b[48;2;1;4m",
         Attribute(d, d, S::underline | S::bold, U::single)},
        {"colon truecolor with empty space", "\x1b[38:2::10:20:30m",
         Attribute(AColor::trueColor(10, 20, 30), d)},
        {"colon truecolor without space", "\x1b[38:2:10:20:30m",
         Attribute(AColor::trueColor(10, 20, 30), d)},
        {"colon truecolor with space 1", "\x1b[38:2:1:10:20:30m",
         Attribute(AColor::trueColor(10, 20, 30), d)},
        {"underline colour", "\x1b[58:5:4m", Attribute(d, d, S::none, U::none, AColor::ansi256(4))},
        {"59 clears the underline colour", "\x1b[58:5:4m\x1b[59m", Attribute(d, d)},
        {"38 without selector", "\x1b[38m", Attribute(d, d)},
        {"unknown selector skipped", "\x1b[38;7;1m", Attribute(d, d, S::bold)},
        {"intermediates ignore the sequence", "\x1b[>4;2m", Attribute(d, d)},
        {"bright colours", "\x1b[97;107m", Attribute(AColor::ansi256(15), AColor::ansi256(15))},
    };
    for (const auto &c : cases) {
        OpsRig rig(10, 4);
        rig.t->feed(c.input);
        EXPECT_EQ(rig.t->pen().curAttr, c.expected) << c.name;
    }
}

TEST(TerminalSgr, DiagnosticLinesHonourSilentLog) {
    OpsRig rig(10, 4);
    testing::internal::CaptureStdout();
    rig.t->feed("\x1b[6m\x1b[?9999h");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    rig.t->modes().silentLog = false;
    testing::internal::CaptureStdout();
    rig.t->feed("\x1b[6m");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Info: Unknown SGR attribute: 6 [6]\n");
}

struct ReplyCase {
    const char *name;
    const char *input;
    std::string reply;
    bool trusted = false;
    bool titles = false;
};

TEST(TerminalReports, RepliesToQueries) {
    const ReplyCase cases[] = {
        {"DSR 6 at home", "\x1b[6n", "\x1b[1;1R"},
        {"DSR 6 in origin mode", "\x1b[5;20r\x1b[?6h\x1b[6n", "\x1b[1;1R"},
        {"DECXCPR", "\x1b[3;4H\x1b[?6n", "\x1b[?3;4;1R"},
        {"DSR 5", "\x1b[5n", "\x1b[0n"},
        {"DSR 7 no reply", "\x1b[7n", ""},
        {"DSR ? 63", "\x1b[?63;7n", "\x1bP7!~0000\x1b\\"},
        {"DA1", "\x1b[c", "\x1b[?64;1;2;4;6;9;15;18;21;22;29c"},
        {"DA1 with parameter 1 no reply", "\x1b[1c", ""},
        {"DA2", "\x1b[>c", "\x1b[>41;389;0c"},
        {"DECID",
         "\x1b"
         "Z",
         "\x1b[?64;1;2;4;6;9;15;18;21;22;29c"},
        {"DECRQM 5 set", "\x1b[?5h\x1b[?5$p", "\x1b[?5;1$y"},
        {"DECRQM 5 after SGR", "\x1b[?5h\x1b[1m\x1b[?5$p", "\x1b[?5;2$y"},
        {"DECRQM insert", "\x1b[4h\x1b[4$p", "\x1b[4;1$y"},
        {"DECRQM 3 ANSI", "\x1b[3$p", "\x1b[3;2$y"},
        {"DECRQM 21 unknown", "\x1b[21$p", "\x1b[21;0$y"},
        {"DECRQM 1049 reset", "\x1b[?1049$p", "\x1b[?1049;2$y"},
        {"DECRQM 1049 set", "\x1b[?1049h\x1b[?1049$p", "\x1b[?1049;1$y"},
        {"DECRQM 1047 set", "\x1b[?1047h\x1b[?1047$p", "\x1b[?1047;1$y"},
        {"DECRQM 1048", "\x1b[?1048$p", "\x1b[?1048;2$y"},
        {"DECRQM 2026", "\x1b[?2026h\x1b[?2026$p", "\x1b[?2026;1$y"},
        {"title report is empty unless allowed", "\x1b]2;secret\x07\x1b[21t", "\x1b]l\x1b\\"},
        {"icon title report is empty unless allowed", "\x1b]1;secret\x07\x1b[20t", "\x1b]L\x1b\\"},
        {"title report when allowed", "\x1b]2;mine\x07\x1b[21t", "\x1b]lmine\x1b\\", false, true},
        {"text area size", "\x1b[18t", "\x1b[8;4;10t"},
        {"cell size fallback", "\x1b[16t", "\x1b[6;16;10t"},
        {"DECRQCRA untrusted", "AB\x1b[7;1;1;1;1;2*y", "\x1bP7!~0000\x1b\\"},
        {"DECRQCRA trusted", "AB\x1b[7;1;1;1;1;2*y", "\x1bP7!~0083\x1b\\", true},
        {"DECRQCRA over empty cells", "\x1b[7;1;1;1;1;2*y", "\x1bP7!~0040\x1b\\", true},
        {"8-bit DECRQCRA", "\x1b G\x1b[7;1;1;1;1;2*y",
         "\x90"
         "7!~0040\x9c",
         true},
    };
    for (const auto &c : cases) {
        OpsRig rig(10, 4);
        rig.host->trusted = c.trusted;
        rig.host->titles = c.titles;
        rig.t->feed(c.input);
        EXPECT_EQ(rig.host->replies, c.reply) << c.name;
    }
}

TEST(TerminalModes, AlternateScreenSavesAndRestoresTheCursor) {
    OpsRig rig(10, 4);
    rig.t->feed("main\x1b[2;3H\x1b[?25l\x1b[?1049h");
    EXPECT_TRUE(rig.t->isCurrentBufferAlternate());
    EXPECT_FALSE(rig.t->modes().cursorHidden);
    rig.t->feed("alt\x1b[4;1H\x1b[?1049l");
    EXPECT_FALSE(rig.t->isCurrentBufferAlternate());
    EXPECT_EQ(rig.cursor(), (std::pair<std::int64_t, std::int64_t>{2, 1}));
    EXPECT_EQ(rig.row(0), "main");
    rig.t->feed("\x1b[?1047h");
    EXPECT_EQ(rig.row(0), "") << "the alternate screen was cleared on leaving";
}

TEST(TerminalResize, TabStopsMinimumSizeAndArming) {
    OpsRig rig(80, 25);
    rig.t->resize(100, 25, false);
    std::vector<std::int64_t> stops;
    for (std::int64_t x = 72; x < 100; ++x)
        if (rig.t->activeBuffer().tabStops[std::size_t(x)])
            stops.push_back(x);
    EXPECT_EQ(stops, (std::vector<std::int64_t>{72, 80, 88, 96}));
    rig.t->clearUpdateRange();
    rig.t->resize(1, 0, false);
    EXPECT_EQ(rig.t->getDims(), (std::pair<std::int64_t, std::int64_t>{2, 1}));
    EXPECT_EQ(rig.t->getUpdateRange(), (std::pair<std::int64_t, std::int64_t>{0, 0}));

    rig.t->clearUpdateRange();
    rig.t->resize(2, 1, true);
    EXPECT_FALSE(rig.t->getUpdateRange()) << "the same size marks nothing";
    EXPECT_EQ(rig.t->normalBuffer().repaintOverflow().kind, Buffer::RepaintOverflow::Case::off);
    rig.t->resize(40, 10, true);
    EXPECT_EQ(rig.t->normalBuffer().repaintOverflow().kind, Buffer::RepaintOverflow::Case::armed);
    rig.t->feed("\x1b[?1049h");
    rig.t->resize(50, 10, true);
    EXPECT_NE(rig.t->normalBuffer().repaintOverflow(), Buffer::RepaintOverflow::armed(true));
}

} // namespace
