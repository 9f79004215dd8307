#include "terminal/view/LinkHover.h"

#include "terminal/core/Terminal.h"
#include "terminal/view/CellStyleMapper.h"
#include "terminal/view/ColorMap.h"
#include "terminal/view/RowBuilder.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

std::string rangesText(const LinkClick::Highlight &h) {
    if (!h)
        return "none";
    std::string out;
    for (const LinkRowRange &r : *h)
        out += std::to_string(r.row) + ":" + std::to_string(r.start) + "-" +
               std::to_string(r.end) + " ";
    return out;
}

class LinkHoverTerminal : public ::testing::Test {
protected:
    LinkHoverTerminal() {
        TerminalOptions o;
        o.cols = 20;
        o.rows = 5;
        terminal = std::make_unique<Terminal>(nullptr, o);
        // An explicit link on row 0 (columns 4…7), a URL wrapped from row 1 into row 2.
        terminal->feed("see \x1b]8;;https://a.example\x1b\\here\x1b]8;;\x1b\\ now\r\n"
                       "go https://b.example/abcdefgh x");
    }
    std::unique_ptr<Terminal> terminal;
    ColorMap colors;
    CellStyleMapper styles{colors};
    RowBuilder rows{colors, styles};
};

TEST_F(LinkHoverTerminal, HighlightFollowsModeModifierAndPosition) {
    using M = LinkHighlightMode;
    struct Case {
        M mode;
        std::optional<Position> at;
        bool command;
        const char *expected;
    };
    const Case cases[] = {
        {M::hover, Position{5, 0}, false, "0:4-8 "},
        {M::hover, Position{1, 0}, false, "none"},
        {M::hover, std::nullopt, false, "none"},
        // A link found in the text, across the soft wrap: both of its rows.
        {M::hover, Position{10, 1}, false, "1:3-20 2:0-9 "},
        {M::hover, Position{2, 2}, false, "1:3-20 2:0-9 "},
        {M::hoverWithModifier, Position{5, 0}, false, "none"},
        {M::hoverWithModifier, Position{5, 0}, true, "0:4-8 "},
        // The always modes mark links by themselves and highlight nothing on hover.
        {M::always, Position{5, 0}, true, "none"},
        {M::alwaysWithModifier, Position{5, 0}, true, "none"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rangesText(LinkHover::rangesAt(*terminal, c.mode, c.at, c.command)),
                  c.expected)
            << int(c.mode) << " at " << (c.at ? c.at->col : -1) << "," << (c.at ? c.at->row : -1)
            << " command " << c.command;
}

TEST_F(LinkHoverTerminal, OnlyAChangeIsStoredAndRedrawn) {
    rows.linkHighlightMode = LinkHighlightMode::hover;
    auto &mailbox = *terminal->renderMailbox();
    mailbox.clear();
    EXPECT_TRUE(LinkHover::update(*terminal, rows, colors.lock(), Position{5, 0}, false));
    EXPECT_EQ(rangesText(rows.linkHighlight), "0:4-8 ");
    EXPECT_EQ(mailbox.refreshStart, 0);
    EXPECT_EQ(mailbox.refreshEnd, 0);

    // Another cell of the same link: nothing to redraw.
    mailbox.clear();
    EXPECT_FALSE(LinkHover::update(*terminal, rows, colors.lock(), Position{7, 0}, false));
    EXPECT_TRUE(mailbox.isEmpty());

    // On to the wrapped URL: the old row and both new rows are redrawn.
    mailbox.clear();
    EXPECT_TRUE(LinkHover::update(*terminal, rows, colors.lock(), Position{4, 1}, false));
    EXPECT_EQ(mailbox.refreshStart, 0);
    EXPECT_EQ(mailbox.refreshEnd, 2);

    // Off every link: cleared once, then nothing more.
    EXPECT_TRUE(LinkHover::update(*terminal, rows, colors.lock(), Position{0, 3}, false));
    EXPECT_FALSE(rows.linkHighlight);
    EXPECT_FALSE(LinkHover::update(*terminal, rows, colors.lock(), std::nullopt, false));
}

} // namespace
