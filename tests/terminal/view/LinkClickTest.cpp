/*
 * Checks how a click on a link becomes a target to open. The first tests cover the two decisions
 * on their own: splitting a hyperlink payload into URL and parameters, and judging whether a match
 * may be opened given the highlight mode, the modifier and the current highlight. The fixture
 * tests then feed real escape sequences to a small terminal and ask for the link under a position,
 * and check which rows a highlight change marks for redrawing.
 */
#include "terminal/view/LinkClick.h"

#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

TEST(LinkClick, PayloadGrammar) {
    using Params = std::map<std::string, std::string>;
    struct Case {
        const char *payload;
        std::optional<LinkTarget> expected;
    };
    const Case cases[] = {
        {"id=7:tag=a;https://x.example/p",
         LinkTarget{"https://x.example/p", {{"id", "7"}, {"tag", "a"}}}},
        {";https://x.example", LinkTarget{"https://x.example", {}}},
        {"https://x.example", std::nullopt},
        {"id=7;", LinkTarget{"", {{"id", "7"}}}},
        {"id=1;https://x.example;x", LinkTarget{"https://x.example", {{"id", "1"}}}},
        {"a=:=b:c=d;u", LinkTarget{"u", {{"c", "d"}}}},
        {"a==b;u", LinkTarget{"u", {{"a", "b"}}}},
        {"k=1:k=2;u", LinkTarget{"u", {{"k", "2"}}}},
        {"a=b=c;u", LinkTarget{"u", Params{}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkClick::urlAndParamsFrom(c.payload), c.expected) << c.payload;
}

TEST(LinkClick, WhichMatchesAClickMayOpen) {
    LinkMatch explicitLink, implicitLink;
    explicitLink.isExplicit = true;
    explicitLink.rowRanges = {{3, {2, 9}}};
    implicitLink.rowRanges = {{4, {0, 5}}};
    // Covers the same cells as explicitLink: row 3, columns 2 to 9. The implicit link lies on row
    // 4, so this highlight does not make it clickable.
    const LinkClick::Highlight onExplicit = std::vector<LinkRowRange>{{3, 2, 9}};
    const LinkClick::Highlight none;
    using M = LinkHighlightMode;
    struct Case {
        M mode;
        const LinkMatch *match;
        bool modifier;
        const LinkClick::Highlight *highlight;
        bool expected;
    };
    // The hover modes need the match itself to be highlighted. The always modes need no highlight
    // but accept only explicit links. The modes with a modifier also need the key held.
    const Case cases[] = {
        {M::hover, &explicitLink, false, &none, false},
        {M::hover, &explicitLink, false, &onExplicit, true},
        {M::hover, &implicitLink, false, &onExplicit, false},
        {M::hoverWithModifier, &explicitLink, false, &onExplicit, false},
        {M::hoverWithModifier, &explicitLink, true, &onExplicit, true},
        {M::always, &explicitLink, false, &none, true},
        {M::always, &implicitLink, false, &none, false},
        {M::alwaysWithModifier, &explicitLink, false, &none, false},
        {M::alwaysWithModifier, &explicitLink, true, &none, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkClick::linkVisibleForClick(c.mode, *c.match, c.modifier, *c.highlight),
                  c.expected)
            << int(c.mode) << " explicit " << c.match->isExplicit << " modifier " << c.modifier;
}

class LinkClickTerminal : public ::testing::Test {
protected:
    LinkClickTerminal() {
        TerminalOptions o;
        // Wide enough for the first fed line, 28 columns, to stay on one row; the positions in the
        // tests count on that.
        o.cols = 60;
        o.rows = 5;
        terminal = std::make_unique<Terminal>(nullptr, o);
    }
    std::unique_ptr<Terminal> terminal;
    HostLock lock;
};

TEST_F(LinkClickTerminal, ExplicitLinksOpenTheirUrlAndImplicitOnesTheirText) {
    // Row 0 holds "explicit" in columns 0 to 7, a space, then the plain URL from column 9. The
    // ";y" in the first URI is there to be cut off, as the payload grammar does.
    terminal->feed("\x1b]8;id=1;https://a.example/x;y\x1b\\explicit\x1b]8;;\x1b\\ "
                   "https://b.example/z\r\n\x1b]8;;nosemicolon\x1b\\broken\x1b]8;;\x1b\\");
    const auto always = LinkHighlightMode::always;
    EXPECT_EQ(LinkClick::linkForClick(*terminal, lock, {2, 0}, false, always, std::nullopt),
              (LinkTarget{"https://a.example/x", {{"id", "1"}}}));
    // An implicit URL opens only while highlighted in a hover mode.
    EXPECT_FALSE(LinkClick::linkForClick(*terminal, lock, {12, 0}, false, always, std::nullopt));
    // The end column is exclusive: the URL has 19 characters, so it covers 9 to 27 and ends at 28.
    const LinkClick::Highlight url = std::vector<LinkRowRange>{{0, 9, 28}};
    EXPECT_EQ(
        LinkClick::linkForClick(*terminal, lock, {12, 0}, false, LinkHighlightMode::hover, url),
        (LinkTarget{"https://b.example/z", {}}));
    EXPECT_FALSE(LinkClick::linkForClick(*terminal, lock, {12, 0}, false, LinkHighlightMode::hover,
                                         std::nullopt));
    // Without parameters: the URI alone and an empty map.
    const auto broken =
        LinkClick::linkForClick(*terminal, lock, {1, 1}, false, always, std::nullopt);
    EXPECT_EQ(broken, (LinkTarget{"nosemicolon", {}}));
}

TEST_F(LinkClickTerminal, HighlightChangeDamagesEachVisibleRowOnce) {
    // Empties the mailbox first, so that what is read below comes from the highlight change alone.
    terminal->renderMailbox()->clear();
    // The old and the new highlight are different columns of the same row, so the damage must
    // start and end at row 2.
    LinkClick::invalidateLinkHighlight(*terminal, std::vector<LinkRowRange>{{2, 0, 4}},
                                       std::vector<LinkRowRange>{{2, 5, 9}});
    EXPECT_EQ(terminal->renderMailbox()->refreshStart, 2);
    EXPECT_EQ(terminal->renderMailbox()->refreshEnd, 2);
    EXPECT_EQ(terminal->renderMailbox()->scrollInvariantStart, 2);

    // Rows beyond the viewport are not damaged.
    terminal->renderMailbox()->clear();
    // Row 40 lies far outside the five-row terminal, and the new highlight is absent, so nothing
    // is left to redraw.
    LinkClick::invalidateLinkHighlight(*terminal, std::vector<LinkRowRange>{{40, 0, 4}},
                                       std::nullopt);
    EXPECT_TRUE(terminal->renderMailbox()->isEmpty());
}

} // namespace
