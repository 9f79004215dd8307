/*
 * Checks the stored list of mesh gradients: first read, migration, editing with notifications, and
 * the backup of what cannot be read. The tests place raw JSON in the shared user defaults, go
 * through MeshStore and then look at the keys again. MeshGradients::spec() is covered here too,
 * since it picks its entry from this list.
 */
#include "document/paint/MeshStore.h"

#include "PaintTestSupport.h"
#include "document/paint/MeshGradients.h"
#include "foundation/Base64.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

MeshSpec custom() {
    MeshSpec m;
    // This spec must equal no built-in and no old seed, or the migration would drop it.
    m.points = {MeshPoint{0.1, 0.1, 1, 0, 0}, MeshPoint{0.9, 0.9, 0, 1, 0}};
    m.sharpness = 3;
    return m;
}

// Ordered keys make the text comparable byte for byte with the stored list.
std::string encoded(const std::vector<MeshSpec> &list) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto &m : list)
        a.push_back(m.toJson());
    return a.dump();
}

class MeshStoreTest : public test::StoreKeysFixture {
protected:
    void SetUp() override {
        clearKeys({MeshStore::listKey, MeshStore::seedKey}, MeshStore::backupKey);
    }
    Defaults &d = Defaults::standard();
};

} // namespace

TEST_F(MeshStoreTest, FreshListIsTheBuiltInsAndNumbersClamp) {
    const auto builtins = MeshGradients::builtins();
    EXPECT_EQ(MeshStore::all(), builtins);
    EXPECT_EQ(d.boolValue(MeshStore::seedKey), true);
    EXPECT_FALSE(d.has(MeshStore::listKey));
    EXPECT_EQ(MeshGradients::spec(99), builtins[19]);
    EXPECT_EQ(MeshGradients::spec(-1), builtins[0]);

    MeshStore::save({});
    // Such a spec draws nothing, so an emptied list needs no special case when drawing.
    EXPECT_EQ(MeshGradients::spec(3), MeshSpec{}); // empty list: a spec without points
}

TEST_F(MeshStoreTest, UpgradeDropsKnownOldSeedsAndCurrentBuiltInsKeepingTheUsersOwn) {
    std::vector<MeshSpec> old = MeshGradients::legacySets();
    for (const auto &m : MeshGradients::legacySetsV2())
        old.push_back(m);
    old.push_back(custom());
    // The current built-ins are in the old list as well; unless they were dropped before being put
    // in front, each would appear twice.
    for (const auto &m : MeshGradients::builtins())
        old.push_back(m);
    d.setData(MeshStore::listKey, encoded(old));

    auto expected = MeshGradients::builtins();
    expected.push_back(custom());
    EXPECT_EQ(MeshStore::all(), expected);
    EXPECT_EQ(d.data(MeshStore::listKey), encoded(expected));
    EXPECT_EQ(d.boolValue(MeshStore::seedKey), true);
}

TEST_F(MeshStoreTest, RemoveUpdateSaveAndNotifications) {
    test::PostCounter posts(MeshStore::changedNotification);
    auto list = MeshStore::all();
    list.push_back(custom());
    MeshStore::save(list);
    EXPECT_EQ(posts.count, 1);

    MeshSpec edited = custom();
    edited.swirl = 0.5;
    MeshStore::update(20, edited);
    EXPECT_EQ(MeshStore::all().back(), edited);
    // Built-ins can be removed like any other entry: 21 becomes 20, and the next read does not
    // bring the first one back.
    MeshStore::remove(0);
    EXPECT_EQ(MeshStore::all().size(), 20u);
    EXPECT_EQ(MeshStore::all().front(), MeshGradients::builtins()[1]);
    EXPECT_EQ(posts.count, 3);

    // Index 20 was valid before the removal and is now one past the end.
    MeshStore::remove(20);
    MeshStore::update(-1, edited);
    EXPECT_EQ(posts.count, 3);
    EXPECT_EQ(MeshStore::all().size(), 20u);
}

TEST_F(MeshStoreTest, ElementsWithoutPointsOrPointKeysAreSkippedAndKept) {
    d.setBool(MeshStore::seedKey, true);
    const nlohmann::json noPoints = {{"sharpness", 2}};
    // The point has no "b", which makes the whole element unreadable.
    const nlohmann::json shortPoint = {{"points", {{{"x", 0}, {"y", 0}, {"r", 1}, {"g", 1}}}}};
    d.setData(MeshStore::listKey, "[" + custom().toJson().dump() + "," + noPoints.dump() + "," +
                                      shortPoint.dump() + "]");

    EXPECT_EQ(MeshStore::all(), std::vector<MeshSpec>{custom()});
    MeshStore::save(MeshStore::all());
    EXPECT_EQ(d.array(MeshStore::backupKey),
              nlohmann::json::array({{{"element", noPoints}}, {{"element", shortPoint}}}));

    // Not JSON at all: the built-ins are offered; the bytes are kept before a save replaces them.
    const std::string junk("\x00\xff\x10", 3);
    d.setData(MeshStore::listKey, junk);
    EXPECT_EQ(MeshStore::all(), MeshGradients::builtins());
    MeshStore::save(MeshStore::all());
    const auto backup = d.array(MeshStore::backupKey);
    ASSERT_TRUE(backup && backup->size() == 3);
    // The two elements saved earlier stay in front, so the bytes come third. Base64 is needed
    // because a JSON string cannot hold the byte 0xff.
    EXPECT_EQ((*backup)[2],
              (nlohmann::json{{"bytes", Base64::encode(QByteArray::fromStdString(junk))}}));
}
