// What Look Up shows under a point: the trimmed selection at its earlier end, a link, or the
// word under the point across wraps; and the layout that centres each glyph on its cells.
#include "terminal/selection/LookUpTarget.h"

#include "SelectionTestSupport.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/selection/SelectionService.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::TerminalRig;

namespace {

// 8 x 16 cells in a view 5 rows high.
const LookUpGeometry geometry{8, 16, 80, 3.2};

// The centre of a screen cell in view coordinates (origin bottom-left).
std::pair<double, double> pointAt(std::int64_t col, std::int64_t row) {
    // Rows count down from the top while view coordinates count up from the bottom, hence the
    // subtraction. The 4 and 8 are half a cell of 8 x 16: cell (4, 0) gives x = 36 and y = 72.
    return {col * geometry.cellWidth + 4, geometry.viewHeight - row * geometry.cellHeight - 8};
}

std::optional<LookUpTarget> targetAt(TerminalRig &rig, SelectionService *selection,
                                     std::int64_t col, std::int64_t row) {
    const auto [x, y] = pointAt(col, row);
    return quickLookTarget(rig.terminal, selection, x, y, geometry);
}

} // namespace

TEST(LookUpTarget, FindsTheWordUnderThePoint) {
    struct Case {
        const char *name;
        std::int64_t cols;
        std::string text;
        std::int64_t col, row;
        std::optional<LookUpTarget> expected;
    };
    // The joined token fills columns 0 to 12, so column 13 is the blank after it. At 10 columns
    // "abcdefghijk" starts at column 2 of row 0 and leaves "ijk" on row 1; pointing at the "j"
    // must give the whole word and its start.
    const Case cases[] = {
        {"token with joiners", 20, "foo.bar-baz_1 x", 4, 0, LookUpTarget{"foo.bar-baz_1", 0, 0}},
        {"blank between words", 20, "foo.bar-baz_1 x", 13, 0, {}},
        {"word wrapped onto the next row", 10, "$ abcdefghijk", 1, 1,
         LookUpTarget{"abcdefghijk", 2, 0}},
        {"right half of a wide character", 20, "x \xE4\xB8\x80 y", 3, 0,
         LookUpTarget{"\xE4\xB8\x80", 2, 0}},
        {"outside the grid", 20, "word", 25, 0, {}},
        {"a link wins over the word", 40, "see https://example.com/a now", 10, 0,
         LookUpTarget{"https://example.com/a", 4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalRig rig(c.cols, 5);
        rig.feed(c.text);
        EXPECT_EQ(targetAt(rig, nullptr, c.col, c.row), c.expected);
    }
}

TEST(LookUpTarget, SelectionIsTrimmedAndPlacedAtItsEarlierEnd) {
    TerminalRig rig(20, 5);
    rig.feed("  hello \r\nnext");
    SelectionService selection(rig.terminal);
    // The range covers all of row 0 and stops before column 0 of row 1, so its text ends in a
    // newline.
    selection.setSelection({0, 1}, {0, 0}); // dragged upwards
    ASSERT_EQ(selection.getSelectedText(), "  hello \n");
    // Trimming changes the text but not the place: the target stays at column 0, where the
    // selection starts, although "hello" begins at column 2. The point lies on "next", which the
    // selection overrides.
    EXPECT_EQ(targetAt(rig, &selection, 2, 1), (LookUpTarget{"hello", 0, 0}));

    selection.setSelection({3, 0}, {3, 0}); // empty: the word under the point instead
    EXPECT_EQ(targetAt(rig, &selection, 1, 1), (LookUpTarget{"next", 0, 1}));
}

TEST(LookUpTarget, SelectionInTheScrollbackSitsAtTheTopRow) {
    TerminalRig rig(20, 5, 100);
    std::string text = "first words\r\n";
    for (int i = 0; i < 10; ++i)
        text += "line\r\n";
    rig.feed(text);
    SelectionService selection(rig.terminal);
    selection.setSelection({6, 0}, {11, 0});
    const auto [x, y] = pointAt(1, 1);
    const auto map = quickLookTargetForTest(rig.terminal, &selection, x, y, geometry);
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)["text"], "words");
    EXPECT_EQ((*map)["col"], 6);
    // Rows are relative to the view. Twelve rows on a screen of five leave seven above it, so the
    // selected row 0 comes out as -7, while y below is held to the top row.
    EXPECT_EQ((*map)["row"], -rig.buffer().yDisp());
    EXPECT_DOUBLE_EQ((*map)["x"].get<double>(), 48);
    EXPECT_DOUBLE_EQ((*map)["y"].get<double>(), 80 - 16 + 4); // top row, lifted by ceil(3.2)
    EXPECT_FALSE(quickLookTargetForTest(rig.terminal, &selection, x, y, LookUpGeometry{}));
}

TEST(LookUpTarget, LayoutCentresGlyphsOnTheirCells) {
    // The literal is split because a hex escape would otherwise take the following "e" as another
    // digit.
    const auto layout =
        quickLookAttributed("ab\xE4\xB8\x80"
                            "e\xCC\x81",
                            8, [](std::u32string_view, bool wide) { return wide ? 12.0 : 6.0; });
    ASSERT_EQ(layout.sequences.size(), 4u);
    EXPECT_EQ(layout.lead, 1);
    EXPECT_TRUE(layout.sequences[2].wide);
    EXPECT_EQ(layout.sequences[3].text, U"e\u0301");
    std::vector<double> kerning;
    for (const auto &s : layout.sequences)
        kerning.push_back(s.kerning);
    // A narrow glyph of 6 in a cell of 8 has 1 spare on each side, a wide one of 12 in 16 has 2.
    // Each kerning adds the glyph's own right side to the next one's left: 1 + 1, 1 + 2, 2 + 1,
    // and 1 alone at the end. The lead is the first glyph's left side.
    EXPECT_EQ(kerning, (std::vector<double>{2, 3, 3, 1}));

    const auto unsized =
        quickLookAttributed("ab", 0, [](std::u32string_view, bool) { return 6.0; });
    // Without a cell width there is nothing to centre on, so the result is 0 and not (0 - 6) / 2 =
    // -3.
    EXPECT_EQ(unsized.lead, 0);
    EXPECT_EQ(unsized.sequences[0].kerning, 0);
}
