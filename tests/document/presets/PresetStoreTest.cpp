/*
 * Exercises the store of framing presets, which merges fixed built-ins with user presets, hidden
 * names and an arranged order kept in the shared defaults. A static switch selects the normal or
 * the blank scope, each with its own keys and built-ins. Tests write through the store's own calls
 * and then check the merged list, lookup by name, the default name and the last framing. The
 * switch and the stored keys outlive a single test, so the fixture resets both.
 */
#include "document/presets/PresetStore.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Resets blankScope on both sides of a test. The switch is static, so a test that stops at a
// failed ASSERT while in the blank scope would otherwise pass that scope on to later tests, and
// TearDown still runs in that case.
class PresetStoreTest : public test::PresetStoreTestBase {
protected:
    void SetUp() override {
        test::PresetStoreTestBase::SetUp();
        PresetStore::blankScope = false;
    }
    void TearDown() override {
        PresetStore::blankScope = false;
        test::PresetStoreTestBase::TearDown();
    }
};

// Builds a preset that differs from the default only in name and padding. Padding serves as a tag
// for telling apart presets that share a name.
FramingPreset named(const QString &name, double padding = 10) {
    FramingPreset p;
    p.name = name;
    p.padding = padding;
    return p;
}

std::vector<QString> names(const std::vector<FramingPreset> &list) {
    std::vector<QString> out;
    for (const auto &p : list)
        out.push_back(p.name);
    return out;
}

using Names = std::vector<QString>;

} // namespace

TEST(PresetStoreBuiltins, BothScopesHaveFourFixedBuiltins) {
    struct Row {
        QString name;
        std::int64_t kind, gradient;
        double padding, corner, shadow;
    };
    const Row normal[] = {{"グラデ (青紫)", 1, 0, 64, 14, 0.45},
                          {"サンセット", 1, 1, 84, 18, 0.5},
                          {"白・ソフト影", 2, 0, 72, 16, 0.4},
                          {"透明・角丸", 5, 0, 48, 18, 0.3}};
    const Row blank[] = {{"白", 2, 0, 0, 0, 0},
                         {"グラデ (青紫)", 1, 0, 0, 0, 0},
                         {"サンセット", 1, 1, 0, 0, 0},
                         {"透明", 5, 0, 0, 0, 0}};
    // Compares whole presets, so every field without a column in Row must still hold the
    // FramingPreset default. Taking the rows as a reference to an array of four makes a table of
    // another length a compile error.
    auto check = [](const std::vector<FramingPreset> &list, const Row(&rows)[4]) {
        // Leaves only the lambda on failure, so the other scope is still checked, and keeps
        // list[i] within bounds.
        ASSERT_EQ(list.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            FramingPreset expected;
            expected.name = rows[i].name;
            expected.bgKind = rows[i].kind;
            expected.bgGradient = rows[i].gradient;
            expected.padding = rows[i].padding;
            expected.corner = rows[i].corner;
            expected.shadow = rows[i].shadow;
            EXPECT_EQ(list[i], expected) << i;
        }
    };
    check(PresetStore::normalBuiltins(), normal);
    check(PresetStore::blankBuiltins(), blank);
}

// A user preset named サンセット takes that built-in's slot, second in the list, while A is appended.
// Once the built-in is hidden the slot is gone, so the same user preset lands after the remaining
// built-ins. Arranged names are then pulled to the front: the order A, 白・ソフト影, A puts A first, and
// the rest follow in their merged order.
TEST_F(PresetStoreTest, AllMergesBuiltinsHiddenNamesUserPresetsAndTheArrangedOrder) {
    const Names builtins{"グラデ (青紫)", "サンセット", "白・ソフト影", "透明・角丸"};
    struct Case {
        const char *name;
        std::vector<FramingPreset> user;
        Names hidden;
        Names order;
        Names expected;
    } cases[] = {
        {"nothing stored", {}, {}, {}, builtins},
        {"a user preset takes the place of its built-in",
         {named("A"), named("サンセット", 99)},
         {},
         {},
         {"グラデ (青紫)", "サンセット", "白・ソフト影", "透明・角丸", "A"}},
        {"a user preset named like a hidden built-in goes to the end",
         {named("サンセット", 99), named("A")},
         {"サンセット"},
         {},
         {"グラデ (青紫)", "白・ソフト影", "透明・角丸", "サンセット", "A"}},
        {"arranged names come first, unknown names change nothing",
         {},
         {},
         {"透明・角丸", "どこにもない"},
         {"透明・角丸", "グラデ (青紫)", "サンセット", "白・ソフト影"}},
        {"a repeated arranged name counts at its first place",
         {named("A")},
         {},
         {"A", "白・ソフト影", "A"},
         {"A", "白・ソフト影", "グラデ (青紫)", "サンセット", "透明・角丸"}},
        {"names compare by canonical equivalence",
         {},
         {QString::fromUtf8("白・ソフト影")},
         {QString::fromUtf8("サンセット").normalized(QString::NormalizationForm_D)},
         {"サンセット", "グラデ (青紫)", "透明・角丸"}},
    };
    for (const auto &c : cases) {
        test::clearPresetKeys();
        ASSERT_TRUE(PresetStore::saveCustom(c.user)) << c.name;
        for (const auto &h : c.hidden)
            PresetStore::hide(h);
        // An arranged name that matches no preset is harmless: どこにもない adds no entry to the result.
        PresetStore::setOrder(c.order);
        EXPECT_EQ(names(PresetStore::all()), c.expected) << c.name;
    }

    // The replacing user preset itself is listed, not the built-in.
    test::clearPresetKeys();
    ASSERT_TRUE(PresetStore::saveCustom({named("サンセット", 99)}));
    // Names alone cannot show which of the two presets was listed. Padding can, as the built-in
    // サンセット has 84 and the user's has 99.
    EXPECT_EQ(PresetStore::all()[1].padding, 99);
}

// With two user presets of one name, find returns the first, here the one with padding 99. Hiding
// affects the merged list but not lookup, so a hidden built-in can still be found by its name.
TEST_F(PresetStoreTest, FindPrefersUserPresetsAndFindsHiddenBuiltins) {
    ASSERT_TRUE(PresetStore::saveCustom({named("サンセット", 99), named("サンセット", 98)}));
    PresetStore::hide("透明・角丸");
    EXPECT_EQ(PresetStore::find("サンセット")->padding, 99);
    ASSERT_TRUE(PresetStore::find("透明・角丸"));
    EXPECT_EQ(PresetStore::find("透明・角丸")->padding, 48);
    // サンセ is only the beginning of an existing name, so this shows that lookup needs the whole
    // name.
    EXPECT_FALSE(PresetStore::find("サンセ"));
    EXPECT_TRUE(PresetStore::isBuiltin("透明・角丸"));
    EXPECT_FALSE(PresetStore::isBuiltin("A"));

    // update replaces the first of the name or appends.
    ASSERT_TRUE(PresetStore::update(named("サンセット", 1)));
    ASSERT_TRUE(PresetStore::update(named("B", 2)));
    const auto user = PresetStore::custom();
    // Three entries, because the first update changed padding 99 to 1 in place and left the
    // duplicate with 98 alone, while B matched nothing and was appended.
    ASSERT_EQ(user.size(), 3u);
    EXPECT_EQ(user[0].padding, 1);
    EXPECT_EQ(user[1].padding, 98);
    EXPECT_EQ(user[2].name, "B");

    // The name was already hidden above; hiding it again must not list it twice.
    PresetStore::hide("透明・角丸");
    EXPECT_EQ(PresetStore::hidden(), (Names{"透明・角丸"}));
}

TEST_F(PresetStoreTest, RemovingTheDefaultsNameClearsTheDefault) {
    ASSERT_TRUE(PresetStore::saveCustom({named("A"), named("B"), named("A")}));
    PresetStore::setDefaultName(QString("A"));
    PresetStore::remove("B");
    EXPECT_EQ(PresetStore::defaultName(), QString("A"));
    // Removes both presets called A, not just the first, and the default goes with them since it
    // would name a preset that no longer exists. Removing B before left the default alone.
    PresetStore::remove("A");
    EXPECT_FALSE(PresetStore::defaultName());
    EXPECT_TRUE(PresetStore::custom().empty());

    // A built-in's name removes only user presets; built-ins go only by hiding.
    ASSERT_TRUE(PresetStore::saveCustom({named("サンセット")}));
    PresetStore::remove("サンセット");
    EXPECT_EQ(PresetStore::all().size(), 4u);
}

TEST_F(PresetStoreTest, TheBlankScopeKeepsItsOwnKeysAndBuiltins) {
    ASSERT_TRUE(PresetStore::saveCustom({named("Normal")}));
    PresetStore::hide("サンセット");
    PresetStore::setOrder({"透明・角丸"});
    PresetStore::setDefaultName(QString("Normal"));
    ASSERT_TRUE(PresetStore::setLast(named("前の設定")));

    PresetStore::blankScope = true;
    EXPECT_EQ(PresetStore::key("PictavoFramingPresets"), "PictavoFramingPresetsBlank");
    EXPECT_EQ(names(PresetStore::all()), (Names{"白", "グラデ (青紫)", "サンセット", "透明"}));
    EXPECT_FALSE(PresetStore::defaultName());
    EXPECT_FALSE(PresetStore::last());
    ASSERT_TRUE(PresetStore::saveCustom({named("Blank")}));
    PresetStore::setDefaultName(QString("Blank"));
    // Looks into the raw store to show that the save went to the suffixed key.
    EXPECT_TRUE(Defaults::standard().data("PictavoFramingPresetsBlank"));

    PresetStore::blankScope = false;
    // The normal scope returns as it was left: 透明・角丸 leads because it was arranged, サンセット is still
    // hidden, and Normal follows the built-ins. Blank does not appear.
    EXPECT_EQ(names(PresetStore::all()),
              (Names{"透明・角丸", "グラデ (青紫)", "白・ソフト影", "Normal"}));
    EXPECT_EQ(PresetStore::defaultName(), QString("Normal"));
    EXPECT_EQ(PresetStore::last()->name, "前の設定");
}

// Covers two kinds of bad data, valid JSON with a padding of the wrong type and JSON that is cut
// off. Both read as no last framing instead of throwing, and neither blocks a later setLast.
TEST_F(PresetStoreTest, UnreadableLastFramingReadsAsNothingAndIsReplaced) {
    Defaults::standard().setData("PictavoLastFraming", R"({"padding": "wide"})");
    EXPECT_FALSE(PresetStore::last());
    Defaults::standard().setData("PictavoLastFraming", "{");
    EXPECT_FALSE(PresetStore::last());
    ASSERT_TRUE(PresetStore::setLast(named("L", 33)));
    EXPECT_EQ(PresetStore::last()->padding, 33);
}
