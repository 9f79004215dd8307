/*
 * Asks for answers to window queries on an 80 by 24 grid and compares the whole reply, or its
 * absence when the query is refused or no cell size is known.
 */
#include "terminal/view/WindowReports.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using Kind = WindowManipulationCommand::Kind;

TEST(WindowReports, PixelSizesComeFromThePublishedMetrics) {
    struct Case {
        const char *name;
        Kind kind;
        UICacheSnapshot ui;
        std::string csi;
        std::optional<std::string> expected;
    };
    // Replies give height before width. At scale 2 the area is 17 * 24 * 2 = 816 by 8 * 80 * 2 =
    // 1280. The 8-bit case splits its literal because a hex escape would swallow the digit 6 after
    // it.
    const Case cases[] = {
        {"text area at scale 2",
         Kind::reportTextAreaPixelDimension,
         {8, 17, 2},
         "\x1b[",
         "\x1b[4;816;1280t"},
        {"cell at scale 2", Kind::reportCellSizeInPixels, {8, 17, 2}, "\x1b[", "\x1b[6;34;16t"},
        {"8-bit introducer",
         Kind::reportCellSizeInPixels,
         {8, 17, 2},
         "\x9b",
         "\x9b"
         "6;34;16t"},
        // The area rounds, the cell truncates.
        {"area rounds",
         Kind::reportTextAreaPixelDimension,
         {7.3, 15.5, 1},
         "\x1b[",
         "\x1b[4;372;584t"},
        {"cell truncates", Kind::reportCellSizeInPixels, {7.7, 15.5, 1}, "\x1b[", "\x1b[6;15;7t"},
        {"screen size refused",
         Kind::reportSizeOfScreenInPixels,
         {8, 17, 2},
         "\x1b[",
         std::nullopt},
        {"moves refused", Kind::moveWindowTo, {8, 17, 2}, "\x1b[", std::nullopt},
        {"no cell yet", Kind::reportCellSizeInPixels, {0, 0, 2}, "\x1b[", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowReports::answer({c.kind, 0, 0}, c.ui, 80, 24, c.csi), c.expected) << c.name;
}
