/*
 * Checks how a text cell holding U+10EEEE is turned into a reference to one tile of an image.
 * Colours carry the ids, and combining marks, looked up by their position in the diacritics table,
 * give row, column and the top byte of the image id. The tests cover the table first, then single
 * cells, and last a run of cells in which each result is handed to the next call as its left
 * neighbour.
 */
#include "terminal/graphics/KittyPlaceholderDecoder.h"

#include <gtest/gtest.h>

#include <set>

using namespace pictavo::term;
using AttrColor = Attribute::Color;

namespace {

// The foreground colour supplies the image id and the underline colour, if there is one, the
// placement id.
Attribute fg(AttrColor c, std::optional<AttrColor> underline = std::nullopt) {
    return Attribute(c, AttrColor::defaultColor(), CharacterStyle::none, UnderlineStyle::none,
                     underline);
}

} // namespace

TEST(KittyPlaceholder, DiacriticTableMatchesThePublishedList) {
    const auto &d = KittyPlaceholder::diacritics;
    ASSERT_EQ(d.size(), 297u);
    const std::pair<int, char32_t> samples[] = {
        {0, 0x0305},   {1, 0x030D},   {2, 0x030E},   {3, 0x0310},   {4, 0x0312},    {9, 0x034A},
        {100, 0x07EB}, {200, 0x20D4}, {255, 0xA8E5}, {256, 0xA8E6}, {295, 0x1D243}, {296, 0x1D244},
    };
    for (const auto &[i, scalar] : samples)
        EXPECT_EQ(d[std::size_t(i)], scalar) << i;
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));
    // A repeated mark would stand for two values at once, so the 297 entries must all differ.
    EXPECT_EQ(std::set<char32_t>(d.begin(), d.end()).size(), 297u);
    EXPECT_EQ(KittyPlaceholder::diacriticIndex().size(), 297u);
}

TEST(KittyPlaceholder, DecodesOneCell) {
    // Marks are read in the order row, column, top byte. In "top byte" they have indexes 2, 0 and
    // 1, and the colour gives 1 * 256 + 2 = 258, so the id is 16777216 + 258 = 16777474. Index 296
    // does not fit a byte: the id uses 255, while the cell keeps 296. U+0300 is not in the table,
    // so the mark after it becomes the row.
    struct Case {
        const char *name;
        std::u32string text;
        Attribute attribute;
        std::optional<KittyPlaceholderCell> want; // row 0, col 0 given
    } cases[] = {
        {"a space", U" ", fg(AttrColor::ansi256(42)), std::nullopt},
        {"row and column", U"\U0010EEEE\u0305\u030D", fg(AttrColor::ansi256(42)),
         KittyPlaceholderCell{0, 0, 42, 0, 0, 1, 0}},
        {"top byte", U"\U0010EEEE\u030E\u0305\u030D", fg(AttrColor::trueColor(0, 1, 2)),
         KittyPlaceholderCell{0, 0, 16777474, 0, 2, 0, 1}},
        {"true colour low bits", U"\U0010EEEE", fg(AttrColor::trueColor(1, 2, 3)),
         KittyPlaceholderCell{0, 0, 66051, 0, 0, 0, 0}},
        {"top byte past 255", std::u32string(U"\U0010EEEE\u0305\u0305") + char32_t(0x1D244),
         fg(AttrColor::ansi256(1)), KittyPlaceholderCell{0, 0, 1 + 255u * 16777216u, 0, 0, 0, 296}},
        {"unlisted marks are skipped", U"\U0010EEEE\u0300\u030D", fg(AttrColor::defaultColor()),
         KittyPlaceholderCell{0, 0, 0, 0, 1, 0, 0}},
        {"underline colour is the placement", U"\U0010EEEE",
         fg(AttrColor::ansi256(5), AttrColor::trueColor(0, 0, 9)),
         KittyPlaceholderCell{0, 0, 5, 9, 0, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            KittyPlaceholderDecoder::decode(c.text, c.attribute, 0, 0, std::nullopt, std::nullopt),
            c.want)
            << c.name;
}

TEST(KittyPlaceholder, CellsContinueTheirLeftNeighbour) {
    const Attribute a = fg(AttrColor::ansi256(7));
    const Attribute other = fg(AttrColor::ansi256(8));
    // Omitted values come from the cell directly to the left if it has the same colours: after row
    // 3, column 0, a bare cell reads as row 3, column 1. Otherwise they are 0.
    struct Step {
        std::u32string text;
        Attribute attribute;
        std::int64_t col;
        std::int64_t wantRow, wantCol, wantMsb;
    };
    // Indexes 3 and 0: row 3, column 0.
    const std::u32string row3 = U"\U0010EEEE\u0310\u0305";
    const std::vector<Step> steps = {
        {row3, a, 0, 3, 0, 0},
        {U"\U0010EEEE", a, 1, 3, 1, 0},
        {U"\U0010EEEE", a, 2, 3, 2, 0},
        {U"\U0010EEEE", other, 3, 0, 0, 0}, // colour changed
        {U"\U0010EEEE\u030D\u0305\u030D", a, 4, 1, 0, 1},
        {U"\U0010EEEE\u030D\u030D", a, 5, 1, 1, 1}, // next column: msb carried
        {U"\U0010EEEE\u030D\u0310", a, 6, 1, 3, 0}, // column jumps: msb dropped
        {U"\U0010EEEE", a, 8, 0, 0, 0},             // gap of one column
    };
    std::optional<KittyPlaceholderCell> prev;
    std::optional<Attribute> prevAttr;
    for (const auto &s : steps) {
        const auto cell =
            KittyPlaceholderDecoder::decode(s.text, s.attribute, 2, s.col, prev, prevAttr);
        ASSERT_TRUE(cell);
        EXPECT_EQ(std::tuple(cell->placeholderRow, cell->placeholderCol, cell->msb),
                  std::tuple(s.wantRow, s.wantCol, s.wantMsb))
            << "column " << s.col;
        // Handed on after each step, including those that broke the run, so the next cell is
        // judged against its real neighbour.
        prev = cell;
        prevAttr = s.attribute;
    }
}
