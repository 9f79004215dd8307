// Pins and preset expansion in the user defaults: shapes, toggles, moves, and two windows that
// change pins one after the other without undoing each other.
#include "kit/inspector/IV2PinStore.h"

#include "platform/Defaults.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using json = nlohmann::json;

namespace {

// Each test gets a defaults file of its own, named after the running test, so pins saved by one do
// not show up in another. `file` has to stay above `defaults`: members are initialised in
// declaration order, and the second is built from the first.
class IV2PinStoreTest : public ::testing::Test {
protected:
    std::filesystem::path file =
        test::tempHome() /
        (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
    Defaults defaults{file};
};

using Ids = std::vector<std::string>;

} // namespace

TEST_F(IV2PinStoreTest, MalformedValuesCountAsEmpty) {
    // One bad entry empties the whole value, not just its own context: in the second case the
    // sound list under "x" is lost along with the bad one under "global".
    struct Case {
        const char *what;
        json pins;
        json expansion;
        bool emptyPins, emptyExpansion;
    };
    // nlohmann/json reads a braced list of pairs that start with a string as an object, and other
    // braced lists as arrays.
    const Case cases[] = {
        {"well formed", {{"global", {"crop", "frame"}}}, {{"global", true}}, false, false},
        {"an id that is not a string",
         {{"global", {"crop", 3}}, {"x", {"a"}}},
         json::object(),
         true,
         true},
        {"a list that is not an array", {{"global", "crop"}}, {{"global", 1}}, true, true},
        {"one bad entry spoils the whole",
         {{"a", {"x"}}, {"b", nullptr}},
         {{"a", true}, {"b", "yes"}},
         true,
         true},
    };
    for (const Case &c : cases) {
        // Written straight to the defaults, past the store's own writers, so malformed shapes can
        // get in.
        defaults.setDictionary(IV2PinStore::pinsKey, c.pins);
        defaults.setDictionary(IV2PinStore::expansionKey, c.expansion);
        const IV2PinStore store(defaults);
        EXPECT_EQ(store.pins().empty(), c.emptyPins) << c.what;
        EXPECT_EQ(store.expansion().empty(), c.emptyExpansion) << c.what;
    }
    defaults.setArray(IV2PinStore::pinsKey, json::array({"crop"}));
    EXPECT_TRUE(IV2PinStore(defaults).pins().empty()) << "an array is no dictionary";
}

TEST_F(IV2PinStoreTest, ToggleAndMove) {
    IV2PinStore store(defaults);
    for (const char *id : {"crop", "frame", "shadow"})
        store.togglePin("global", id);
    EXPECT_EQ(store.pins("global"), (Ids{"crop", "frame", "shadow"}));
    // -1 moves towards the front: "frame" goes from index 1 to 0. The result says whether anything
    // moved.
    EXPECT_TRUE(store.movePin("global", "frame", -1));
    EXPECT_EQ(store.pins("global"), (Ids{"frame", "crop", "shadow"}));
    EXPECT_FALSE(store.movePin("global", "frame", -1)) << "the top cannot move up";
    EXPECT_FALSE(store.movePin("global", "shadow", +1)) << "the bottom cannot move down";
    EXPECT_FALSE(store.movePin("global", "radius", +1)) << "not pinned";
    store.togglePin("global", "crop");
    EXPECT_EQ(store.pins("global"), (Ids{"frame", "shadow"}));
    // Read from the defaults, not the store: each toggle must be written through without a
    // separate save.
    EXPECT_EQ(*defaults.dictionary(IV2PinStore::pinsKey), (json{{"global", {"frame", "shadow"}}}));
    store.togglePin("global", "frame");
    store.togglePin("global", "shadow");
    EXPECT_EQ(*defaults.dictionary(IV2PinStore::pinsKey), (json{{"global", json::array()}}))
        << "an emptied list is stored as such";
    EXPECT_TRUE(IV2PinStore(defaults).pins("object:shape").empty());
}

TEST_F(IV2PinStoreTest, TwoWindowsKeepEachOthersChanges) {
    // Both stores exist before the first change. If either wrote back a copy taken at
    // construction, it would drop the other's pins.
    IV2PinStore first(defaults), second(defaults);
    first.togglePin("global", "crop");
    second.togglePin("object:shape", "outline");
    second.toggleExpanded("global");
    first.toggleExpanded("object:shape");
    const IV2PinStore fresh(defaults);
    EXPECT_EQ(fresh.pins("global"), (Ids{"crop"}));
    EXPECT_EQ(fresh.pins("object:shape"), (Ids{"outline"}));
    EXPECT_TRUE(fresh.expanded("global"));
    EXPECT_TRUE(fresh.expanded("object:shape"));
    EXPECT_FALSE(fresh.expanded("object:line")) << "an unseen context is collapsed";
    // `second` expanded "global", so `first` must flip the stored true to reach false. Flipping a
    // stale collapsed state would leave it expanded.
    first.toggleExpanded("global");
    EXPECT_FALSE(IV2PinStore(defaults).expanded("global"));
}
