/*
 * Checks the annotation presets offered for each tool: a fixed list of built-ins followed by the
 * ones the user saved. The store writes to the standard defaults, under separate keys per tool for
 * the saved presets and for the hidden built-ins. Its calls address a preset in two ways, by
 * position in the visible row or by index in the saved list, and hiding or deleting shifts the row
 * positions behind it. The tests therefore change the store step by step, and the order of the
 * calls decides which preset a position means.
 */
#include "document/presets/AnnoPresetStore.h"

#include "PresetTestSupport.h"
#include "document/presets/AnnoPresetBuiltins.h"
#include "foundation/Localization.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

// Adds nothing to the base; the separate type gives these tests their own gtest suite, since all
// tests of a suite must share one fixture class.
class AnnoPresetStoreTest : public test::PresetStoreTestBase {};

// The line width serves as a mark by which tests recognise a preset. The annotation is built as
// text even when a test saves it under another tool, and an empty name means unnamed.
Annotation saved(double lineWidth, const QString &name = {}) {
    Annotation a = AnnoPresetBuiltins::base(Tool::text, {0, 0.5, 1, 1});
    a.lineWidth = lineWidth;
    a.trackName = name;
    return a;
}

// Drops the styles, so a test can compare just the order and origin of a row.
std::vector<PresetRef> refs(const std::vector<AnnoPresetStore::Entry> &entries) {
    std::vector<PresetRef> out;
    for (const auto &e : entries)
        out.push_back(e.ref);
    return out;
}

using R = PresetRef;

} // namespace

TEST(AnnoPresetBuiltins, OnlyFourToolsHaveBuiltinsWithTheirListedValues) {
    for (Tool t : ToolInfo::allCases()) {
        const auto list = AnnoPresetBuiltins::list(t);
        // Runs over all tools, so giving built-ins to a further tool fails here until its count is
        // added.
        const std::size_t expected = t == Tool::pencil    ? 4
                                     : t == Tool::counter ? 3
                                     : t == Tool::text    ? 4
                                     : t == Tool::callout ? 3
                                                          : 0;
        EXPECT_EQ(list.size(), expected) << ToolInfo::rawValue(t);
        for (const auto &a : list)
            EXPECT_EQ(a.tool, t);
    }

    const auto text = AnnoPresetBuiltins::list(Tool::text);
    // The order matters: a built-in is referred to by its index in this list, and that index is
    // also what gets stored when it is hidden.
    const QString names[] = {"標準", "黄マーカー箱", "縁取り", "丸ゴシック青"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text[i].trackName, names[i]);
    EXPECT_TRUE(text[1].filled);
    EXPECT_EQ(text[1].fillColor, Color::rgba(1, 0.86, 0.2, 1));
    EXPECT_EQ(text[2].fontWeight, 0.62);
    EXPECT_EQ(text[3].fontFamily, QString("__rounded__"));

    const auto counter = AnnoPresetBuiltins::list(Tool::counter);
    EXPECT_TRUE(counter[2].isSquare);
    EXPECT_EQ(counter[2].counterScale, 1.3);
    EXPECT_EQ(counter[2].cornerRadius, 6);
    const auto pencil = AnnoPresetBuiltins::list(Tool::pencil);
    EXPECT_TRUE(pencil[0].lineCapRound);
    EXPECT_EQ(pencil[2].lineWidth, 8);
    EXPECT_FALSE(pencil[3].lineCapRound);
    EXPECT_EQ(pencil[3].outlineWidth, 3);
    EXPECT_EQ(AnnoPresetBuiltins::list(Tool::callout)[1].fillColor,
              Color::rgba(0.13, 0.14, 0.18, 1));

    // The base: the record's initial values, the colour or system red, an identity of its own.
    const Annotation base = AnnoPresetBuiltins::base(Tool::rect, {0.1, 0.2, 0.3});
    // Three components are not enough for a colour, so the base falls back to system red; the
    // helper above passes four.
    EXPECT_EQ(base.color, Color::systemRed());
    EXPECT_EQ(base.lineWidth, 3);
    EXPECT_TRUE(base.arrowEndHead);
    EXPECT_EQ(base.halftoneFadeAngle, 90);
    EXPECT_EQ(base.timelineRowH, 30);
    EXPECT_EQ(base.clipAudioRowH, 20);
    EXPECT_EQ(base.smartInvert.invertStyle, 3);
    // Two entries of one list must not share an identity, even though the uid checked next is 0.
    EXPECT_NE(text[0].mcpIdentity, text[1].mcpIdentity);
    EXPECT_EQ(text[0].mcpIdentity->uid, 0);
}

TEST_F(AnnoPresetStoreTest, VisibleListsUnhiddenBuiltinsThenSavedPresets) {
    EXPECT_EQ(refs(AnnoPresetStore::visible(Tool::text)),
              (std::vector<R>{R::builtin(0), R::builtin(1), R::builtin(2), R::builtin(3)}));
    EXPECT_TRUE(AnnoPresetStore::visible(Tool::rect).empty());

    AnnoPresetStore::hideBuiltin(1, Tool::text);
    ASSERT_TRUE(AnnoPresetStore::saveCustom({saved(5), saved(6)}, Tool::text));
    const auto row = AnnoPresetStore::visible(Tool::text);
    // Hiding leaves a gap and doesn't renumber: the remaining built-ins keep the numbers 0, 2 and
    // 3. The saved presets count from 0 on their own, so row position 3 is the built-in numbered 3
    // only while nothing before it is hidden.
    EXPECT_EQ(refs(row), (std::vector<R>{R::builtin(0), R::builtin(2), R::builtin(3), R::custom(0),
                                         R::custom(1)}));
    EXPECT_EQ(row[3].style.lineWidth, 5);

    // The keys are per tool: text is code 10.
    EXPECT_TRUE(Defaults::standard().data("PictavoAnnoPresets_10"));
    // The hidden built-ins are stored as a list of their indexes.
    EXPECT_EQ(Defaults::standard().array("PictavoAnnoPresetsHidden_10"),
              nlohmann::json::array({1}));
    // Hiding and saving under text leaves the callout row with its three built-ins.
    EXPECT_TRUE(AnnoPresetStore::visible(Tool::callout).size() == 3);
}

TEST_F(AnnoPresetStoreTest, UnnamedPresetsAreNamedByTheirPlace) {
    ASSERT_TRUE(AnnoPresetStore::saveCustom({saved(1), saved(2, "Mine")}, Tool::pencil));
    const auto row = AnnoPresetStore::visible(Tool::pencil);
    // Four pencil built-ins and two saved presets, so the saved ones begin at row position 4.
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(AnnoPresetStore::name(row[0]), LE("プリセット"));
    // The number is the place in the saved list, counted from 1, and not the place in the row,
    // which would give 5.
    EXPECT_EQ(AnnoPresetStore::name(row[4]), LE("プリセット %d", 1));
    EXPECT_EQ(AnnoPresetStore::name(row[5]), "Mine");
}

TEST_F(AnnoPresetStoreTest, FindMatchesWholeNamesFirstThenPrefixesAndNeverAnEmptyName) {
    // Behind the four built-ins come two unnamed presets, found as numbers 1 and 2, and one whose
    // name extends that of a built-in.
    ASSERT_TRUE(
        AnnoPresetStore::saveCustom({saved(1), saved(2), saved(7, "縁取り太")}, Tool::text));
    struct Case {
        QString name;
        std::optional<double> lineWidth; // identifies the preset found
        QString trackName;
    } cases[] = {
        {"縁", 3, "縁取り"},         // prefix pass: the built-in comes first
        {"縁取り", 3, "縁取り"},     // whole name before the longer saved one
        {"縁取り太", 7, "縁取り太"}, // only the saved one
        {"プリセット 2", 2, ""},     // unnamed saved preset at saved index 1
        {"プリセット 1", 1, ""},
        {"標準", 3, "標準"},
        {"標", 3, "標準"},
        {"ふちどり", std::nullopt, ""},
        {"", std::nullopt, ""}, // would otherwise match every preset
        {"プリセット 9", std::nullopt, ""},
    };
    for (const auto &c : cases) {
        // Whole names have to be tried over the entire row before any prefix, otherwise the result
        // would depend on which preset comes first.
        const auto found = AnnoPresetStore::find(c.name, Tool::text);
        // ASSERT leaves the test on a mismatch, so both optionals hold a value wherever they are
        // dereferenced below.
        ASSERT_EQ(found.has_value(), c.lineWidth.has_value()) << c.name.toStdString();
        if (!found)
            continue;
        EXPECT_EQ(found->trackName, c.trackName) << c.name.toStdString();
        EXPECT_EQ(found->lineWidth, *c.lineWidth) << c.name.toStdString();
    }
    // Case matters; a decomposed spelling names the same preset.
    ASSERT_TRUE(AnnoPresetStore::saveCustom({saved(4, "Blue"), saved(5, "ガ")}, Tool::pencil));
    EXPECT_FALSE(AnnoPresetStore::find("blue", Tool::pencil));
    // U+30AB followed by the combining mark U+3099 is canonically equivalent to the single letter
    // U+30AC, so comparing code unit by code unit would miss it.
    EXPECT_EQ(AnnoPresetStore::find(QString::fromUtf8("\u30AB\u3099"), Tool::pencil)->lineWidth, 5);
}

TEST_F(AnnoPresetStoreTest, RenamingABuiltinTurnsItIntoASavedPresetAtTheEnd) {
    // Built-ins are fixed, so the store hides number 1 and saves a renamed copy of it. The copy
    // moves from position 1 to position 3, the end of the row.
    AnnoPresetStore::rename(1, "私の箱", Tool::text);
    const auto row = AnnoPresetStore::visible(Tool::text);
    EXPECT_EQ(refs(row),
              (std::vector<R>{R::builtin(0), R::builtin(2), R::builtin(3), R::custom(0)}));
    EXPECT_EQ(row[3].style.trackName, "私の箱");
    EXPECT_TRUE(row[3].style.filled) << "the copy keeps the built-in's style";
    EXPECT_EQ(AnnoPresetStore::hiddenBuiltins(Tool::text), (std::set<std::int64_t>{1}));

    // A saved preset is renamed in place.
    AnnoPresetStore::rename(3, "箱", Tool::text);
    // Still one saved preset: renaming a saved one doesn't add a copy.
    ASSERT_EQ(AnnoPresetStore::custom(Tool::text).size(), 1u);
    EXPECT_EQ(AnnoPresetStore::custom(Tool::text)[0].trackName, "箱");

    // The row has positions 0 to 3, so 4 and -1 name nothing and are ignored.
    AnnoPresetStore::rename(4, "out of range", Tool::text);
    AnnoPresetStore::rename(-1, "out of range", Tool::text);
    EXPECT_EQ(AnnoPresetStore::visible(Tool::text).size(), 4u);
}

TEST_F(AnnoPresetStoreTest, RemovingByPositionHidesOrDeletes) {
    ASSERT_TRUE(AnnoPresetStore::saveCustom({saved(1), saved(2)}, Tool::counter));
    // Counter has three built-ins, so position 3 is the first saved preset. The order of these two
    // calls matters: hiding built-in 0 first would shift the row, and position 3 would then be the
    // second saved preset.
    AnnoPresetStore::removeVisible(3, Tool::counter); // saved index 0
    AnnoPresetStore::removeVisible(0, Tool::counter); // built-in 0
    EXPECT_EQ(refs(AnnoPresetStore::visible(Tool::counter)),
              (std::vector<R>{R::builtin(1), R::builtin(2), R::custom(0)}));
    EXPECT_EQ(AnnoPresetStore::custom(Tool::counter)[0].lineWidth, 2);

    // Three entries are left in the row and one in the saved list, so position 3 and saved index 1
    // both lie just past the end and change nothing.
    AnnoPresetStore::removeVisible(3, Tool::counter);
    AnnoPresetStore::removeCustom(1, Tool::counter);
    EXPECT_EQ(AnnoPresetStore::visible(Tool::counter).size(), 3u);
}

TEST_F(AnnoPresetStoreTest, CorruptSavedDataListsNothingAndIsKeptAsideByTheNextSave) {
    // Puts bytes that aren't JSON under the key for text. Reading them gives an empty saved list
    // and no error, and the built-ins stay available.
    Defaults::standard().setData("PictavoAnnoPresets_10", "not json");
    EXPECT_TRUE(AnnoPresetStore::custom(Tool::text).empty());
    EXPECT_EQ(AnnoPresetStore::visible(Tool::text).size(), 4u);
    ASSERT_TRUE(AnnoPresetStore::saveCustom({saved(1)}, Tool::text));
    EXPECT_EQ(AnnoPresetStore::custom(Tool::text).size(), 1u);
    // The save moved the old value to a second key, so unreadable presets aren't lost when the
    // list is overwritten.
    EXPECT_TRUE(Defaults::standard().array("PictavoAnnoPresets_10Unreadable"));
}
