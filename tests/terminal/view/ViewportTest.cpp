/*
 * Drives a viewport over a headless terminal and watches the first visible row, the user-scrolling
 * flag and what comes out of the hooks. Each test calls the fixture's fill first, which builds the
 * terminal, gives it a known number of lines and then attaches the viewport. On the normal screen
 * scrolling moves through the buffer; on the alternate screen the page calls send keys to the
 * program instead.
 */
#include "terminal/view/Viewport.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// 25 rows over a ring of `lines` lines.
class ViewportTest : public ::testing::Test {
protected:
    // A new screen has 25 rows with the cursor on the first, so n - 1 newlines give n lines. For
    // 100 lines, 24 of the 99 newlines walk down the screen and 75 scroll, leaving the last screen
    // at row 75. For 25 or fewer nothing is fed and the count stays 25. The scrollback must be
    // large enough to hold the lines, or the assertion stops the fill before a viewport exists.
    void fill(int lines, std::int64_t scrollback = 1000) {
        TerminalOptions options;
        options.rows = 25;
        options.scrollback = scrollback;
        headless = HeadlessTerminal::create(options);
        headless->feed(std::string(lines > 25 ? std::size_t(lines - 1) : 0, '\n'));
        ASSERT_EQ(terminal().activeBuffer().lines().count(), std::max(lines, 25));
        viewport = std::make_unique<Viewport>(
            terminal(), headless->hostLock(),
            Viewport::Hooks{[this](std::span<const std::uint8_t> bytes) {
                                sent.append(bytes.begin(), bytes.end());
                            },
                            [this](bool) { ++updates; },
                            [this](double position) { positions.push_back(position); }, [] {}});
    }
    Terminal &terminal() { return headless->terminal(); }
    std::int64_t yDisp() { return terminal().activeBuffer().yDisp(); }

    std::shared_ptr<HeadlessTerminal> headless;
    // Declared after the terminal's owner, so it is destroyed first, while the terminal it was
    // given still exists.
    std::unique_ptr<Viewport> viewport;
    std::string sent;
    int updates = 0;
    std::vector<double> positions;
};

} // namespace

TEST_F(ViewportTest, ScrollingClampsToTheScrollbackAndTracksTheUser) {
    fill(100);
    struct Step {
        const char *name;
        std::function<void(Viewport &)> action;
        std::int64_t yDisp;
        bool userScrolling;
    };
    // The steps build on each other: each starts at the row the one before left. With 100 lines
    // and 25 rows the bottom is row 75, so 500 clamps to 75 and -3 to 0. A page is 25 rows, 10 to
    // 35 and back. Half way is 0.5 * 75 = 37.5, cut to 37. The flag is clear only at the bottom
    // row.
    const Step steps[] = {
        {"past the bottom", [](Viewport &v) { v.scrollTo(500); }, 75, false},
        {"above the top", [](Viewport &v) { v.scrollTo(-3); }, 0, true},
        {"down ten", [](Viewport &v) { v.scrollDown(10); }, 10, true},
        {"page down", [](Viewport &v) { v.pageDown(); }, 35, true},
        {"page up", [](Viewport &v) { v.pageUp(); }, 10, true},
        {"up past the top", [](Viewport &v) { v.scrollUp(50); }, 0, true},
        {"half way", [](Viewport &v) { v.scrollToPosition(0.5); }, 37, true},
        {"to the end", [](Viewport &v) { v.scrollToPosition(1.0); }, 75, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.action(*viewport);
        EXPECT_EQ(yDisp(), s.yDisp);
        EXPECT_EQ(viewport->userScrolling(), s.userScrolling);
    }
    // On the normal screen paging moves the view and sends the program nothing.
    EXPECT_TRUE(sent.empty());
}

TEST_F(ViewportTest, PositionThumbAndNotifications) {
    // An even bottom row makes the middle exact: 37 / 74 = 0.5.
    fill(99); // bottom row 74
    viewport->scrollTo(0);
    EXPECT_DOUBLE_EQ(viewport->scrollPosition(), 0.0);
    viewport->scrollTo(37);
    EXPECT_DOUBLE_EQ(viewport->scrollPosition(), 0.5);
    EXPECT_DOUBLE_EQ(viewport->thumbSize(), 25.0 / 99);
    EXPECT_TRUE(viewport->canScroll());

    const int updatesBefore = updates;
    const std::size_t reportsBefore = positions.size();
    // Going to the row already shown must call neither the redraw hook nor the position hook.
    viewport->scrollTo(37);
    EXPECT_EQ(updates, updatesBefore) << "no move, no redraw";
    EXPECT_EQ(positions.size(), reportsBefore);
    viewport->scrollTo(74);
    EXPECT_DOUBLE_EQ(positions.back(), 1.0);
}

TEST_F(ViewportTest, ShortBufferCannotScroll) {
    fill(10);
    EXPECT_FALSE(viewport->canScroll());
    // All 25 lines fit in the 25 rows, so the thumb fills its track.
    EXPECT_GE(viewport->thumbSize(), 1.0);
    viewport->scrollUp(5);
    viewport->scrollToPosition(0.7);
    EXPECT_EQ(yDisp(), 0);
    EXPECT_EQ(updates, 0);
}

TEST_F(ViewportTest, AlternateScreenSendsPageKeys) {
    fill(100);
    // Private mode 1049 switches to the alternate screen, which has no scrollback to page through.
    headless->feed("\x1b[?1049h");
    viewport->pageUp();
    viewport->pageDown();
    EXPECT_EQ(sent, "\x1b[5~\x1b[6~");
    EXPECT_EQ(viewport->scrollPosition(), 0.0);
    EXPECT_EQ(viewport->thumbSize(), 0.0);
    EXPECT_FALSE(viewport->canScroll());
}

TEST_F(ViewportTest, ScrollbackCanBeTurnedOff) {
    fill(100);
    // No value is stored as a scrollback of 0, which leaves no line above the screen to scroll to.
    viewport->changeScrollback(std::nullopt);
    EXPECT_EQ(terminal().options().scrollback, 0);
    EXPECT_FALSE(viewport->canScroll());
    viewport->changeScrollback(200);
    EXPECT_EQ(terminal().options().scrollback, 200);
}

// Scrolled back, the user keeps reading the same lines while output arrives, also once the
// scrollback is full and its oldest lines go; back at the bottom, the live screen follows the
// output again.
TEST_F(ViewportTest, OutputLeavesAViewportScrolledBackWhereTheUserPutIt) {
    // A scrollback this small overflows during the 100 lines below, so later output drops the
    // oldest lines.
    fill(100, 100);
    // Takes the lock so that the row number and the line read at it belong together.
    const auto topText = [&] {
        return headless->hostLock().withLock([&] {
            return terminal().translateBufferLineToString(terminal().activeBuffer(), yDisp(), 0,
                                                          -1);
        });
    };
    for (int i = 0; i < 100; ++i)
        headless->feed("line " + std::to_string(i) + "\r\n");
    viewport->scrollTo(40);
    ASSERT_TRUE(viewport->userScrolling());
    const std::string reading = topText();
    // An empty line would equal any other empty line and make the comparison below prove nothing.
    ASSERT_FALSE(reading.empty());
    // Must stay below the 40 lines above the row being read, or that row itself would be dropped.
    for (int i = 0; i < 30; ++i)
        headless->feed("more " + std::to_string(i) + "\r\n");
    EXPECT_EQ(topText(), reading);
    EXPECT_TRUE(viewport->userScrolling());

    viewport->scrollToPosition(1.0);
    EXPECT_FALSE(viewport->userScrolling());
    headless->feed("last\r\n");
    EXPECT_EQ(yDisp(), terminal().activeBuffer().yBase());
}
