/*
 * Checks what a slice reports about the output fed between its construction and end(): the final
 * scroll position, the lines trimmed from the scrollback, whether the selection must be cleared,
 * and whether synchronized output is on. Each test creates the slice before feeding, as only that
 * output is to be reported.
 */
#include "terminal/view/FeedSlice.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

std::shared_ptr<HeadlessTerminal> makeTerminal(std::int64_t scrollback) {
    TerminalOptions options;
    options.cols = 80;
    options.rows = 25;
    options.scrollback = scrollback;
    return HeadlessTerminal::create(options);
}

// Each line ends in a line break, so the cursor is left on an empty row after the last: lines(60)
// takes up 61 rows.
std::string lines(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "line " + std::to_string(i) + "\r\n";
    return out;
}

} // namespace

TEST(FeedSlice, ManyScrolledLinesMakeOneReportWithTheFinalPosition) {
    auto headless = makeTerminal(1000);
    Terminal &terminal = headless->terminal();
    FeedSlice slice(terminal);
    terminal.feed(lines(500));
    const FeedSlice::Outcome out = slice.end(false);
    ASSERT_TRUE(out.scrolledTo);
    EXPECT_EQ(*out.scrolledTo, terminal.activeBuffer().yDisp());
    // 501 rows less the 25 on screen puts the position near 476; the scrollback of 1000 trims
    // nothing.
    EXPECT_GT(*out.scrolledTo, 400);
    EXPECT_FALSE(terminal.scrollNotificationBatching());

    FeedSlice quiet(terminal);
    terminal.feed("no scrolling");
    EXPECT_FALSE(quiet.end(false).scrolledTo);
}

TEST(FeedSlice, SelectionFollowsTrimmedScrollback) {
    struct Case {
        const char *name;
        std::string before;
        std::string slice;
        bool selectionActive;
        // Empty rather than zero when there is nothing to move the selection by.
        std::optional<std::int64_t> trimmed;
        bool clear;
    };
    // 25 rows and 10 lines of scrollback: the ring holds 35 lines.
    const Case cases[] = {
        {"three lines trimmed", lines(60), lines(3), true, 3, false},
        {"no selection", lines(60), lines(3), false, std::nullopt, false},
        {"alternate screen entered", lines(60), "\x1b[?1049h" + lines(3), true, std::nullopt,
         false},
        {"reset", lines(60),
         "\x1b"
         "c",
         true, std::nullopt, true},
        {"nothing trimmed", "", lines(3), true, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto headless = makeTerminal(10);
        Terminal &terminal = headless->terminal();
        // Fed before the slice starts, so its own trimming is not counted. 61 rows overfill the
        // 35-line ring, and from then on each new line drops one: three lines give 3.
        terminal.feed(c.before);
        FeedSlice slice(terminal);
        terminal.feed(c.slice);
        const FeedSlice::Outcome out = slice.end(c.selectionActive);
        EXPECT_EQ(out.trimmedLines, c.trimmed);
        EXPECT_EQ(out.clearSelection, c.clear);
    }
}

TEST(FeedSlice, ReportsSynchronizedOutput) {
    auto headless = makeTerminal(10);
    Terminal &terminal = headless->terminal();
    FeedSlice open(terminal);
    terminal.feed("\x1b[?2026h");
    EXPECT_TRUE(open.end(false).synchronizedOutputActive);
    // The mode is still on from the first slice; this one must report the state at its end.
    FeedSlice close(terminal);
    terminal.feed("\x1b[?2026l");
    EXPECT_FALSE(close.end(false).synchronizedOutputActive);
}
