/*
 * Plants damaged values in Defaults under the keys of four preset stores and checks what is read
 * back, what a save keeps and what goes into the backup. The raw value is written first, past the
 * store, and then read or saved through the store's public functions, so both sides meet in the
 * same settings. storeCases() puts the four stores behind one shape, which lets a single test body
 * drive them all. The order of calls matters, because the backup must still be empty after a read
 * and filled only by a save.
 */
#include "document/presets/StoredList.h"

#include "PresetTestSupport.h"
#include "document/Annotation.h"
#include "document/presets/AnnoPresetBuiltins.h"
#include "document/presets/AnnoPresetStore.h"
#include "document/presets/LineStyleStore.h"
#include "document/presets/PresetStore.h"
#include "document/presets/ShapeStyleStore.h"
#include "foundation/Base64.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;
using nlohmann::json;

namespace {

// One store's saved list, seen through its public operations.
struct StoreCase {
    const char *name;
    // Must be the very key the store reads, since the test plants its raw list here and looks up
    // the backup by the same key.
    std::string key;
    // Both good elements must decode in this store, while bad is an object with one field of the
    // wrong type, so a single field is enough to make the element unreadable.
    json good1, good2, bad;
    std::function<std::size_t()> count;
    std::function<void()> addOne; // read, append, save: what the editor does
};

std::vector<StoreCase> storeCases() {
    json annotation = AnnoPresetBuiltins::base(Tool::text, {1, 0, 0, 1}).toJson();
    json annotation2 = annotation;
    annotation2["lineWidth"] = 9;
    json badAnnotation = annotation;
    badAnnotation["lineWidth"] = "wide";
    return {
        {"shape styles",
         "PictavoShapeStyles",
         {{"lineWidth", 2}},
         {{"filled", true}},
         {{"lineWidth", "wide"}},
         [] { return ShapeStyleStore::custom().size(); },
         [] {
             // custom() has already left the unreadable element out, so the list saved here holds
             // the readable ones plus the new one: 2 + 1 = 3. Without the backup, this save would
             // lose the raw element.
             auto l = ShapeStyleStore::custom();
             l.push_back(ShapeStyle{});
             ShapeStyleStore::saveCustom(l);
         }},
        {"line styles",
         "PictavoLineStyles",
         {{"lineWidth", 2}},
         {{"headEnd", 4}},
         {{"arrowEndHead", "no"}},
         [] { return LineStyleStore::custom().size(); },
         [] {
             auto l = LineStyleStore::custom();
             l.push_back(LineStyle{});
             LineStyleStore::saveCustom(l);
         }},
        {"text presets", "PictavoAnnoPresets_10", annotation, annotation2, badAnnotation,
         [] { return AnnoPresetStore::custom(Tool::text).size(); },
         [] {
             auto l = AnnoPresetStore::custom(Tool::text);
             l.push_back(AnnoPresetBuiltins::base(Tool::text, {0, 0, 1, 1}));
             AnnoPresetStore::saveCustom(l, Tool::text);
         }},
        {"framing presets",
         "PictavoFramingPresets",
         {{"name", "A"}},
         {{"name", "B"}},
         {{"name", "C"}, {"padding", "wide"}},
         [] { return PresetStore::custom().size(); },
         [] {
             // The counter outlives the call, so two calls in one run give different names, such
             // as D1 and D2, and neither matches the planted names A and B.
             static int added = 0;
             FramingPreset p;
             p.name = QString("D%1").arg(++added); // a new name appends
             PresetStore::update(p);
         }},
    };
}

class StoredListTest : public test::PresetStoreTestBase {
protected:
    void SetUp() override {
        test::PresetStoreTestBase::SetUp();
        // Comes after the base SetUp so that this value is the one in force when the test body
        // starts. It is static and so outlives the fixture.
        PresetStore::blankScope = false;
    }
    static std::vector<json> backupOf(const std::string &key) {
        return StoredListStorage(Defaults::standard(), key, StoredListForm::data).backup();
    }
};

} // namespace

TEST_F(StoredListTest, OneCorruptElementCostsOnlyItselfAndSurvivesTheNextSaves) {
    for (const auto &c : storeCases()) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole loop, so each round has to clear the list and backup of
        // the one before it.
        test::clearPresetKeys();
        // The bad element sits between the good ones: a reader that stopped at the first failure
        // would count 1, and one that gave up on the list would count 0.
        const json stored = json::array({c.good1, c.bad, c.good2});
        Defaults::standard().setData(c.key, stored.dump());

        EXPECT_EQ(c.count(), 2u) << "the readable elements are kept";
        EXPECT_TRUE(backupOf(c.key).empty()) << "reading alone writes nothing";

        c.addOne();
        EXPECT_EQ(c.count(), 3u);
        const auto kept = backupOf(c.key);
        ASSERT_EQ(kept.size(), 1u);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(kept[0], (json{{"element", c.bad}})) << "the raw element is recoverable";

        // Saving again neither loses nor duplicates it.
        c.addOne();
        EXPECT_EQ(c.count(), 4u);
        EXPECT_EQ(backupOf(c.key).size(), 1u);
    }
}

TEST_F(StoredListTest, DataThatIsNoListAtAllIsKeptWholeBeforeItIsReplaced) {
    struct Case {
        const char *name;
        std::function<void()> store;
        // Bytes that do not parse are kept as Base64 under "bytes", while anything that does parse
        // is kept as it is under "value": {"a":1} comes back as {"value": {"a":1}}.
        json expectedEntry;
    } cases[] = {
        {"not JSON", [] { Defaults::standard().setData("PictavoShapeStyles", "[{\"lineW\xff"); },
         json{{"bytes", Base64::encode(QByteArray("[{\"lineW\xff"))}}},
        {"a JSON object", [] { Defaults::standard().setData("PictavoShapeStyles", "{\"a\":1}"); },
         json{{"value", {{"a", 1}}}}},
        {"a text value", [] { Defaults::standard().setString("PictavoShapeStyles", "styles"); },
         json{{"value", "styles"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::clearPresetKeys();
        c.store();
        EXPECT_TRUE(ShapeStyleStore::custom().empty());
        // With no readable saved style and nothing hidden, the row is just the four built-ins.
        EXPECT_EQ(ShapeStyleStore::visible().size(), 4u);

        ASSERT_TRUE(ShapeStyleStore::saveCustom({ShapeStyle{}}));
        EXPECT_EQ(ShapeStyleStore::custom().size(), 1u);
        const auto kept = backupOf("PictavoShapeStyles");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0], c.expectedEntry);
    }
}

TEST_F(StoredListTest, AnArrayValueIsReadWhereTheJsonTextBelongs) {
    // The list is stored here as an array value, not as JSON text in bytes. The second element has
    // a boolean where a number belongs, so one style of the two is left.
    Defaults::standard().setArray("PictavoLineStyles",
                                  json::array({{{"lineWidth", 7}}, {{"lineWidth", true}}}));
    const auto styles = LineStyleStore::custom();
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].lineWidth, 7);
}

TEST_F(StoredListTest, AFailedEncodingStoresNothingAndKeepsNothingAside) {
    // Two details make any write show: the blanks in this text would vanish if it were dumped
    // again, and the unreadable second element would go to the backup if the save got that far.
    Defaults::standard().setData("PictavoShapeStyles", R"([{"lineWidth": 2}, {"filled": 3}])");
    ShapeStyle bad;
    // JSON has no infinity, so this style cannot be encoded.
    bad.grain = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ShapeStyleStore::saveCustom({bad}));
    EXPECT_EQ(Defaults::standard().data("PictavoShapeStyles"),
              R"([{"lineWidth": 2}, {"filled": 3}])");
    EXPECT_TRUE(backupOf("PictavoShapeStyles").empty());
}
