/*
 * Checks which link is reported at a position under each reporting mode. A small terminal is fed
 * one hyperlink and one plain URL, and the table pairs modes and positions with the expected text
 * and whether the link is explicit.
 */
#include "terminal/view/LinkReport.h"

#include "terminal/core/Terminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

// A hyperlink with parameters on row 0 (columns 4…7) and a URL in plain text on row 1.
TEST(LinkReport, FindsTheLinksTheReportingModeAsksFor) {
    TerminalOptions o;
    o.cols = 40;
    o.rows = 4;
    Terminal terminal(nullptr, o);
    // The plain URL fills columns 3 to 23 of row 1, so the case at column 24 probes the blank
    // right after it. Its ";y" belongs to the reported text.
    terminal.feed("see \x1b]8;id=7;https://a.example/p\x1b\\here\x1b]8;;\x1b\\ now\r\n"
                  "go https://b.example/x;y z");
    struct Case {
        LinkReporting reporting;
        Position at;
        const char *text; // nullptr: nothing reported
        bool isExplicit;
    };
    const Case cases[] = {
        // A hyperlink reports its URI, without the parameters.
        {LinkReporting::implicit, {5, 0}, "https://a.example/p", true},
        {LinkReporting::explicitOnly, {7, 0}, "https://a.example/p", true},
        {LinkReporting::implicit, {6, 1}, "https://b.example/x;y", false},
        {LinkReporting::explicitOnly, {6, 1}, nullptr, false},
        {LinkReporting::none, {5, 0}, nullptr, false},
        {LinkReporting::implicit, {1, 0}, nullptr, false},
        {LinkReporting::implicit, {24, 1}, nullptr, false},
    };
    for (const Case &c : cases) {
        const auto link = LinkReport::at(terminal, c.reporting, c.at);
        SCOPED_TRACE(std::to_string(int(c.reporting)) + " at " + std::to_string(c.at.col) + "," +
                     std::to_string(c.at.row));
        if (!c.text) {
            // The streamed message is evaluated only when the check fails, that is when link holds
            // a value, so reading link->text is valid there.
            EXPECT_FALSE(link) << link->text;
            continue;
        }
        // Must be an ASSERT: the lines below dereference link. A failure ends the whole test, not
        // just this case.
        ASSERT_TRUE(link);
        EXPECT_EQ(link->text, c.text);
        EXPECT_EQ(link->isExplicit, c.isExplicit);
    }
}
