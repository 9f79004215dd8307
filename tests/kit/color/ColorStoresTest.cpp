/*
 * Checks the two colour stores kept in Defaults: a preset list of any length and a row of nine
 * wells. Presets start from 24 seeds, and a flag records that seeding or migration is done, after
 * which a stored list is taken as it stands. Changes to the presets post a notification, and
 * changes to the wells do not post that one. Most tests write raw JSON under the stores' keys,
 * call the store and then read the raw JSON back, so the stored format is checked along with the
 * values.
 */
#include "kit/color/stores/ColorPalettes.h"
#include "kit/color/stores/ColorPresetStore.h"
#include "kit/color/stores/ColorWellsStore.h"

#include "ColorTestSupport.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using json = nlohmann::json;

namespace {

// Removes all three keys before each test, so each begins like a new installation, and counts the
// notifications about presets in `posts`.
class ColorStoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        Defaults::standard().remove(ColorPresetStore::presetsKey);
        Defaults::standard().remove(ColorPresetStore::seedFlagKey);
        Defaults::standard().remove(ColorWellsStore::wellsKey);
        token_ = NotificationCenter::shared().addObserver(
            ColorPresetStore::changedNotification, [this](const Notification &) { ++posts; });
    }
    // The observer holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { NotificationCenter::shared().removeObserver(token_); }

    int posts = 0;

private:
    NotificationCenter::Token token_ = 0;
};

void expectRgb(const Rgb &got, const Rgb &want) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << "component " << i;
}

} // namespace

TEST_F(ColorStoresTest, FreshInstallServesSeedsAndStoresOnlyTheFlag) {
    const auto colors = ColorPresetStore::rgbColors();
    ASSERT_EQ(colors.size(), 24u);
    expectRgb(colors.front(), {11 / 255.0, 11 / 255.0, 15 / 255.0});
    expectRgb(colors.back(), {0xf6 / 255.0, 0xd9 / 255.0, 0xc9 / 255.0});
    // defaultsJq gives the selected value as JSON text, so "null" below means that the seed list
    // was served but not written.
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresetsSeedV2"), "true");
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets"), "null");
    EXPECT_EQ(posts, 0);
}

TEST_F(ColorStoresTest, OldListMigratesOnceToSeedsPlusTheUsersOwn) {
    Defaults::standard().setArray(ColorPresetStore::presetsKey,
                                  json::parse("[[0,0,0],[1,1,1],[0.5,0.25,0.75]]"));
    const auto colors = ColorPresetStore::rgbColors();
    // Of the three old entries black and white are not carried over, so the 24 seeds are followed
    // by one colour, at index 24. Unlike the plain seeds, this merged list is stored.
    ASSERT_EQ(colors.size(), 25u);
    expectRgb(colors[24], {0.5, 0.25, 0.75});
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets | length"), "25");
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets[24]"), "[0.5,0.25,0.75]");
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresetsSeedV2"), "true");
    // Once flagged, an emptied list stays empty: neither seeding nor migration runs again.
    Defaults::standard().setArray(ColorPresetStore::presetsKey, json::array());
    EXPECT_TRUE(ColorPresetStore::rgbColors().empty());
}

TEST_F(ColorStoresTest, MigrationDropsLegacyPaletteColoursWithinOneHundredth) {
    // Legacy calibrated RGB (0.62, 0.90, 0.70) nudged by 0.009, and a colour 0.011 off it.
    Defaults::standard().setArray(ColorPresetStore::presetsKey,
                                  json::parse("[[0.629,0.891,0.709],[0.631,0.9,0.7]]"));
    const auto colors = ColorPresetStore::rgbColors();
    // The first colour is within 0.01 of the legacy one in each component and is dropped. The
    // second is off by 0.011 in red alone, which is enough to keep it.
    ASSERT_EQ(colors.size(), 25u);
    expectRgb(colors[24], {0.631, 0.9, 0.7});
}

TEST_F(ColorStoresTest, AddingANearDuplicateMovesItToTheEnd) {
    Defaults::standard().setBool(ColorPresetStore::seedFlagKey, true);
    Defaults::standard().setArray(ColorPresetStore::presetsKey,
                                  json::parse("[[0.2,0.3,0.4],[0.6,0.6,0.6],[0.9,0.1,0.1]]"));
    // Each component is 0.003 from the stored 0.6, which counts as the same colour. The old entry
    // goes and the new values are appended, with a single notification for both steps.
    ColorPresetStore::add(Rgb{0.603, 0.603, 0.603});
    const auto colors = ColorPresetStore::rgbColors();
    ASSERT_EQ(colors.size(), 3u);
    expectRgb(colors[1], {0.9, 0.1, 0.1});
    expectRgb(colors[2], {0.603, 0.603, 0.603});
    EXPECT_EQ(posts, 1);
    // 0.004 away is a new colour.
    ColorPresetStore::add(Rgb{0.607, 0.603, 0.603});
    EXPECT_EQ(ColorPresetStore::rgbColors().size(), 4u);
}

TEST_F(ColorStoresTest, UpdateAndRemoveIgnoreIndicesOutsideTheList) {
    Defaults::standard().setBool(ColorPresetStore::seedFlagKey, true);
    Defaults::standard().setArray(ColorPresetStore::presetsKey,
                                  json::parse("[[0,0,0],[0.1,0.1,0.1],[0.2,0.2,0.2],"
                                              "[0.3,0.3,0.3],[0.4,0.4,0.4]]"));
    const std::string before = test::defaultsJq(".PictavoColorPresets");
    // 5 is the first index past the end of five entries. Neither call may write or post for it or
    // for -1.
    for (long long index : {5LL, -1LL}) {
        ColorPresetStore::update(index, Rgb{1, 0, 0});
        ColorPresetStore::remove(index);
    }
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets"), before);

    // Entry 4 becomes black although entry 0 is black already; add() would have moved the colour
    // instead.
    ColorPresetStore::update(4, Rgb{0, 0, 0}); // no duplicate check
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets[4]"), "[0,0,0]");
    ColorPresetStore::remove(0);
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets | length"), "4");
    EXPECT_EQ(posts, 2);
}

TEST_F(ColorStoresTest, ShortEntriesAreHiddenAndDroppedAtTheNextWrite) {
    Defaults::standard().setBool(ColorPresetStore::seedFlagKey, true);
    Defaults::standard().setArray(ColorPresetStore::presetsKey,
                                  json::parse("[[0.2,0.4],[0.1,0.2,0.3,0.9]]"));
    // The entry with two numbers is skipped, and the one with four is read by its first three.
    // Reading leaves the stored list alone, so its length is still 2 until add() writes it back.
    const auto colors = ColorPresetStore::rgbColors();
    ASSERT_EQ(colors.size(), 1u);
    expectRgb(colors[0], {0.1, 0.2, 0.3});
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets | length"), "2");
    ColorPresetStore::add(Rgb{1, 1, 1});
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets"), "[[0.1,0.2,0.3],[1,1,1]]");
}

TEST_F(ColorStoresTest, WrongShapesReadAsAbsent) {
    // A text among the numbers, a flat list and an object each spoil the whole array, not just one
    // entry. The presets then fall back to the seeds even though the flag is set, unlike an empty
    // array, which stays empty.
    struct Case {
        const char *stored;
    } cases[] = {{"[[0.1,\"x\",0.3]]"}, {"[0.1,0.2,0.3]"}, {"[{\"r\":1}]"}};
    for (const Case &c : cases) {
        Defaults::standard().setBool(ColorPresetStore::seedFlagKey, true);
        Defaults::standard().setArray(ColorPresetStore::presetsKey, json::parse(c.stored));
        EXPECT_EQ(ColorPresetStore::rgbColors().size(), 24u) << c.stored;
        Defaults::standard().setArray(ColorWellsStore::wellsKey, json::parse(c.stored));
        for (const auto &slot : ColorWellsStore::slots_())
            EXPECT_FALSE(slot.has_value()) << c.stored;
    }
}

TEST_F(ColorStoresTest, OutOfRangeComponentsAreClampedBeforeStoring) {
    // Values above 1 become 1, and negative ones and NaN become 0. The index -1 in the query picks
    // the last preset, the one just added.
    ColorPresetStore::add(Rgb{1.5, -0.5, std::nan("")});
    EXPECT_EQ(test::defaultsJq(".PictavoColorPresets[-1]"), "[1,0,0]");
    ColorWellsStore::set(0, std::optional<Rgb>(Rgb{2, 0.5, -1}));
    EXPECT_EQ(test::defaultsJq(".PictavoColorWells[0]"), "[1,0.5,0]");
}

TEST_F(ColorStoresTest, WellsGrowToNineAndIgnoreSlotsOutside) {
    // An empty array marks an empty well, which keeps the later wells at their own positions.
    // Writing slot 2 pads these four entries to nine and leaves the others as they were.
    Defaults::standard().setArray(ColorWellsStore::wellsKey,
                                  json::parse("[[0.1,0.1,0.1],[],[0.5,0.5,0.5],[0.3,0.3,0.3]]"));
    ColorWellsStore::set(2, std::optional<Rgb>(Rgb{0.25, 0.5, 1}));
    EXPECT_EQ(test::defaultsJq(".PictavoColorWells | length"), "9");
    const auto wells = ColorWellsStore::slots_();
    ASSERT_TRUE(wells[0]);
    expectRgb(*wells[0], {0.1, 0.1, 0.1});
    EXPECT_FALSE(wells[1]);
    ASSERT_TRUE(wells[2]);
    expectRgb(*wells[2], {0.25, 0.5, 1});
    ASSERT_TRUE(wells[3]);
    for (int i = 4; i < 9; ++i)
        EXPECT_FALSE(wells[std::size_t(i)]) << i;

    const std::string before = test::defaultsJq(".PictavoColorWells");
    // Slots run from 0 to 8, so 9 and -1 change nothing.
    ColorWellsStore::set(9, std::optional<Rgb>(Rgb{1, 0, 0}));
    ColorWellsStore::set(-1, std::optional<Rgb>(Rgb{1, 0, 0}));
    EXPECT_EQ(test::defaultsJq(".PictavoColorWells"), before);

    // Setting no colour writes the empty marker in place, so the wells after it do not move up.
    ColorWellsStore::set(3, std::optional<Rgb>());
    EXPECT_EQ(test::defaultsJq(".PictavoColorWells[3]"), "[]");
    EXPECT_EQ(posts, 0);
}

TEST_F(ColorStoresTest, LongerWellArraysKeepTheirExtraElements) {
    json eleven = json::array();
    // Element 10 gets 0.1 × (10 % 10) = 0, hence the [0,0,0] expected below.
    for (int i = 0; i < 11; ++i)
        eleven.push_back(json::array({0.1 * (i % 10), 0, 0}));
    Defaults::standard().setArray(ColorWellsStore::wellsKey, eleven);
    // Clearing the last visible well rewrites the array, and the two elements beyond the ninth
    // must survive that.
    ColorWellsStore::set(8, std::optional<Rgb>());
    EXPECT_EQ(test::defaultsJq(".PictavoColorWells | length"), "11");
    EXPECT_EQ(test::defaultsJq(".PictavoColorWells[10]"), "[0,0,0]");
}
