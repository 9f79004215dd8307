/*
 * Checks how a cell packs its character code, width, protection, attribute and payload, and how
 * PayloadStore hands out the codes that cells carry. A cell keeps only a small code; the text
 * behind it lives in the store and is looked up through getPayload. Codes start at 1, because 0
 * marks a cell without a payload.
 */
#include "terminal/buffer/CharData.h"
#include "terminal/buffer/PayloadStore.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(CharData, NullCell) {
    const CharData n = CharData::Null;
    EXPECT_EQ(n.code(), 0);
    EXPECT_EQ(n.attribute(), Attribute::empty);
    EXPECT_EQ(n.width(), 1);
    EXPECT_EQ(n.protection(), 0);
    EXPECT_FALSE(n.hasPayload());
}

// Widths are held to 0 to 2, so -1 becomes 0 and 100 becomes 2. The protection, the attribute and
// the clear top bits of w3 have to survive each of these sizes.
TEST(CharData, SetValueClampsWidthAndKeepsOtherBits) {
    struct Case {
        int size;
        int width;
    } cases[] = {{3, 2}, {2, 2}, {1, 1}, {0, 0}, {-1, 0}, {100, 2}};
    const Attribute a(Attribute::Color::ansi256(2), Attribute::Color::ansi256(3),
                      CharacterStyle::none, UnderlineStyle::single,
                      Attribute::Color::trueColor(7, 8, 9));
    for (const auto &c : cases) {
        CharData cell(a, 'x', 1, 2);
        cell.setValue(0x1F600, c.size);
        EXPECT_EQ(cell.code(), 0x1F600);
        EXPECT_EQ(cell.width(), c.width) << c.size;
        EXPECT_EQ(cell.protection(), 2);
        EXPECT_EQ(cell.attribute(), a);
        EXPECT_EQ(cell.w3 >> 29, 0u);
    }
}

// Setting the attribute must not disturb width or protection, and setting protection must not
// disturb the attribute. The style has all eight low bits set, so a bit that strayed into a
// neighbour would show.
TEST(CharData, SettingAttributeKeepsWidthAndProtection) {
    CharData cell(Attribute::plainDefault, 0x4E00, 2, 1);
    const Attribute a(Attribute::Color::trueColor(1, 2, 3), Attribute::Color::ansi256(4),
                      CharacterStyle(0xFF), UnderlineStyle::dashed, Attribute::Color::ansi256(0));
    cell.setAttribute(a);
    EXPECT_EQ(cell.width(), 2);
    EXPECT_EQ(cell.protection(), 1);
    EXPECT_EQ(cell.attribute(), a);
    cell.setProtection(3);
    EXPECT_EQ(cell.attribute(), a);
    EXPECT_EQ(cell.width(), 2);
}

TEST(CharData, AttributeReadsLeniently) {
    CharData cell;
    cell.w1 = 0x300;            // unknown foreground field
    cell.w3 = (1u << 25) | 900; // unknown underline colour field
    EXPECT_EQ(cell.attribute().fg(), Attribute::Color::defaultColor());
    EXPECT_FALSE(cell.attribute().underlineColor().has_value());
    // The value is normalised on reading: a0 is 0x100, not the 0x300 stored in w1.
    EXPECT_EQ(cell.attribute().a0, 0x100u);
}

// Codes that are no Unicode scalar value, such as the surrogate 0xD800, 0x110000 or -1, read as a
// space. isSimpleRune does not test for that: it is true for those three and false only for
// 0x400001 here.
TEST(CharData, CharacterOfCode) {
    struct Case {
        std::int32_t code;
        char32_t character;
        bool simple;
    } cases[] = {{0x41, U'A', true},
                 {0xD800, U' ', true},
                 {0x110000, U' ', true},
                 {-1, U' ', true},
                 {0x1F600, U'\U0001F600', true},
                 {0x10FFFF, U'\U0010FFFF', true},
                 {0x400001, U' ', false},
                 {0, U'\0', true}};
    for (const auto &c : cases) {
        CharData cell(Attribute::plainDefault, c.code, 1);
        EXPECT_EQ(cell.getCharacter(), c.character) << c.code;
        EXPECT_EQ(cell.isSimpleRune(), c.simple) << c.code;
    }
    EXPECT_EQ(CharData(Attribute::plainDefault, 0x41, 1).debugDescription(), "CharData: 65 A");
    EXPECT_EQ(CharData(Attribute::plainDefault, 0x400001, 1).debugDescription(),
              "CharData: 4194305 ?");
}

TEST(PayloadStore, HandsOutIncreasingCodes) {
    PayloadStore store;
    EXPECT_EQ(store.lookup("a")->code, 1);
    EXPECT_EQ(store.lookup("a")->code, 2); // never searches for an equal value
    store.release(1);
    EXPECT_EQ(store.lookup("b")->code, 3); // a released code is not taken back at once
    EXPECT_EQ(store.target(TinyAtom{2}), "a");
    EXPECT_FALSE(store.target(TinyAtom{1}).has_value());
    EXPECT_FALSE(store.target(TinyAtom{0}).has_value());
}

TEST(PayloadStore, ReusesCollectedCodesAfterTheLast) {
    PayloadStore store;
    for (int i = 1; i <= 65534; ++i)
        ASSERT_EQ(store.lookup("link" + std::to_string(i))->code, i);
    // All 65534 codes are taken, so lookup returns nothing instead of reusing one that a cell may
    // still show.
    EXPECT_FALSE(store.lookup("full").has_value());
    EXPECT_EQ(store.lastUsed, 65534);
    EXPECT_TRUE(store.needsCollection());

    // Cells still show codes 2 and 40000; everything else is collected.
    PayloadLiveSet live;
    live.set(2);
    live.set(40000);
    EXPECT_EQ(store.collect(live), 65532u);
    EXPECT_FALSE(store.needsCollection());
    // The search goes on after the last code handed out, 65534, and so comes round to 1, now free
    // again.
    EXPECT_EQ(store.lookup("next")->code, 1);
    EXPECT_EQ(store.lookup("next")->code, 3); // 2 is still in use
    EXPECT_EQ(store.target(TinyAtom{2}), "link2");
    EXPECT_EQ(store.target(TinyAtom{40000}), "link40000");
    EXPECT_TRUE(store.needsCollection());
}

TEST(PayloadStore, CellPayloads) {
    PayloadStore store;
    const TinyAtom atom = *store.lookup("id=1;https://example.org");
    CharData cell(Attribute::plainDefault, 'a', 1);
    EXPECT_FALSE(cell.getPayload(store).has_value());
    cell.setPayload(atom);
    EXPECT_TRUE(cell.hasPayload());
    EXPECT_EQ(cell.getPayload(store), "id=1;https://example.org");
    // Code 7 was never handed out: the cell has a payload code, but the store has no text for it.
    cell.setPayload(TinyAtom{7});
    EXPECT_FALSE(cell.getPayload(store).has_value());
    // An entry is planted under 0 to show that a cell with code 0 still yields nothing.
    store.map[0] = "never";
    cell.setPayload(TinyAtom{0});
    EXPECT_FALSE(cell.hasPayload());
    EXPECT_FALSE(cell.getPayload(store).has_value());
}
