/*
 * Checks the character set tables, which map a byte to its replacement text and are found by a
 * one-character designator. Several designators give equal tables, and an unknown one gives a null
 * pointer.
 */
#include "terminal/buffer/CharSets.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(CharSets, DecSpecialGraphics) {
    const CharSets::Table *dec = CharSets::find('0');
    ASSERT_NE(dec, nullptr);
    // One entry for each byte from 0x60 to 0x7E: 126 - 96 + 1 = 31.
    EXPECT_EQ(dec->size(), 31u);
    EXPECT_EQ(dec->at(0x71), "─");
    EXPECT_EQ(dec->at(0x78), "│");
    EXPECT_EQ(dec->at(0x60), "◆");
    EXPECT_EQ(dec->at(0x7E), "·");
    EXPECT_EQ(dec->count(0x41), 0u);
    EXPECT_EQ(dec->begin()->first, 0x60);
    EXPECT_EQ(dec->rbegin()->first, 0x7E);
}

TEST(CharSets, SharedAndNationalTables) {
    struct Pair {
        char a, b;
    } same[] = {{'2', '0'}, {'C', '5'}, {'E', '6'}, {'H', '7'}};
    for (const auto &p : same)
        EXPECT_EQ(*CharSets::find(p.a), *CharSets::find(p.b)) << p.a;
    // A known set that replaces nothing is an empty table, not a null pointer, so callers can tell
    // it from an unknown designator such as %.
    EXPECT_TRUE(CharSets::find('B')->empty());
    EXPECT_EQ(CharSets::find('A')->at(0x23), "£");
    EXPECT_EQ(CharSets::find('4')->at(0x7C), "f");
    EXPECT_EQ(CharSets::find('K')->at(0x7E), "ß");
    EXPECT_EQ(CharSets::find('=')->at(0x5F), "è");
    EXPECT_EQ(CharSets::find('Z')->size(), 8u);
    EXPECT_EQ(CharSets::find('%'), nullptr);
    EXPECT_EQ(CharSets::find('9'), nullptr);
    EXPECT_EQ(CharSets::all().size(), 17u);
    for (const auto &[designator, table] : CharSets::all())
        for (const auto &[byte, text] : table) {
            EXPECT_GE(byte, 0x20);
            EXPECT_LT(byte, 0x7F);
            EXPECT_FALSE(text.empty()) << designator;
        }
}
