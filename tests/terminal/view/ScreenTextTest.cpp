#include "terminal/view/ScreenText.h"

#include "terminal/core/Terminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using Change = ScreenText::Change;

namespace {

ScreenText screen(std::vector<QString> rows, std::int64_t topLine = 0, bool alternate = false) {
    ScreenText s;
    s.rows = std::move(rows);
    s.topLine = topLine;
    s.alternate = alternate;
    return s;
}

// Applies `changes` in order to `text`, checking that each removed span is what the text held.
QString apply(QString text, const std::vector<Change> &changes) {
    for (const Change &c : changes) {
        EXPECT_EQ(text.mid(c.position, c.removed.size()), c.removed);
        text.replace(c.position, c.removed.size(), c.inserted);
    }
    return text;
}

} // namespace

// What a screen reader is told between two screens: new output only, lines that scrolled off
// the top removed first, and every list of changes turns the old text into the new one.
TEST(ScreenText, ChangesTellWhatWasWritten) {
    struct Case {
        const char *name;
        ScreenText before, after;
        std::vector<Change> expected;
    };
    const Case cases[] = {
        {"nothing changed", screen({"$ ls", "a b"}), screen({"$ ls", "a b"}), {}},
        {"a typed letter echoed", screen({"$ l"}), screen({"$ ls"}), {{3, "", "s"}}},
        {"output on new rows",
         screen({"$ ls"}),
         screen({"$ ls", "a b", "$ "}),
         {{4, "", "\na b\n$ "}}},
        {"backspace", screen({"$ ls"}), screen({"$ l"}), {{3, "s", ""}}},
        {"a rewritten span", screen({"50%", "x"}), screen({"75%", "x"}), {{0, "50", "75"}}},
        {"a full screen scrolls by two",
         screen({"one", "two", "three", "$ "}, 10),
         screen({"three", "four", "$ done", "$ "}, 12),
         {{0, "one\ntwo\n", ""}, {6, "", "four\n$ done\n"}}},
        {"scrolled back by one",
         screen({"b", "c"}, 5),
         screen({"a", "b"}, 4),
         {{0, "", "a\n"}, {3, "\nc", ""}}},
        {"the other screen",
         screen({"$ vim"}, 3),
         screen({"~", "~"}, 0, true),
         {{0, "$ vim", "~\n~"}}},
        {"the first screen heard", ScreenText{}, screen({"$ "}), {{0, "", "$ "}}},
        {"a surrogate pair kept whole",
         screen({QString::fromUtf8("\xF0\x9F\x98\x80")}),
         screen({QString::fromUtf8("\xF0\x9F\x98\x81")}),
         {{0, QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x81")}}},
    };
    for (const Case &c : cases) {
        const auto changes = ScreenText::changes(c.before, c.after);
        EXPECT_EQ(changes, c.expected) << c.name;
        EXPECT_EQ(apply(c.before.joined(), changes), c.after.joined()) << c.name;
    }
}

// The screen of a terminal: rows without trailing blanks down to the caret's row, wide
// characters once, the caret's place in the joined text, and rows and offsets mapped both ways.
TEST(ScreenText, ReadsTheRowsDownToTheCaret) {
    TerminalOptions options;
    options.cols = 20;
    options.rows = 6;
    Terminal terminal(nullptr, options);
    terminal.feed(std::string("ab  \r\n\r\n\xE4\xB8\xAD\xE6\x96\x87x\r\n  "));
    const ScreenText s = ScreenText::read(terminal);
    ASSERT_EQ(s.rows, (std::vector<QString>{"ab", "", QString::fromUtf8("中文x"), ""}));
    EXPECT_EQ(s.joined(), QString::fromUtf8("ab\n\n中文x\n"));
    EXPECT_EQ(s.caret, 8); // the cursor's row has no text: its start
    EXPECT_EQ(s.offsetOfRow(2), 4);
    EXPECT_EQ(s.rowAt(4), 2u);
    EXPECT_EQ(s.rowAt(3), 1u);
    EXPECT_EQ(s.rowAt(7), 2u);

    terminal.feed(std::string("\x1b[3;4H")); // on the second half of 文
    EXPECT_EQ(ScreenText::read(terminal).caret, 4 + 2);
    terminal.feed(std::string("\x1b[2J\x1b[H"));
    const ScreenText cleared = ScreenText::read(terminal);
    EXPECT_EQ(cleared.rows, std::vector<QString>{""});
    EXPECT_EQ(cleared.caret, 0);
}
