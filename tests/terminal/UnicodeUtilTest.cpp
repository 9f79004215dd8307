/*
 * Checks the generated Unicode range tables, the width and property lookups of UnicodeUtil, its
 * table of UTF-8 first bytes, and the grapheme segmenter. The first test looks at the tables
 * directly, for order, gaps and end points, while the next two go through UnicodeUtil with
 * hand-picked values. The last one parses Unicode's own break test file into code points and
 * expected boundaries, and is skipped where that file is absent. The tests share no state, so they
 * can run in any order.
 */
#include "terminal/support/UnicodeUtil.h"
#include "terminal/support/GraphemeBreak.h"
#include "terminal/support/UnicodeTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace pictavo::term;
namespace ut = pictavo::term::unicode_tables;

TEST(UnicodeUtil, TablesAreUnicode15AndSorted) {
    EXPECT_EQ(UnicodeUtil::unicodeVersion(), "15.0");
    // Range counts of Unicode 15.0 (the generator records them; a regenerated table from another
    // Unicode version changes them on purpose).
    EXPECT_EQ(ut::wideCount, 121u);
    EXPECT_EQ(ut::ambiguousCount, 179u);
    EXPECT_EQ(ut::variationBaseCount, 179u);
    struct Table {
        const ut::Range *ranges;
        std::size_t count;
    };
    for (const Table &t : {Table{ut::wide, ut::wideCount}, Table{ut::ambiguous, ut::ambiguousCount},
                           Table{ut::variationBase, ut::variationBaseCount},
                           Table{ut::zeroWidth, ut::zeroWidthCount}}) {
        for (std::size_t i = 0; i < t.count; ++i) {
            EXPECT_LE(t.ranges[i].lo, t.ranges[i].hi);
            if (i) {
                // Strict order after adding one means neighbours may not even touch: 10-20
                // followed by 21-30 fails, because 21 < 21 is false, and has to be stored as
                // 10-30.
                EXPECT_LT(t.ranges[i - 1].hi + 1, t.ranges[i].lo) << "ranges merged and ordered";
            }
        }
    }
    EXPECT_EQ(ut::wide[0].lo, 0x1100u);
    EXPECT_EQ(ut::wide[ut::wideCount - 1].lo, 0x30000u);
    EXPECT_EQ(ut::wide[ut::wideCount - 1].hi, 0x3FFFDu);
    EXPECT_EQ(ut::variationBase[0].lo, 0x23u);
    EXPECT_EQ(ut::variationBase[ut::variationBaseCount - 1].lo, 0x1F6F3u);
}

TEST(UnicodeUtil, Widths) {
    // Expected widths are -1 for control characters, 0 for NUL and for runes that take no cell of
    // their own, and otherwise 1 or 2. U+1F3FB, a skin tone modifier, counts as 0 although it is
    // an emoji.
    struct Case {
        char32_t rune;
        int width;
    } cases[] = {
        {0, 0},       {0x07, -1},   {0x7F, -1},   {0x9F, -1},   {'A', 1},      {0xAD, 1},
        {0x0301, 0},  {0x200B, 0},  {0x200D, 0},  {0x2028, 0},  {0x1160, 0},   {0xD7B0, 0},
        {0x1100, 2},  {0xAC00, 2},  {0x3000, 2},  {0xFF3E, 2},  {0xFFE3, 2},   {0x4E00, 2},
        {0x1F600, 2}, {0x1F1E6, 2}, {0x1F3FB, 0}, {0x20000, 2}, {0x2A6E0, 2},  {0x3FFFD, 2},
        {0x263A, 1},  {0x2764, 1},  {0x231A, 2},  {0xE0001, 0}, {0x10FFFF, 1}, {0xA7, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnicodeUtil::width(c.rune), c.width) << std::hex << unsigned(c.rune);
    EXPECT_EQ(UnicodeUtil::bmpWidth(0xD800), -1);
    EXPECT_TRUE(UnicodeUtil::isAmbiguous(0xA7));
    EXPECT_TRUE(UnicodeUtil::isCombineCandidate(0x0301));
    EXPECT_TRUE(UnicodeUtil::isCombineCandidate(0xFE0F));
    EXPECT_TRUE(UnicodeUtil::isCombineCandidate(0x200D));
    EXPECT_TRUE(UnicodeUtil::isCombineCandidate(0x1F3FD));
    EXPECT_FALSE(UnicodeUtil::isCombineCandidate('a'));
    EXPECT_TRUE(UnicodeUtil::isVariationBase(0x2764));
    EXPECT_FALSE(UnicodeUtil::isVariationBase('A'));
    EXPECT_TRUE(UnicodeUtil::prefersTextPresentation(U"\u263A"));
    EXPECT_FALSE(UnicodeUtil::prefersTextPresentation(U"\U0001F600"));
    EXPECT_FALSE(UnicodeUtil::prefersTextPresentation(U"\u00A9")); // not above U+00FF
}

TEST(UnicodeUtil, Utf8FirstByteClasses) {
    EXPECT_EQ(UnicodeUtil::first[0x41], 0xF0);
    EXPECT_EQ(UnicodeUtil::first[0x80], 0xF1);
    EXPECT_EQ(UnicodeUtil::first[0xC1], 0xF1);
    EXPECT_EQ(UnicodeUtil::first[0xC2], 0x02);
    EXPECT_EQ(UnicodeUtil::first[0xE0], 0x13);
    EXPECT_EQ(UnicodeUtil::first[0xED], 0x23);
    EXPECT_EQ(UnicodeUtil::first[0xEE], 0x03);
    EXPECT_EQ(UnicodeUtil::first[0xF0], 0x34);
    EXPECT_EQ(UnicodeUtil::first[0xF3], 0x04);
    EXPECT_EQ(UnicodeUtil::first[0xF4], 0x44);
    EXPECT_EQ(UnicodeUtil::first[0xF5], 0xF1);
}

// Every case of Unicode's own segmentation test file (unicode-data, 15.0).
TEST(GraphemeBreak, UnicodeTestFile) {
    std::ifstream in("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
    if (!in)
        GTEST_SKIP() << "unicode-data is not installed";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        // Without a '#', find returns npos and substr keeps the whole line. Lines left blank by
        // the cut are skipped and not counted.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::istringstream tokens(line);
        std::string token;
        std::u32string text;
        std::vector<std::size_t> expected;
        while (tokens >> token) {
            // A ÷ marks a boundary at the current length of the text, and the one before the first
            // code point is not recorded. "÷ 0061 × 0308 ÷ 0062 ÷" gives three code points and the
            // offsets 2 and 3.
            if (token == "÷") {
                if (!text.empty())
                    expected.push_back(text.size());
            } else if (token != "×") {
                text.push_back(char32_t(std::stoul(token, nullptr, 16)));
            }
        }
        // The closing ÷ marks the end of the text, which boundaries() does not report, so the
        // example above keeps only 2. With nothing left, the text is a single cluster.
        if (!expected.empty() && expected.back() == text.size())
            expected.pop_back();
        EXPECT_EQ(GraphemeBreak::boundaries(text), expected) << line;
        EXPECT_EQ(GraphemeBreak::isSingleCluster(text), expected.empty()) << line;
        ++checked;
    }
    // Keeps the test from passing on a file that was opened but yielded few or no cases.
    EXPECT_GT(checked, 600);
}
