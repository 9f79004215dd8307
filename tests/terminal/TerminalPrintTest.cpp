#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace pictavo::term;

namespace {

std::shared_ptr<HeadlessTerminal> makeHost(std::int64_t cols = 10, std::int64_t rows = 4,
                                           RegionalIndicatorWidth ri = RegionalIndicatorWidth::wide,
                                           bool ambiguousWide = false) {
    TerminalOptions o;
    o.cols = cols;
    o.rows = rows;
    o.regionalIndicatorWidth = ri;
    o.ambiguousCharsAreWide = ambiguousWide;
    return HeadlessTerminal::create(o);
}

std::string utf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct PrintCase {
    const char *name;
    std::vector<std::string> slices;
    // Expected: the text of cell 0, its width, whether its code is a cluster code, cursor column.
    std::u32string cell0;
    int width0;
    bool cluster;
    std::int64_t cursorX;
    RegionalIndicatorWidth ri = RegionalIndicatorWidth::wide;
};

} // namespace

TEST(TerminalPrint, ClustersWidthsAndSelectors) {
    const std::string acute = utf8(U"\u0301");
    const std::string ri = utf8(U"\U0001F1EF\U0001F1F5");
    const PrintCase cases[] = {
        {"combining mark in the next run joins", {"A", acute}, U"A\u0301", 1, true, 1},
        {"combining mark at column 0 is dropped", {acute}, std::u32string(1, U'\0'), 1, false, 0},
        {"two regional indicators form a flag", {ri}, U"\U0001F1EF\U0001F1F5", 2, true, 2},
        {"narrow indicator pair widened",
         {ri},
         U"\U0001F1EF\U0001F1F5",
         2,
         true,
         2,
         RegionalIndicatorWidth::narrow},
        {"heart with VS16 becomes wide", {utf8(U"\u2764\uFE0F")}, U"\u2764\uFE0F", 2, true, 2},
        {"smiley with VS15 stays narrow", {utf8(U"\u263A\uFE0E")}, U"\u263A\uFE0E", 1, true, 1},
        {"VS16 after A is dropped", {utf8(U"A\uFE0F")}, U"A", 1, false, 1},
        {"ZWJ sequence in three runs",
         {utf8(U"\U0001F468"), utf8(U"\u200D"), utf8(U"\U0001F469")},
         U"\U0001F468\u200D\U0001F469",
         2,
         true,
         2},
        {"skin-tone modifier joins",
         {utf8(U"\U0001F44D\U0001F3FD")},
         U"\U0001F44D\U0001F3FD",
         2,
         true,
         2},
        {"UTF-8 split across runs", {"\xc3", "\xa9"}, U"\u00e9", 1, false, 1},
        {"print-state reset discards a pending byte",
         {"\xc3", "\x1b[m", "\xa9"},
         U"\u00a9",
         1,
         false,
         1},
        {"invalid sequence prints Latin-1 and keeps the byte that cannot continue it",
         {"\xc3\x41"},
         U"\u00c3",
         1,
         false,
         2},
        {"C1 bytes are dropped",
         {"\xc2\x85"
          "B"},
         U"B",
         1,
         false,
         1},
        {"non-BMP scalar stored by value", {utf8(U"\U0001F600")}, U"\U0001F600", 2, false, 2},
    };
    for (const PrintCase &c : cases) {
        auto host = makeHost(10, 4, c.ri);
        for (const auto &s : c.slices)
            host->feed(s);
        Terminal &t = host->terminal();
        const auto cell = t.getCharData(0, 0);
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(t.character(cell->code()), c.cell0) << c.name;
        EXPECT_EQ(cell->width(), c.width0) << c.name;
        EXPECT_EQ(cell->code() > 0x400000, c.cluster) << c.name;
        EXPECT_EQ(t.getCursorLocation().first, c.cursorX) << c.name;
    }
}

TEST(TerminalPrint, FlagPairingAndNarrowIndicators) {
    auto host = makeHost();
    host->feed(utf8(U"\U0001F1EF\U0001F1F5\U0001F1FA"));
    Terminal &t = host->terminal();
    EXPECT_EQ(t.getCharacter(2, 0), std::u32string(U"\U0001F1FA"))
        << "a third indicator starts a new cell";
    EXPECT_EQ(t.getCursorLocation().first, 4);

    auto narrow = makeHost(10, 4, RegionalIndicatorWidth::narrow);
    narrow->feed(utf8(U"\U0001F1EF"));
    EXPECT_EQ(narrow->terminal().getCharData(0, 0)->width(), 1);
    EXPECT_EQ(narrow->terminal().getCursorLocation().first, 1);
}

TEST(TerminalPrint, WideAtLastColumnAmbiguousAndCharsets) {
    auto host = makeHost(4, 3);
    host->feed("abc" + utf8(U"\u4E00"));
    Terminal &t = host->terminal();
    EXPECT_EQ(t.getCharacter(0, 1), std::u32string(U"\u4E00"))
        << "wraps before a wide character at the edge";
    EXPECT_TRUE(t.getLine(1)->isWrapped());

    auto amb = makeHost(10, 3, RegionalIndicatorWidth::wide, true);
    amb->feed(utf8(U"\u00A7x"));
    EXPECT_EQ(amb->terminal().getCharData(0, 0)->width(), 2);
    EXPECT_EQ(amb->terminal().getCharacter(2, 0), std::u32string(U"x"));

    auto gfx = makeHost();
    gfx->feed("\x1b(0q\x1b(Bq");
    EXPECT_EQ(gfx->terminal().getCharacter(0, 0), std::u32string(U"\u2500"));
    EXPECT_EQ(gfx->terminal().getCharacter(1, 0), std::u32string(U"q"));

    auto shift = makeHost();
    shift->feed("\x1b)0\x0eq\x0fq");
    EXPECT_EQ(shift->terminal().getCharacter(0, 0), std::u32string(U"\u2500")) << "SO invokes G1";
    EXPECT_EQ(shift->terminal().getCharacter(1, 0), std::u32string(U"q")) << "SI returns to G0";

    auto pct = makeHost();
    pct->feed("\x1b(0\x1b%Gq");
    EXPECT_EQ(pct->terminal().getCharacter(0, 0), std::u32string(U"q")) << "ESC % G clears G0";
}

TEST(TerminalPrint, MalformedUtf8KeepsTheBytesThatCannotContinueIt) {
    // A bad prefix shows its first byte as Latin-1; a byte that cannot continue the sequence is
    // printed on its own, whole or cut anywhere between feeds.
    struct Case {
        const char *name;
        std::string input;
        std::u32string shown;
    };
    const Case cases[] = {
        {"cut three-byte sequence before ASCII", "A\xe6\x9cxB", U"A\u00E6xB"},
        {"byte that starts nothing",
         "\xff"
         "C",
         U"\u00FF"
         "C"},
        {"two-byte start before ASCII", "\xc3(D", U"\u00C3(D"},
        {"three-byte start, one continuation",
         "\xe2\x82"
         "E",
         U"\u00E2"
         "E"},
        {"surrogate form",
         "\xed\xa0\x80"
         "F",
         U"\u00ED\u00A0"
         "F"},
        {"valid sequences stay whole", "\xe6\x97\xa5x", U"\u65E5x"},
    };
    for (const Case &c : cases) {
        for (bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bytewise ? ", one byte per feed" : ""));
            auto host = makeHost(20, 2);
            std::vector<std::size_t> cuts;
            if (bytewise)
                for (std::size_t i = 1; i < c.input.size(); ++i)
                    cuts.push_back(i);
            host->feedSplit(c.input, cuts);
            EXPECT_EQ(host->screenText(), utf8(c.shown) + "\n\n");
        }
    }
}

TEST(TerminalPrint, CharacterForCodes) {
    auto host = makeHost();
    Terminal &t = host->terminal();
    EXPECT_EQ(t.character(0x110000), U" ");
    EXPECT_EQ(t.character(0xD800), U" ");
    EXPECT_EQ(t.character(0x400005), U" ");
    EXPECT_EQ(t.code(U"\r\n"), 10);
    const std::int32_t c = t.code(U"e\u0301");
    EXPECT_GT(c, 0x400000);
    EXPECT_EQ(t.code(U"e\u0301"), c);
    EXPECT_EQ(t.character(c), U"e\u0301");

    // One scalar is its own code only inside the Basic Multilingual Plane; above it (two UTF-16
    // units) it is interned, and the code reads back as the scalar.
    EXPECT_EQ(t.code(U"A"), 'A');
    EXPECT_EQ(t.code(U"\uFFFD"), 0xFFFD);
    const std::int32_t emoji = t.code(U"\U0001F600");
    EXPECT_GT(emoji, 0x400000);
    EXPECT_EQ(t.code(U"\U0001F600"), emoji);
    EXPECT_EQ(t.character(emoji), U"\U0001F600");
}

TEST(TerminalPrint, ClusterInterningIsCapped) {
    auto host = makeHost();
    Terminal &t = host->terminal();
    for (std::size_t i = 0; i < Terminal::maxInternedClusters; ++i) {
        const char32_t base = char32_t(0x4E00 + (i % 20000));
        const char32_t mark = char32_t(0x0300 + (i / 20000));
        t.code(std::u32string{base, mark});
    }
    EXPECT_EQ(t.internedClusterCount(), Terminal::maxInternedClusters);
    EXPECT_EQ(t.code(U"Z\u0301\u0302"), std::int32_t('Z')) << "past the cap: the first scalar";
    // Endless combining marks on one cell stay bounded.
    host->feed("a" + std::string(10000, '\0'));
    std::string marks;
    for (int i = 0; i < 200; ++i)
        marks += utf8(U"\u0301");
    auto h2 = makeHost();
    h2->feed("a" + marks);
    EXPECT_LE(h2->terminal().character(h2->terminal().getCharData(0, 0)->code()).size(),
              Terminal::maxClusterLength);
}

TEST(TerminalControls, LineFeedsCarriageReturnTabsBackspace) {
    auto host = makeHost(10, 3);
    Terminal &t = host->terminal();
    host->feed("ab\r\ncd\tX");
    EXPECT_EQ(t.getCharacter(0, 1), std::u32string(U"c"));
    EXPECT_EQ(t.getCursorLocation(), std::make_pair(std::int64_t(9), std::int64_t(1)))
        << "tab to the stop at column 8";
    host->feed("\r\n1\r\n2\r\n3");
    EXPECT_EQ(host->screenText(), "1\n2\n3\n");
    EXPECT_EQ(t.historyLineCount(), 2);
    EXPECT_EQ(t.getText(Position{0, 0}, Position{10, 1}), "ab\ncd      X")
        << "scrollback keeps the lines";

    auto bs = makeHost(10, 3);
    bs->feed("abcdefghij");
    EXPECT_EQ(bs->terminal().getCursorLocation().first, 10) << "pending wrap";
    bs->feed("\b");
    EXPECT_EQ(bs->terminal().getCursorLocation().first, 8)
        << "BS from pending wrap without reverse wrap-around";
    bs->feed("\tZ");
    EXPECT_EQ(bs->terminal().getCharacter(9, 0), std::u32string(U"Z"));
    bs->feed("\t");
    EXPECT_EQ(bs->terminal().getCursorLocation().first, 10) << "HT at pending wrap does nothing";

    auto lnm = makeHost(10, 3);
    lnm->terminal().modes().lineFeedMode = true;
    lnm->feed("abc\ndef");
    EXPECT_EQ(lnm->terminal().getCharacter(0, 1), std::u32string(U"d"));
}

namespace {
class RecordingDelegate : public TerminalDelegate {
public:
    std::vector<std::string> calls;
    bool reassignForeground = false;
    void send(Terminal &, std::span<const std::uint8_t> data) override {
        calls.push_back("send:" + std::string(data.begin(), data.end()));
    }
    void bell(Terminal &) override { calls.push_back("bell"); }
    void setTerminalTitle(Terminal &, const std::string &t) override {
        calls.push_back("title:" + t);
    }
    void setTerminalIconTitle(Terminal &, const std::string &t) override {
        calls.push_back("icon:" + t);
    }
    void colorChanged(Terminal &, std::optional<std::int64_t> idx) override {
        calls.push_back(idx ? "color:" + std::to_string(*idx) : "color:all");
    }
    void setForegroundColor(Terminal &t, const Color &c) override {
        calls.push_back("fg");
        if (reassignForeground)
            t.setForegroundColor(Color(1, 2, 3));
        else
            TerminalDelegate::setForegroundColor(t, c);
    }
    void hideCursor(Terminal &) override { calls.push_back("hide"); }
    void synchronizedOutputChanged(Terminal &, bool active) override {
        calls.push_back(active ? "sync:on" : "sync:off");
    }
    void linefeed(Terminal &) override { calls.push_back("lf"); }
};
} // namespace

TEST(TerminalDispatch, DelegateReportsAndNotBuiltPaths) {
    auto d = std::make_shared<RecordingDelegate>();
    TerminalOptions o;
    o.ansi256PaletteStrategy = Ansi256PaletteStrategy::xterm;
    Terminal t(d, o);
    t.feed("\x07\x1b]2;hi\x07\x1b]1;ic\x1b\\\x1b]2;\xff\x07");
    EXPECT_EQ(d->calls, (std::vector<std::string>{"bell", "title:hi", "icon:ic", "title:"}));

    d->calls.clear();
    // Sixel and the graphics protocol are handled, not handed to the fallbacks.
    EXPECT_TRUE(t.supportsCheckpoint());
    t.feed("\x1bPq#0~\x1b\\");
    EXPECT_FALSE(t.supportsCheckpoint()) << "a Sixel image went to the image path";
    EXPECT_EQ(t.getCursorLocation().second, 0);
    int fallbacks = 0;
    t.parser().apcHandlerFallback = [&](auto, auto) { ++fallbacks; };
    t.feed("\x1b_Ga=q\x1b\\");
    EXPECT_EQ(fallbacks, 0);
    EXPECT_EQ(d->calls.back(), "send:\x1b_G;EINVAL: bad payload\x1b\\");
    EXPECT_EQ(t.notBuiltCount(), 0);

    // 8-bit replies after S8C1T; focus report uses the introducer.
    t.feed("\x1b G");
    t.modes().sendFocus = true;
    t.setTerminalFocus(false);
    EXPECT_EQ(d->calls.back(), "send:\x9bO");

    // Colours: xterm strategy keeps the palette, a delegate that re-assigns is not called again.
    d->calls.clear();
    const auto before = t.palette().ansiColors;
    t.setForegroundColor(Color(9, 9, 9));
    EXPECT_EQ(d->calls, (std::vector<std::string>{"fg"}));
    EXPECT_EQ(t.palette().ansiColors, before);
    t.setAnsi256PaletteStrategy(Ansi256PaletteStrategy::base16Lab);
    d->calls.clear();
    d->reassignForeground = true;
    t.setForegroundColor(Color(7, 7, 7));
    EXPECT_EQ(d->calls, (std::vector<std::string>{"fg", "color:all"}));
    EXPECT_EQ(t.foregroundColor(), Color(1, 2, 3));

    d->calls.clear();
    t.installPalette(std::vector<Color>(15));
    t.installPalette(std::vector<Color>(17));
    EXPECT_TRUE(d->calls.empty());
    t.installPalette(std::vector<Color>(16, Color(5, 5, 5)));
    EXPECT_TRUE(d->calls.empty());
    EXPECT_EQ(t.palette().installedColors[0], Color(5, 5, 5));

    t.hideCursor();
    t.hideCursor();
    EXPECT_EQ(std::count(d->calls.begin(), d->calls.end(), "hide"), 1);
}

TEST(TerminalDispatch, WithoutADelegateAndAfterReset) {
    auto d = std::make_shared<RecordingDelegate>();
    TerminalOptions o;
    o.cols = 0;
    o.rows = 0;
    Terminal t(d, o);
    EXPECT_EQ(t.getDims(), std::make_pair(std::int64_t(2), std::int64_t(1)));
    d.reset(); // the delegate goes away mid-stream
    t.feed("\x07x\x1b]2;t\x07");
    EXPECT_EQ(t.reports().terminalTitle, "t");

    auto host = makeHost();
    Terminal &h = host->terminal();
    h.hideCursor();
    h.feed("abc\x1b(0");
    const auto changes = host->mouseModeChanges();
    h.feed("\x1b"
           "c");
    EXPECT_TRUE(h.modes().cursorHidden) << "a full reset keeps a hidden cursor hidden";
    EXPECT_EQ(h.pen().charset, nullptr);
    EXPECT_EQ(h.getCharacter(0, 0), std::u32string(U"\0", 1));
    EXPECT_EQ(host->mouseModeChanges(), changes + 1);
}

TEST(TerminalDispatch, ReplacingTheNormalBufferKeepsTheActiveBufferValid) {
    auto host = makeHost(10, 4);
    Terminal &t = host->terminal();
    t.feed("abc");
    t.resetNormalBuffer();
    ASSERT_EQ(&t.activeBuffer(), &t.normalBuffer())
        << "the active buffer must not be the freed one";
    t.feed("x");
    EXPECT_EQ(t.getCharacter(0, 0), std::u32string(U"x"));

    // A cursor left on the alternate screen does not leak into the screen a full reset builds.
    t.activateAltBuffer(std::nullopt);
    t.feed("\r\n\r\nabc");
    t.activateNormalBuffer(false);
    t.feed("\x1b"
           "c");
    EXPECT_EQ(&t.activeBuffer(), &t.normalBuffer());
    EXPECT_EQ(t.getCursorLocation(), std::make_pair(std::int64_t(0), std::int64_t(0)));
}

TEST(TerminalFeed, UpdateRangeAndSynchronizedOutput) {
    // The hooks below write into these; they must outlive the terminal, whose destructor cancels
    // what is still scheduled.
    std::vector<std::function<void()>> scheduled;
    std::vector<std::uint64_t> cancelled;
    auto d = std::make_shared<RecordingDelegate>();
    TerminalOptions o;
    o.rows = 10;
    Terminal t(d, o);
    EXPECT_EQ(t.takeUpdateRange(), std::nullopt);
    t.updateRange(5);
    t.updateRange(2);
    t.updateRange(-1);
    EXPECT_EQ(t.getUpdateRange(), std::make_pair(std::int64_t(2), std::int64_t(5)));
    t.updateFullScreen();
    EXPECT_EQ(t.takeUpdateRange(), std::make_pair(std::int64_t(0), std::int64_t(10)));
    EXPECT_EQ(t.takeUpdateRange(), std::nullopt);
    t.feed("\r\n\r\nxy");
    EXPECT_EQ(t.takeUpdateRange(), std::make_pair(std::int64_t(2), std::int64_t(2)));

    t.hooks().scheduleHook = [&](double delay, std::function<void()> action) {
        EXPECT_EQ(delay, 1.0);
        scheduled.push_back(std::move(action));
        return std::uint64_t(scheduled.size());
    };
    t.hooks().cancelScheduleHook = [&](std::uint64_t token) { cancelled.push_back(token); };
    d->calls.clear();
    t.endSynchronizedOutput();
    EXPECT_TRUE(d->calls.empty()) << "end without begin reports nothing";
    t.beginSynchronizedOutput();
    t.beginSynchronizedOutput();
    EXPECT_EQ(d->calls, (std::vector<std::string>{"sync:on"}));
    EXPECT_EQ(cancelled, (std::vector<std::uint64_t>{1})) << "a second begin re-arms the time-out";
    scheduled.back()(); // the time-out fires
    EXPECT_FALSE(t.isSynchronizedOutputActive());
    EXPECT_EQ(d->calls.back(), "sync:off");
    EXPECT_EQ(t.synchronizedOutputTimeout(), std::nullopt)
        << "a finished frame leaves no time-out for the destructor to cancel";
    scheduled.front()(); // a stale action finds it inactive
    EXPECT_EQ(std::count(d->calls.begin(), d->calls.end(), "sync:off"), 1);
}

TEST(TerminalText, Extraction) {
    auto host = makeHost(6, 6);
    host->feed("abcdefgh\r\n\r\n\r\nxy" + utf8(U"\u4E00") + "z\r\n");
    Terminal &t = host->terminal();
    EXPECT_EQ(t.getText(Position{0, 0}, Position{6, 1}), "abcdefgh") << "no newline at a soft wrap";
    EXPECT_EQ(t.getText(Position{0, 0}, Position{6, 4}), "abcdefgh\n\n\nxy\u4E00z");
    EXPECT_EQ(t.getText(Position{6, 4}, Position{0, 0}), t.getText(Position{0, 0}, Position{6, 4}));
    EXPECT_EQ(t.getText(Position{1, 0}, Position{1, 0}), "");
    EXPECT_EQ(t.getText(Position{1, 0}, Position{4, 0}), "bcd");
    EXPECT_EQ(t.getText(Position{0, 2}, Position{6, 4}), "\n\nxy\u4E00z")
        << "a selection starting blank";
    EXPECT_EQ(t.getText(Position{0, 4}, Position{6, 5}), "xy\u4E00z")
        << "trailing blank rows dropped";

    const auto data = t.getBufferAsData(Terminal::BufferKind::normal);
    EXPECT_EQ(std::string(data.begin(), data.end()),
              "abcdef\ngh\n\n\nxy\u4E00" + std::string(1, '\0') + "z\n\n");
    const auto latin = t.getBufferAsData(Terminal::BufferKind::normal, true);
    EXPECT_EQ(std::string(latin.begin(), latin.end()), "abcdef\ngh\n\n\n\n")
        << "row with 一 left out";
}

TEST(TerminalFeed, EnvironmentAndOptions) {
    const auto env = Terminal::getEnvironmentVariables();
    ASSERT_GE(env.size(), 3u);
    EXPECT_EQ(env[0], "TERM=xterm-256color");
    EXPECT_EQ(env[1], "COLORTERM=truecolor");
    EXPECT_TRUE(env[2].starts_with("LANG=")) << env[2];
    EXPECT_EQ(Terminal::getEnvironmentVariables("vt100", false)[1], env[2]);
    EXPECT_LE(
        std::count_if(env.begin(), env.end(), [](auto &e) { return e.rfind("USER=", 0) == 0; }), 1);

    const TerminalOptions def = TerminalOptions::default_();
    EXPECT_EQ(def.kittyImageCacheLimitBytes, 0x14000000);
    EXPECT_EQ(def.scrollback, 500);
    EXPECT_FALSE(def.ambiguousCharsAreWide);
    EXPECT_EQ(cursorStyleFromString("steadyBar"), CursorStyle::steadyBar);
    EXPECT_EQ(cursorStyleFromString("SteadyBar"), std::nullopt);
    EXPECT_EQ(cursorStyleFromString(""), std::nullopt);
}
