// Links under a cell: OSC 8 hyperlinks found from any of their cells.
#include "terminal/Buffer.h"
#include "terminal/Terminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

struct Sink : TerminalDelegate {
    void send(Terminal &, std::span<const std::uint8_t>) override {}
};

struct Rig {
    std::shared_ptr<Sink> host = std::make_shared<Sink>();
    std::unique_ptr<Terminal> t;
    Rig(std::int64_t cols, std::int64_t rows) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        t = std::make_unique<Terminal>(host, o);
    }
    std::optional<LinkMatch> at(std::int64_t col, std::int64_t row,
                                LinkLookupMode mode = LinkLookupMode::explicitAndImplicit) {
        return t->linkMatch(LinkLookupLocation::onScreen(Position{col, row}), mode);
    }
};

const std::string OSC = "\x1b]";
const std::string ST = "\x1b\\";

TEST(LinkDetection, ExplicitLinksCoverTheirRun) {
    struct Case {
        const char *name;
        std::string input;
        std::int64_t col;
        std::optional<std::string> text;
        ColumnRange range;
    };
    const Case cases[] = {
        {"inside a link",
         "ab" + OSC + "8;id=1;http://x" + ST + "link" + OSC + "8;;" + ST,
         3,
         "http://x",
         {2, 7}},
        {"outside any link",
         "ab" + OSC + "8;;http://x" + ST + "link" + OSC + "8;;" + ST,
         0,
         std::nullopt,
         {}},
        {"neighbouring links split at the payload change",
         OSC + "8;;http://a" + ST + "aa" + OSC + "8;;http://b" + ST + "bb" + OSC + "8;;" + ST,
         3,
         "http://b",
         {2, 5}},
        {"a payload without ; is no link", OSC + "8;nolink" + ST, 0, std::nullopt, {}},
        {"the right half of a wide character",
         OSC + "8;;http://w" + ST + "\xe4\xb8\x80" + OSC + "8;;" + ST + " x",
         1,
         "http://w",
         {0, 2}},
        {"a column past the screen is clamped",
         "\x1b[1;8H" + OSC + "8;;http://e" + ST + "abc" + OSC + "8;;" + ST,
         50,
         "http://e",
         {7, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(10, 3);
        rig.t->feed(c.input);
        const auto match = rig.at(c.col, 0);
        ASSERT_EQ(match.has_value(), c.text.has_value());
        if (!match)
            continue;
        EXPECT_EQ(match->text, *c.text);
        EXPECT_EQ(match->range, c.range);
        EXPECT_TRUE(match->isExplicit);
        EXPECT_EQ(match->rowRanges, (std::vector<LinkMatch::RowRange>{{match->row, c.range}}));
        EXPECT_EQ(rig.t->link(LinkLookupLocation::onScreen(Position{c.col, 0}),
                              LinkLookupMode::explicitOnly),
                  c.text);
    }
}

TEST(LinkDetection, ScreenRowsCountFromTheViewport) {
    Rig rig(10, 2);
    rig.t->feed(OSC + "8;;http://old" + ST + "old" + OSC + "8;;" + ST + "\r\n\r\n\r\nnew");
    const std::int64_t yDisp = rig.t->buffer->yDisp();
    ASSERT_GE(yDisp, 2);
    EXPECT_EQ(rig.at(0, 0), std::nullopt);
    const auto viaBuffer = rig.t->linkMatch(LinkLookupLocation::inBuffer(Position{1, yDisp - 2}),
                                            LinkLookupMode::explicitOnly);
    ASSERT_TRUE(viaBuffer);
    EXPECT_EQ(viaBuffer->text, "http://old");
    EXPECT_EQ(viaBuffer->row, yDisp - 2);
    EXPECT_EQ(rig.t->linkMatch(LinkLookupLocation::inBuffer(Position{1, -5}),
                               LinkLookupMode::explicitOnly),
              viaBuffer)
        << "rows are clamped into the buffer";
}

} // namespace
