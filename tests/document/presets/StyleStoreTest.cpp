/*
 * Checks how a row of styles is built from the built-ins, a set of hidden built-in indexes and a
 * saved list. The typed suite runs each body once for the shape store and once for the line store,
 * so both must offer the same static functions and follow the same rules. The state sits in
 * Defaults under customKey() and hiddenKey(): saving, hiding and removing change it, and
 * visible(), all() and custom() show the result. A separate test at the end pins the values of the
 * built-ins.
 */
#include "document/presets/LineStyleStore.h"
#include "document/presets/ShapeStyleStore.h"

#include "PresetTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

namespace {

template <class Store> class StyleStoreTest : public test::PresetStoreTestBase {};

// Only the width differs from a default style, so it serves as a mark to tell saved styles apart;
// a NaN width makes a style that cannot be encoded.
template <class Style> Style styleOfWidth(double width) {
    Style s;
    s.lineWidth = width;
    return s;
}

// Reduces a row to its refs, so that a comparison covers which entries are there and in what
// order, but not their styles. The auto parameter accepts the entry type of either store.
std::vector<PresetRef> refs(const auto &entries) {
    std::vector<PresetRef> out;
    for (const auto &e : entries)
        out.push_back(e.ref);
    return out;
}

} // namespace

using Stores = ::testing::Types<ShapeStyleStore, LineStyleStore>;
TYPED_TEST_SUITE(StyleStoreTest, Stores);

TYPED_TEST(StyleStoreTest, AFreshRowShowsEveryBuiltinThenTheSavedStylesInOrder) {
    using Store = TypeParam;
    using Style = std::decay_t<decltype(Store::builtins().front())>;
    const auto count = static_cast<std::int64_t>(Store::builtins().size());
    EXPECT_EQ(count, (std::is_same_v<Store, ShapeStyleStore> ? 4 : 5));

    std::vector<PresetRef> expected;
    for (std::int64_t i = 0; i < count; ++i)
        expected.push_back(PresetRef::builtin(i));
    EXPECT_EQ(refs(Store::visible()), expected);
    EXPECT_TRUE(Store::custom().empty());

    ASSERT_TRUE(Store::saveCustom({styleOfWidth<Style>(11), styleOfWidth<Style>(12)}));
    Store::hideBuiltin(1);
    // Hiding takes an entry out without renumbering the rest, and saved styles follow with indexes
    // of their own from 0. For the four shapes the row becomes built-ins 0, 2, 3 and then custom
    // 0, 1.
    expected.erase(expected.begin() + 1);
    expected.push_back(PresetRef::custom(0));
    expected.push_back(PresetRef::custom(1));
    EXPECT_EQ(refs(Store::visible()), expected);

    // all() is visible() without refs, position for position.
    const auto all = Store::all();
    const auto visible = Store::visible();
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(all.size(), visible.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], visible[i].style);
    EXPECT_EQ(all.back().lineWidth, 12);
}

TYPED_TEST(StyleStoreTest, RemovingByVisiblePositionHidesBuiltinsAndDeletesSavedStyles) {
    using Store = TypeParam;
    using Style = std::decay_t<decltype(Store::builtins().front())>;

    // The second call finds built-in 1 at position 0.
    Store::removeVisible(0);
    Store::removeVisible(0);
    EXPECT_EQ(Store::hiddenBuiltins(), (std::set<std::int64_t>{0, 1}));
    // Looks at the raw array because hiddenBuiltins() returns a set, which would conceal an index
    // stored twice.
    const auto stored = Defaults::standard().array(Store::hiddenKey());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 2u);

    Store::hideBuiltin(1); // hiding twice stores once
    EXPECT_EQ(Defaults::standard().array(Store::hiddenKey())->size(), 2u);

    ASSERT_TRUE(Store::saveCustom({styleOfWidth<Style>(21), styleOfWidth<Style>(22)}));
    const auto before = Store::visible();
    // Positions count over the whole row. For shapes, two built-ins are left and two styles are
    // saved, so the last position is 3 and stands for custom style 1.
    Store::removeVisible(static_cast<std::int64_t>(before.size()) - 1); // the second saved style
    const auto saved = Store::custom();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].lineWidth, 21);

    // Out of range does nothing.
    Store::removeVisible(-1);
    Store::removeVisible(100);
    // One style is left, so 0 is the only valid index and 1 is just past the end.
    Store::removeCustom(1);
    Store::removeCustom(-1);
    EXPECT_EQ(Store::custom().size(), 1u);
    EXPECT_EQ(Store::hiddenBuiltins().size(), 2u);
}

TYPED_TEST(StyleStoreTest, WithEveryBuiltinHiddenAndNothingSavedTheRowIsEmpty) {
    using Store = TypeParam;
    // hideBuiltin() takes the built-in's own index, which does not shift as the row shrinks, so
    // counting upwards reaches all of them. With removeVisible() the positions would move.
    for (std::size_t i = 0; i < Store::builtins().size(); ++i)
        Store::hideBuiltin(static_cast<std::int64_t>(i));
    EXPECT_TRUE(Store::visible().empty());
    EXPECT_TRUE(Store::all().empty());
    // Position 0 is out of range in an empty row, so the hidden set must stay as it was.
    Store::removeVisible(0);
    EXPECT_EQ(Store::hiddenBuiltins().size(), Store::builtins().size());
}

TYPED_TEST(StyleStoreTest, AnEmptyListIsStoredAsEmptyJsonAndUnencodableStylesAreNotStored) {
    using Store = TypeParam;
    using Style = std::decay_t<decltype(Store::builtins().front())>;
    // Saving no styles writes an empty array under the key; it does not remove the key.
    ASSERT_TRUE(Store::saveCustom({}));
    EXPECT_EQ(Defaults::standard().data(Store::customKey()), "[]");

    ASSERT_TRUE(Store::saveCustom({styleOfWidth<Style>(3)}));
    // JSON cannot hold NaN, so the save reports failure and the list stored before, with its one
    // style of width 3, must still be there.
    EXPECT_FALSE(Store::saveCustom({styleOfWidth<Style>(std::nan(""))}));
    ASSERT_EQ(Store::custom().size(), 1u);
    EXPECT_EQ(Store::custom()[0].lineWidth, 3);
}

TYPED_TEST(StyleStoreTest, AHiddenValueOfTheWrongKindReadsAsNothingHiddenUntilTheNextHide) {
    using Store = TypeParam;
    Defaults::standard().setString(Store::hiddenKey(), "0,1");
    EXPECT_TRUE(Store::hiddenBuiltins().empty());
    // The hide starts from what was read, which is the empty set, so the result is {2} and nothing
    // is taken from the string.
    Store::hideBuiltin(2);
    EXPECT_EQ(Store::hiddenBuiltins(), (std::set<std::int64_t>{2}));

    // The array is read as a whole: one element that is no integer makes it the empty set.
    struct Case {
        // Repeated indexes collapse, so 0, 3, 3 reads as {0, 3}. The value -9.3e18 lies below the
        // smallest 64-bit integer, about -9.22e18, and so costs the valid 2 beside it as well.
        json stored;
        std::set<std::int64_t> hidden;
    } cases[] = {
        {json::array({0, 3, 3}), {0, 3}}, {json::array({0.5}), {}},
        {json::array({0, 0.5}), {}},      {json::array({0, "x", 3}), {}},
        {json::array({1, nullptr}), {}},  {json::array({2, -9.3e18}), {}},
    };
    for (const Case &c : cases) {
        Defaults::standard().setArray(Store::hiddenKey(), c.stored);
        EXPECT_EQ(Store::hiddenBuiltins(), c.hidden) << c.stored.dump();
        // The subtraction holds because each expected index is a real built-in in both stores; for
        // shapes, {0, 3} leaves 4 - 2 = 2.
        EXPECT_EQ(Store::visible().size(), Store::builtins().size() - c.hidden.size())
            << c.stored.dump();
    }
    // The last case left an array that reads as empty, so hiding 1 gives {1} and the 2 in that
    // array does not come back.
    Store::hideBuiltin(1);
    EXPECT_EQ(Store::hiddenBuiltins(), (std::set<std::int64_t>{1}));
}

TEST(StyleStoreBuiltins, ShapeAndLineBuiltinsHoldTheirListedValues) {
    const auto shapes = ShapeStyleStore::builtins();
    // The rows below are matched by position, so the count must be right before the loop indexes
    // them.
    ASSERT_EQ(shapes.size(), 4u);
    struct ShapeRow {
        std::vector<double> color;
        // An absent fill colour is distinct from any colour: the two unfilled shapes have none at
        // all.
        std::optional<std::vector<double>> fill;
        bool filled, stroke;
        double width, corner;
        std::int64_t dash;
        double shadow;
    } shapeRows[] = {
        {{0.05, 0.1, 0.4, 1}, std::vector<double>{0.27, 0.51, 0.96, 1}, true, true, 4, 14, 0, 0.5},
        {{0.9, 0.1, 0.3, 1}, std::nullopt, false, true, 5, 8, 0, 0},
        {{0.95, 0.55, 0.1, 1}, std::nullopt, false, true, 4, 6, 1, 0},
        {{1, 1, 1, 1}, std::vector<double>{0.15, 0.16, 0.2, 0.92}, true, false, 3, 12, 0, 0.5},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const auto &s = shapes[i];
        const auto &r = shapeRows[i];
        EXPECT_EQ(s.color, r.color) << i;
        EXPECT_EQ(s.fillColor, r.fill) << i;
        EXPECT_EQ(s.filled, r.filled) << i;
        EXPECT_EQ(s.strokeEnabled, r.stroke) << i;
        EXPECT_EQ(s.lineWidth, r.width) << i;
        EXPECT_EQ(s.cornerRadius, r.corner) << i;
        EXPECT_EQ(s.dashStyle, r.dash) << i;
        EXPECT_EQ(s.shadowStrength, r.shadow) << i;
        // These values are the same for all four shapes and are therefore kept out of the table.
        EXPECT_EQ(s.shadowOpacity, 0.5);
        EXPECT_TRUE(s.shadowsOn && s.shadows.empty());
    }

    const auto lines = LineStyleStore::builtins();
    ASSERT_EQ(lines.size(), 5u);
    struct LineRow {
        std::vector<double> color;
        double width;
        // The last three columns are the dash style and the two heads; the fifth line, for
        // instance, has dash 2, start head 3 and end head 4.
        std::int64_t dash, start, end;
    } lineRows[] = {{{0.1, 0.1, 0.12, 1}, 4, 0, 0, 2},
                    {{0.9, 0.1, 0.3, 1}, 6, 0, 0, 1},
                    {{0.05, 0.45, 0.95, 1}, 4, 0, 2, 2},
                    {{0.95, 0.55, 0.1, 1}, 4, 1, 0, 0},
                    {{0.2, 0.2, 0.22, 1}, 3, 2, 3, 4}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].color, lineRows[i].color) << i;
        EXPECT_EQ(lines[i].lineWidth, lineRows[i].width) << i;
        EXPECT_EQ(lines[i].dashStyle, lineRows[i].dash) << i;
        EXPECT_EQ(lines[i].headStart, lineRows[i].start) << i;
        EXPECT_EQ(lines[i].headEnd, lineRows[i].end) << i;
        EXPECT_EQ(lines[i].headEndSize, 1);
        EXPECT_EQ(lines[i].dashGap, 1);
    }
}
