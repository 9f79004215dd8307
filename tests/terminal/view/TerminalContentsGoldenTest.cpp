// Screens drawn offscreen and compared with PNGs kept in tests/fixtures/terminal-draw (each one
// looked at when it was made; PICTAVO_UPDATE_GOLDENS=1 writes them again).
#include "DrawTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::DrawnTerminal;

namespace {

// The name becomes the stem of the golden's name, and the bytes are fed unchanged, so line ends in
// them must be spelled \r\n.
struct Screen {
    const char *name;
    std::int64_t cols, rows;
    std::string bytes;
};

// Seven rows for a screen of seven: the last has no line end, which would scroll the top row away.
std::string boxSheet() {
    std::string s = "\x1b[36m";
    // A frame of light, heavy, double and rounded boxes joined to tees and crosses.
    s += "┌─┬─┐ ┏━┳━┓ ╔═╦═╗ ╭─╮\r\n";
    s += "│ │ │ ┃ ┃ ┃ ║ ║ ║ │ │\r\n";
    s += "├─┼─┤ ┣━╋━┫ ╠═╬═╣ ╰─╯\r\n";
    s += "└─┴─┘ ┗━┻━┛ ╚═╩═╝ ╱╲╳\r\n";
    s += "╒═╤═╕ ┍━┯━┑ ┄┅┈┉╌╍ ┆┇┊┋╎╏\r\n";
    // U+2580 to U+259F, 32 characters that exactly fill the 32 columns.
    s += "\x1b[33m▀▁▂▃▄▅▆▇█▉▊▋▌▍▎▏▐░▒▓▔▕▖▗▘▙▚▛▜▝▞▟\r\n";
    // The escapes ending in b0 to b7 are UTF-8 for U+E0B0 to U+E0B7. Foreground 34 after
    // background 44 continues the label's blue into the separator.
    s += "\x1b[0m\x1b[44m\x1b[37m main \x1b[0m\x1b[34m\xee\x82\xb0\x1b[0m \xee\x82\xb1 ";
    s += "\x1b[45m\x1b[30m\xee\x82\xb6 git \xee\x82\xb4\x1b[0m "
         "\xee\x82\xb2\xee\x82\xb3\xee\x82\xb5\xee\x82\xb7";
    return s;
}

std::string lsColor() {
    return "$ ls --color\r\n"
           "\x1b[0m\x1b[01;34mbin\x1b[0m  \x1b[01;32mbuild.sh\x1b[0m  \x1b[01;36mlatest\x1b[0m  "
           "README.md  \x1b[01;31marchive.tar.gz\x1b[0m\r\n"
           "\x1b[01;35mlogo.png\x1b[0m  \x1b[30;42mshared\x1b[0m  \x1b[37;41msetuid\x1b[0m  "
           "\x1b[40;33;01mtty0\x1b[0m\r\n$ ";
}

std::string vimSplit() {
    std::string s = "\x1b[?1049h\x1b[H\x1b[2J";
    const char *left[] = {"#include <cstdio>", "", "int main() {", "    puts(\"hi\");",
                          "    return 0;",     "}"};
    for (int r = 0; r < 6; ++r) {
        // Cursor addresses count from 1, hence r + 1.
        s += "\x1b[" + std::to_string(r + 1) + ";1H";
        if (r == 0)
            s += "\x1b[35m#include\x1b[0m \x1b[31m<cstdio>\x1b[0m";
        else
            s += left[r];
        // Placed by address, so the divider stands in column 20 however short the left text is.
        s += "\x1b[" + std::to_string(r + 1) + ";20H\x1b[7m│\x1b[0m";
        s += r < 2 ? std::string("notes line ") + char('1' + r) : "\x1b[94m~\x1b[0m";
    }
    s += "\x1b[7;1H\x1b[1;7mmain.cpp          \x1b[0m\x1b[7m notes.txt         \x1b[0m";
    // The final move leaves the cursor on the "m" of "main", row 3 column 5.
    s += "\x1b[8;1H-- INSERT --\x1b[3;5H";
    return s;
}

// Each line's size escape precedes its text. The tall line is sent twice, as top half (#3) and
// bottom half (#4), and "Double width" takes 12 * 2 = 24 columns, the full screen.
std::string doubleLines() {
    return "\x1b#6Double width\r\n\x1b#3Tall \x1b[1mbold\x1b[0m\r\n\x1b#4Tall "
           "\x1b[1mbold\x1b[0m\r\nsingle \xe7\x95\x8c wide";
}

// The number after 4: picks the underline's style; 58;5;196 colours the underline alone, not the
// text.
std::string underlines() {
    return "\x1b[4:1msingle\x1b[0m \x1b[4:2mdouble\x1b[0m \x1b[4:3mcurly\x1b[0m\r\n"
           "\x1b[4:4mdotted\x1b[0m \x1b[4:5mdashed\x1b[0m \x1b[4:3;58;5;196mred curl\x1b[0m\r\n"
           "\x1b[9mstruck\x1b[0m \x1b[1;3mbold italic\x1b[0m \x1b[7mreverse\x1b[0m";
}

class TerminalContentsGolden : public ::testing::TestWithParam<double> {};

TEST_P(TerminalContentsGolden, ScreensMatchTheirGoldens) {
    const double scale = GetParam();
    const Screen screens[] = {
        {"ls-color", 56, 4, lsColor()},      {"vim-split", 40, 8, vimSplit()},
        {"box-sheet", 32, 7, boxSheet()},    {"double-lines", 24, 4, doubleLines()},
        {"underlines", 32, 3, underlines()},
    };
    for (const Screen &screen : screens) {
        // A new terminal for each screen keeps modes such as vimSplit's alternate screen out of
        // the next.
        DrawnTerminal t(screen.cols, screen.rows, scale);
        t.terminal.feed(screen.bytes);
        // The scale is truncated: 2.0 gives "ls-color@2x", but 1.5 would share "@1x" with 1.0.
        pictavo::term::test::expectMatchesGolden(t.render(), std::string(screen.name) + "@" +
                                                                 std::to_string(int(scale)) + "x");
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TerminalContentsGolden, ::testing::Values(1.0, 2.0));

} // namespace
