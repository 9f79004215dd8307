/*
 * Checks how pasted text is split into writes: bracketed text is framed by start and end markers
 * and stripped of any it contains, while plain text passes through with its markers.
 */
#include "terminal/view/widget/PasteEncoder.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(PasteEncoder, BracketedTextCannotCloseTheBracket) {
    const std::string start = "\x1b[200~", end = "\x1b[201~";
    struct Case {
        const char *name;
        std::string text;
        bool bracketed;
        // One entry per write, in order; empty plain text gives no write, empty bracketed text
        // still gives both markers.
        std::vector<std::string> expected;
    };
    // Stripping must continue until no marker is left: taking ESC[201~ out of ESC[20 ESC[201~ 1~
    // joins the rest into a new ESC[201~.
    const Case cases[] = {
        {"plain", "ls -l\n", false, {"ls -l\n"}},
        {"plain keeps markers", "a" + end + "b", false, {"a" + end + "b"}},
        {"plain empty", "", false, {}},
        {"bracketed", "ls -l\nrm x\r\n", true, {start, "ls -l\nrm x\r\n", end}},
        {"bracketed empty", "", true, {start, end}},
        {"end marker inside",
         "echo safe" + end + "rm -rf ~\n",
         true,
         {start, "echo saferm -rf ~\n", end}},
        {"both markers", start + "x" + end + end, true, {start, "x", end}},
        {"marker formed by removing another", "\x1b[20\x1b[201~1~; id", true, {start, "; id", end}},
        {"only markers", end + start, true, {start, end}},
        {"other escapes stay", "\x1b[31mred\x1b[0m", true, {start, "\x1b[31mred\x1b[0m", end}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PasteEncoder::writes(QString::fromStdString(c.text), c.bracketed), c.expected)
            << c.name;
}

TEST(PasteEncoder, TextIsComposed) {
    // e followed by a combining acute accent becomes é (C3 A9).
    const auto writes = PasteEncoder::writes(QString::fromUtf8("e\xcc\x81"), false);
    // Stops the test here on an empty result, which writes[0] would read past.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], "\xc3\xa9");
}
