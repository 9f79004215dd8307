// Operating system commands driven through the byte stream: replies byte for byte, and what the
// host hears through its delegate.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/OscRecords.h"
#include "terminal/core/Terminal.h"
#include "terminal/parser/EscapeSequenceParser.h"
#include "terminal/support/TerminalBase64.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

struct OscRecorder : TerminalDelegate {
    bool trusted = true;
    std::optional<std::vector<std::uint8_t>> clipboard;
    std::optional<std::pair<Color, Color>> colors;
    std::string replies;
    std::vector<std::string> events;

    static std::string hex(const Color &c) { return c.formatAsXcolor(); }
    void send(Terminal &, std::span<const std::uint8_t> data) override {
        replies.append(data.begin(), data.end());
    }
    bool isProcessTrusted(Terminal &) override { return trusted; }
    void colorChanged(Terminal &, std::optional<std::int64_t> idx) override {
        events.push_back("color " + (idx ? std::to_string(*idx) : std::string("all")));
    }
    void setForegroundColor(Terminal &t, const Color &c) override {
        events.push_back("fg " + hex(c));
        TerminalDelegate::setForegroundColor(t, c);
    }
    void setBackgroundColor(Terminal &t, const Color &c) override {
        events.push_back("bg " + hex(c));
        TerminalDelegate::setBackgroundColor(t, c);
    }
    void setCursorColor(Terminal &t, const std::optional<Color> &c) override {
        events.push_back("cursor " + (c ? hex(*c) : std::string("none")));
        TerminalDelegate::setCursorColor(t, c);
    }
    std::pair<Color, Color> getColors(Terminal &t) override {
        return colors ? *colors : TerminalDelegate::getColors(t);
    }
    void hostCurrentDirectoryUpdated(Terminal &t) override {
        events.push_back("dir " + t.reports().hostCurrentDirectory.value_or("?"));
    }
    void hostCurrentDocumentUpdated(Terminal &t) override {
        events.push_back("doc " + t.reports().hostCurrentDocument.value_or("?"));
    }
    void notify(Terminal &, const std::string &title, const std::string &body) override {
        events.push_back("notify [" + title + "] [" + body + "]");
    }
    void progressReport(Terminal &, const ProgressReport &r) override {
        events.push_back("progress " + std::to_string(int(r.state)) + " " +
                         (r.progress ? std::to_string(*r.progress) : std::string("-")));
    }
    void clipboardCopy(Terminal &, const std::vector<std::uint8_t> &content) override {
        events.push_back("copy " + std::string(content.begin(), content.end()));
    }
    std::optional<std::vector<std::uint8_t>> clipboardRead(Terminal &) override {
        return clipboard;
    }
    void promptMarker(Terminal &, const PromptMarker &m) override {
        events.push_back("mark " + std::to_string(int(m.kind)) +
                         (m.exitCode ? " " + std::to_string(*m.exitCode) : std::string()));
    }
    void cursorStyleChanged(Terminal &, CursorStyle s) override {
        events.push_back("style " + std::to_string(int(s)));
    }
    void iTermContent(Terminal &, std::span<const std::uint8_t> content) override {
        events.push_back("iterm " + std::string(content.begin(), content.end()));
    }
    static std::string size(const ImageSizeRequest &r) {
        static const char *names[] = {"cells", "pixels", "percent", "auto"};
        return std::string(names[int(r.kind)]) +
               (r.kind == ImageSizeRequest::Kind::auto_ ? "" : "(" + std::to_string(r.value) + ")");
    }
    void createImage(Terminal &, const std::vector<std::uint8_t> &data, const ImageSizeRequest &w,
                     const ImageSizeRequest &h, bool preserve) override {
        events.push_back("image " + std::string(data.begin(), data.end()) + " " + size(w) + " " +
                         size(h) + (preserve ? " keep" : " stretch"));
    }
};

struct OscRig {
    std::shared_ptr<OscRecorder> host = std::make_shared<OscRecorder>();
    std::unique_ptr<Terminal> t;
    explicit OscRig(std::int64_t cols = 20, std::int64_t rows = 4) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        o.ansi256PaletteStrategy = Ansi256PaletteStrategy::xterm;
        t = std::make_unique<Terminal>(host, o);
    }
    void feed(std::string_view s) { t->feed(s); }
};

const std::string OSC = "\x1b]";
const std::string ST = "\x1b\\";

struct OscCase {
    const char *name;
    std::string input;
    std::string replies;
    std::vector<std::string> events;
};

TEST(TerminalOsc, EdgeCasesReplyAndNotifyExactly) {
    const std::string red = "rgb:ffff/0000/0000";
    const OscCase cases[] = {
        {"palette set then query",
         OSC + "4;1;rgb:ffff/0000/0000" + ST + OSC + "4;1;?" + ST,
         OSC + "4;1;" + red + ST,
         {"color 1"}},
        {"palette index out of range stops", OSC + "4;256;red" + ST, "", {}},
        {"special colour stored silently, reported as 16",
         OSC + "5;0;#00ff00" + ST + OSC + "5;0;?" + ST,
         OSC + "4;16;rgb:0000/ffff/0000" + ST,
         {}},
        {"special colour without a value reports the foreground",
         OSC + "5;3;?" + ST,
         OSC + "4;19;" + Color::defaultForeground().formatAsXcolor() + ST,
         {}},
        {"two queries, two replies",
         OSC + "4;1;" + red + ";2;#0000ff" + ST + OSC + "4;1;?;2;?" + ST,
         OSC + "4;1;" + red + ST + OSC + "4;2;rgb:0000/0000/ffff" + ST,
         {"color 1", "color 2"}},
        {"invalid spec changes nothing", OSC + "4;1;nonsense" + ST, "", {}},
        {"palette reset", OSC + "104" + ST, "", {"color all"}},
        {"palette reset of a word resets entry 0", OSC + "104;x" + ST, "", {"color 0"}},
        {"palette reset out of range", OSC + "104;300;-1" + ST, "", {}},
        {"palette reset list", OSC + "104;3;;+4" + ST, "", {"color 3", "color 4"}},
        {"background set twice",
         OSC + "11;#000000" + ST,
         "",
         {"bg rgb:0000/0000/0000", "bg rgb:0000/0000/0000"}},
        {"cursor only: the second piece would be slot 3",
         OSC + "12;#ff0000;#00ff00" + ST,
         "",
         {"cursor rgb:ffff/0000/0000", "cursor rgb:ffff/0000/0000"}},
        {"queries answer with the colours from before the command",
         OSC + "10;#ff0000;?;?" + ST,
         OSC + "11;" + Color::defaultBackground().formatAsXcolor() + ST + OSC + "12;" +
             Color::defaultForeground().formatAsXcolor() + ST,
         {"fg rgb:ffff/0000/0000", "fg rgb:ffff/0000/0000"}},
        {"directory stored unchanged", OSC + "7;file://host/tmp" + ST, "", {"dir file://host/tmp"}},
        {"document", OSC + "6;file:///a%20b.txt" + ST, "", {"doc file:///a%20b.txt"}},
        {"directory not UTF-8", OSC + "7;\xff" + ST, "", {}},
        {"progress set 50", OSC + "9;4;1;50" + ST, "", {"progress 1 50"}},
        {"progress set defaults to 0", OSC + "9;4;1" + ST, "", {"progress 1 0"}},
        {"progress remove carries nothing", OSC + "9;4;0;50" + ST, "", {"progress 0 -"}},
        {"progress clamped", OSC + "9;4;2;900" + ST, "", {"progress 2 100"}},
        {"progress indeterminate", OSC + "9;4;3;" + ST, "", {"progress 3 -"}},
        {"bad state dropped", OSC + "9;4;7" + ST, "", {}},
        {"bad progress dropped", OSC + "9;4;1;x" + ST, "", {}},
        {"other subcommand dropped", OSC + "9;12;x" + ST, "", {}},
        {"plain notification", OSC + "9;hello" + ST, "", {"notify [] [hello]"}},
        {"notification with text before ;", OSC + "9;a;b" + ST, "", {"notify [] [a;b]"}},
        {"777 notify", OSC + "777;notify;Title;a;b" + ST, "", {"notify [Title] [a;b]"}},
        {"777 without body", OSC + "777;notify;Title" + ST, "", {}},
        {"777 other verb", OSC + "777;other;T;b" + ST, "", {}},
        {"clipboard write whatever the selection", OSC + "52;p;aGk=" + ST, "", {"copy hi"}},
        {"clipboard empty write", OSC + "52;c;" + ST, "", {"copy "}},
        {"clipboard bad base64", OSC + "52;c;aGk" + ST + OSC + "52;c;aG k=" + ST, "", {}},
        {"prompt finished with code", OSC + "133;D;2" + ST, "", {"mark 3 2"}},
        {"prompt finished without code",
         OSC + "133;D" + ST + OSC + "133;D;x" + ST,
         "",
         {"mark 3", "mark 3"}},
        {"prompt kinds",
         OSC + "133;A" + ST + OSC + "133;B" + ST + OSC + "133;C" + ST,
         "",
         {"mark 0", "mark 1", "mark 2"}},
        {"prompt unknown", OSC + "133;Z" + ST + OSC + "133;" + ST, "", {}},
        {"inline image percent",
         OSC + "1337;File=inline=1;width=50%:aGk=" + ST,
         "",
         {"image hi percent(50) auto keep"}},
        {"inline image sizes",
         OSC + "1337;File=inline=1;width=0;height=12px;preserveAspectRatio=0:aGk=" + ST,
         "",
         {"image hi auto pixels(12) stretch"}},
        {"inline image cells and out of range",
         OSC + "1337;File=inline=1;width=7;height=200:aGk=" + ST,
         "",
         {"image hi cells(7) auto keep"}},
        {"not inline passes the data on",
         OSC + "1337;File=inline=0:aGk=" + ST,
         "",
         {"iterm File=inline=0:aGk="}},
        {"other key passes the data on",
         OSC + "1337;SetUserVar=a=b" + ST,
         "",
         {"iterm SetUserVar=a=b"}},
        {"no = does nothing", OSC + "1337;SetMark" + ST, "", {}},
        {"inline image with bad base64", OSC + "1337;File=inline=1:a" + ST, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OscRig rig;
        rig.feed(c.input);
        EXPECT_EQ(rig.host->replies, c.replies);
        EXPECT_EQ(rig.host->events, c.events);
    }
}

TEST(TerminalOsc, RepliesUseEightBitFramingWhenAsked) {
    OscRig rig;
    rig.t->modes().cc.send8bit = true;
    rig.host->clipboard = std::vector<std::uint8_t>{'h', 'i'};
    rig.feed(OSC + "52;;?" + ST + OSC + "10;?" + ST);
    EXPECT_EQ(rig.host->replies, "\x9d"
                                 "52;c;aGk=\x9c\x9d"
                                 "10;" +
                                     Color::defaultForeground().formatAsXcolor() + "\x9c");
}

TEST(TerminalOsc, QueriesUseTheDelegatesColoursAndClipboard) {
    OscRig rig;
    rig.host->colors = std::pair{Color::fromBytes(1, 2, 3), Color::fromBytes(4, 5, 6)};
    rig.feed(OSC + "10;?" + ST);
    EXPECT_EQ(rig.host->replies, OSC + "10;rgb:0101/0202/0303" + ST);

    rig.host->replies.clear();
    rig.feed(OSC + "52;c;?" + ST);
    EXPECT_EQ(rig.host->replies, "") << "no clipboard data: no reply";
    rig.host->clipboard = std::vector<std::uint8_t>{'h', 'i'};
    rig.feed(OSC + "52;s0;?" + ST);
    EXPECT_EQ(rig.host->replies, OSC + "52;s0;aGk=" + ST);
}

TEST(TerminalOsc, DirectoryNeedsATrustedProcess) {
    OscRig rig;
    rig.host->trusted = false;
    rig.feed(OSC + "7;file://host/tmp" + ST);
    EXPECT_FALSE(rig.t->reports().hostCurrentDirectory);
    EXPECT_TRUE(rig.host->events.empty());
}

TEST(TerminalOsc, PaletteResetRestoresOneEntry) {
    OscRig rig;
    const Color original = rig.t->palette().ansiColors[3];
    rig.feed(OSC + "4;3;#123456;4;#654321" + ST + OSC + "104;3" + ST);
    EXPECT_EQ(rig.t->palette().ansiColors[3], original);
    EXPECT_EQ(rig.t->palette().ansiColors[4], Color::fromBytes(0x65, 0x43, 0x21));
    rig.feed(OSC + "5;1;#010203;2;#010203" + ST + OSC + "105;1" + ST);
    EXPECT_EQ(rig.t->palette().specialColors.count(257), 0u);
    EXPECT_EQ(rig.t->palette().specialColors.count(258), 1u);
    rig.feed(OSC + "105" + ST);
    EXPECT_TRUE(rig.t->palette().specialColors.empty());
}

TEST(TerminalOsc, PromptStartRestoresTheDefaultCursorStyle) {
    OscRig rig;
    rig.t->setDefaultCursorStyle(CursorStyle::blinkBlock);
    rig.t->options().cursorStyle = CursorStyle::steadyBar;
    rig.feed(OSC + "133;A" + ST);
    EXPECT_EQ(rig.t->options().cursorStyle, CursorStyle::blinkBlock);
    EXPECT_EQ(rig.host->events,
              (std::vector<std::string>{"style " + std::to_string(int(CursorStyle::blinkBlock)),
                                        "mark 0"}));
}

// Which cells of the first rows carry a link: '-' none, otherwise the link's target initial.
std::vector<std::string> linkRows(Terminal &t, std::int64_t from, std::int64_t count) {
    std::vector<std::string> out;
    for (std::int64_t r = from; r < from + count; ++r) {
        std::string row;
        BufferLine &line = t.activeBuffer().lines()[r];
        for (std::int64_t c = 0; c < t.cols(); ++c) {
            const auto payload = t.getPayload(line[c]);
            const auto target = payload ? Terminal::parseHyperlinkPayload(*payload) : std::nullopt;
            row += target && !target->empty() ? (*target)[0] : '-';
        }
        out.push_back(row);
    }
    return out;
}

struct LinkCase {
    const char *name;
    std::string input;
    std::vector<std::string> rows; // the screen's rows
};

TEST(TerminalOsc, HyperlinksStampTheCellsFromStartToCursor) {
    const LinkCase cases[] = {
        {"same row: the cells written and the one under the cursor",
         OSC + "8;;x" + ST + "ab" + OSC + "8;;" + ST,
         {"xxx-------", "----------"}},
        {"start and end at the same column stamps nothing",
         "\x1b[1;6H" + OSC + "8;;x" + ST + OSC + "8;;" + ST,
         {"----------", "----------"}},
        {"across rows: to the edge, then from column 0",
         "\x1b[1;8H" + OSC + "8;;y" + ST + "abcde" + OSC + "8;;" + ST,
         {"-------yyy", "yyy-------"}},
        {"a new start replaces the pending link",
         OSC + "8;;x" + ST + "ab" + OSC + "8;;z" + ST + "cd" + OSC + "8;;" + ST,
         {"--zzz-----", "----------"}},
        {"an end without a start does nothing",
         "ab" + OSC + "8;;" + ST,
         {"----------", "----------"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OscRig rig(10, 2);
        rig.feed(c.input);
        EXPECT_EQ(linkRows(*rig.t, rig.t->activeBuffer().yBase(), 2), c.rows);
    }
}

TEST(TerminalOsc, HyperlinkSurvivesScrollingIntoTheScrollback) {
    OscRig rig(10, 2);
    rig.feed("\x1b[2;1H" + OSC + "8;;x" + ST + "ab\r\n\r\ncd" + OSC + "8;;" + ST);
    const std::int64_t start = rig.t->activeBuffer().yBase() - 2;
    ASSERT_GE(start, 0);
    EXPECT_EQ(linkRows(*rig.t, start + 1, 3),
              (std::vector<std::string>{"xxxxxxxxxx", "xxxxxxxxxx", "xxx-------"}));
    const BufferLine &first = rig.t->activeBuffer().lines()[start + 1];
    EXPECT_EQ(first.usedCols(), 10);
}

// Link codes are 16 bits wide: a long session must keep getting them by freeing the codes of
// links that scrolled away or were overwritten, never those still on the screen or in the
// scrollback.
TEST(TerminalOsc, LinksKeepWorkingAfterMoreLinksThanCodes) {
    constexpr int total = 200000;
    struct Case {
        const char *name;
        const char *separator; // after each link
    };
    const Case cases[] = {
        {"each link on its own line, scrolled into the scrollback and out", "\r\n"},
        {"each link printed over the last one", "\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OscRig rig(20, 3);
        std::string input;
        for (int i = 0; i < total; ++i) {
            const std::string n = std::to_string(i);
            input += OSC + "8;;http://h/" + n + ST + "L" + n + OSC + "8;;" + ST + c.separator;
        }
        rig.feed(input);
        auto &buffer = rig.t->activeBuffer();
        // Every link still held by a line resolves to its own target.
        int seen = 0;
        for (std::int64_t r = 0; r < buffer.lines().count(); ++r) {
            const BufferLine &line = buffer.lines()[r];
            const std::string text = [&] {
                std::string out;
                for (std::int64_t k = 1;
                     k < line.count() && line[k].code() >= '0' && line[k].code() <= '9'; ++k)
                    out += char(line[k].code());
                return out;
            }();
            if (line[0].code() != 'L' || text.empty())
                continue;
            ++seen;
            const auto payload = rig.t->getPayload(line[0]);
            ASSERT_TRUE(payload.has_value()) << "link L" << text << " lost its target";
            EXPECT_EQ(Terminal::parseHyperlinkPayload(*payload), "http://h/" + text);
        }
        EXPECT_GT(seen, 0);
        // The last link is on the screen, under the row the cursor sits on or on it.
        const std::int64_t row = buffer.yBase() + buffer.y() - (c.separator[1] == '\n' ? 1 : 0);
        const auto last = rig.t->getPayload(buffer.lines()[row][0]);
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(Terminal::parseHyperlinkPayload(*last), "http://h/" + std::to_string(total - 1));
        EXPECT_LT(rig.t->payloads().map.size(), std::size_t(PayloadStore::maxCode));
    }
}

TEST(TerminalOsc, HyperlinkPayloadSplitsAtTheFirstSemicolon) {
    EXPECT_EQ(Terminal::parseHyperlinkPayload("id=1;http://a;b"), "http://a;b");
    EXPECT_EQ(Terminal::parseHyperlinkPayload(";"), "");
    EXPECT_EQ(Terminal::parseHyperlinkPayload("nothing"), std::nullopt);
}

TEST(TerminalOsc, ClipboardKeepsTheParserStringLimit) {
    OscRig rig;
    // A write just over the parser's limit is dropped whole; one inside it arrives.
    const std::size_t limit = EscapeSequenceParser::maxStringLength;
    std::string big(limit - 5 - (limit - 5) % 4, 'A');
    rig.feed(OSC + "52;c;" + big + ST);
    ASSERT_EQ(rig.host->events.size(), 1u);
    rig.host->events.clear();
    big += "AAAA";
    rig.feed(OSC + "52;c;" + big + ST);
    EXPECT_TRUE(rig.host->events.empty());
}

TEST(TerminalBase64, StrictRoundTrip) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"", std::string()},     {"aGk=", "hi"},
        {"aA==", "h"},           {"aGVsbG8=", "hello"},
        {"aGk", std::nullopt},   {"aG=k", std::nullopt},
        {"a===", std::nullopt},  {"aGk=aGk=", std::nullopt},
        {"aG\nk", std::nullopt}, {"aGk-", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = base64Decode(c.text);
        ASSERT_EQ(decoded.has_value(), c.bytes.has_value());
        if (decoded) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes);
            EXPECT_EQ(base64Encode(*decoded), c.text);
        }
    }
}

} // namespace
