/*
 * Checks how the gradient list is offered, migrated, saved and backed up in the shared user
 * defaults. Most tests write raw JSON under the store's keys, read it back through GradientStore,
 * then compare both the gradients and the bytes left behind. The seed key steers a read: without
 * it the built-ins are merged in front of what was stored, with it the list is taken as it stands.
 * The fixture has to clear the keys first, because the defaults outlive a single test.
 */
#include "document/paint/GradientStore.h"

#include "PaintTestSupport.h"
#include "document/paint/LinearGradients.h"
#include "foundation/Base64.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

const GradientSpec storedCustom{
    {GradientStop{{0.1, 0.2, 0.3, 1}, 0}, GradientStop{{0.9, 0.8, 0.7, 0.5}, 1}}};
const GradientSpec storedCustom2{{GradientStop{{0.5, 0.5, 0.5, 1}, 0.25}}};

// Ordered JSON keeps the keys in the order toJson() adds them, so the text can be compared byte
// for byte with what the store wrote.
std::string encoded(const std::vector<GradientSpec> &list) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto &g : list)
        a.push_back(g.toJson());
    return a.dump();
}

// Takes the list by value, so the caller's list stays as it was and calls can be nested to append
// in order.
std::vector<GradientSpec> plus(std::vector<GradientSpec> list, const GradientSpec &g) {
    list.push_back(g);
    return list;
}

class GradientStoreTest : public test::StoreKeysFixture {
protected:
    void SetUp() override {
        // The backup key is passed apart from the others because clearKeys() also removes its
        // numbered slots.
        clearKeys({GradientStore::listKey, GradientStore::seedKey, GradientStore::legacyCustomKey},
                  GradientStore::backupKey);
    }
    Defaults &d = Defaults::standard();
};

} // namespace

TEST_F(GradientStoreTest, FreshInstallationOffersTheBuiltInsWithoutStoringThem) {
    EXPECT_EQ(GradientStore::all(), LinearGradients::builtins());
    EXPECT_EQ(d.boolValue(GradientStore::seedKey), true);
    EXPECT_FALSE(d.has(GradientStore::listKey));

    // The gradients earlier versions kept as the user's own follow the built-ins.
    d.setData(GradientStore::legacyCustomKey, encoded({storedCustom, storedCustom2}));
    // The read above set the flag; removing it puts the store back before its first read.
    d.remove(GradientStore::seedKey);
    EXPECT_EQ(GradientStore::all(), plus(plus(LinearGradients::builtins(), storedCustom), storedCustom2));
    EXPECT_FALSE(d.has(GradientStore::listKey));
}

TEST_F(GradientStoreTest, UpgradeDropsTheEarlierSeedAndKeepsTheUsersOwn) {
    // The 32 earlier built-ins with one gradient of the user's own in the middle.
    std::vector<GradientSpec> old = LinearGradients::legacyBuiltins();
    // Index 5 lies inside the old seed, so cutting off the first 32 entries would not pass: the
    // old gradients have to be recognised one by one.
    old.insert(old.begin() + 5, storedCustom);
    d.setData(GradientStore::listKey, encoded(old));

    const auto expected = plus(LinearGradients::builtins(), storedCustom);
    EXPECT_EQ(GradientStore::all(), expected);
    EXPECT_EQ(d.boolValue(GradientStore::seedKey), true);
    EXPECT_EQ(d.data(GradientStore::listKey), encoded(expected)); // stored once migrated
    EXPECT_EQ(GradientStore::all(), expected);                    // and read back unchanged
}

TEST_F(GradientStoreTest, SaveUpdateAndTheirNotifications) {
    test::PostCounter posts(GradientStore::changedNotification);
    GradientStore::save(plus(GradientStore::all(), storedCustom)); // adding one of the user's own
    EXPECT_EQ(posts.count, 1);
    EXPECT_EQ(GradientStore::all().size(), 21u);

    // The list holds 20 built-ins and one custom gradient, so 20 is the last valid index and 21
    // below is one past the end.
    GradientStore::update(20, storedCustom2);
    EXPECT_EQ(posts.count, 2);
    EXPECT_EQ(GradientStore::all().back(), storedCustom2);

    GradientStore::update(21, storedCustom);
    GradientStore::update(-1, storedCustom);
    EXPECT_EQ(posts.count, 2); // out of range: nothing changed, nothing posted
    EXPECT_EQ(GradientStore::all().size(), 21u);

    // A list that cannot be encoded stores nothing but still posts.
    GradientSpec bad{{GradientStop{{std::numeric_limits<double>::infinity(), 0, 0, 1}, 0}}};
    const auto before = d.data(GradientStore::listKey);
    GradientStore::save({bad});
    EXPECT_EQ(posts.count, 3);
    EXPECT_EQ(d.data(GradientStore::listKey), before);
}

TEST_F(GradientStoreTest, AnUnreadableElementCostsOnlyItselfAndIsKept) {
    // With the flag set the list counts as migrated; otherwise the built-ins would be put in front
    // of it.
    d.setBool(GradientStore::seedKey, true);
    const nlohmann::json bad = {{"stops", "not a list"}};
    // The bad element sits in the middle, so the gradients on both sides of it have to survive.
    const std::string stored =
        "[" + storedCustom.toJson().dump() + "," + bad.dump() + "," + storedCustom2.toJson().dump() + "]";
    d.setData(GradientStore::listKey, stored);

    EXPECT_EQ(GradientStore::all(), (std::vector<GradientSpec>{storedCustom, storedCustom2}));
    EXPECT_FALSE(d.has(GradientStore::backupKey)); // reading changes nothing

    // Saving the readable rest keeps the unreadable element first, once.
    GradientStore::save(GradientStore::all());
    // The first save already rewrote the list without the bad element, so the second finds nothing
    // more to back up.
    GradientStore::save(GradientStore::all());
    EXPECT_EQ(d.data(GradientStore::listKey), encoded({storedCustom, storedCustom2}));
    EXPECT_EQ(d.array(GradientStore::backupKey), nlohmann::json::array({{{"element", bad}}}));
}

TEST_F(GradientStoreTest, MigrationKeepsUnreadableElementsBeforeRewriting) {
    const nlohmann::json bad = {{"stops", {{{"rgba", {1, 0, 0, 1}}}}}}; // a stop without "loc"
    d.setData(GradientStore::listKey, "[" + bad.dump() + "," + storedCustom.toJson().dump() + "]");
    // No seed flag here, so this read rewrites the list itself and has to fill the backup without
    // any save.
    EXPECT_EQ(GradientStore::all(), plus(LinearGradients::builtins(), storedCustom));
    EXPECT_EQ(d.array(GradientStore::backupKey), nlohmann::json::array({{{"element", bad}}}));
}

TEST_F(GradientStoreTest, AnUnreadableListIsBackedUpBeforeAnythingOverwritesIt) {
    d.setBool(GradientStore::seedKey, true);
    const std::string garbage = "{\"stops\": [trailing garbage";
    d.setData(GradientStore::listKey, garbage);

    EXPECT_EQ(GradientStore::all(), LinearGradients::builtins());
    EXPECT_EQ(d.data(GradientStore::listKey), garbage); // offered, not stored over it

    GradientStore::save(plus(GradientStore::all(), storedCustom));
    EXPECT_EQ(GradientStore::all().size(), 21u);
    // Backup entries differ by what could be read: "bytes" with Base64 for text that is not JSON,
    // "value" for JSON that is not a list, "element" for one bad entry of a list.
    const nlohmann::json garbageEntry = {
        {"bytes", Base64::encode(QByteArray::fromStdString(garbage))}};
    EXPECT_EQ(d.array(GradientStore::backupKey), nlohmann::json::array({garbageEntry}));

    // A later, different corruption is added; the first stays.
    const nlohmann::json object = {{"not", "a list"}};
    d.setData(GradientStore::listKey, object.dump());
    EXPECT_EQ(GradientStore::all(), LinearGradients::builtins());
    // Reading leaves the backup alone; it is this save, about to replace the object, that adds the
    // second entry.
    GradientStore::save(LinearGradients::builtins());
    EXPECT_EQ(d.array(GradientStore::backupKey),
              nlohmann::json::array({garbageEntry, {{"value", object}}}));
}
