/*
 * Feeds plain values to the preset rules and compares what comes back, with no widget, canvas or
 * store involved. The first test runs presetTransition over a table of states and events. The
 * others cover free names, drag reordering, renaming within an order and the row sizes of the
 * grid. Every call gets its whole input as arguments, so the cases share nothing and can run in
 * any order.
 */
#include "editor/framing/FramingPresetState.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Sel = PresetState::Selection;

TEST(FramingPresetState, EveryEventMovesTheCurrentPresetAsTheTableSays) {
    // A state is a preset name plus a modified flag, and the default one has no preset. The cases
    // are built from these four values, so a wrong name and a wrong flag both show up as
    // inequality.
    const PresetState none{};
    const PresetState appliedA{QStringLiteral("A"), false};
    const PresetState modifiedA{QStringLiteral("A"), true};
    const PresetState appliedB{QStringLiteral("B"), false};
    // `name` is the preset the event is about, which need not be the current one; `newName` is
    // filled in only for a rename.
    struct Case {
        const char *what;
        PresetState from;
        PresetEvent event;
        const char *name;
        const char *newName;
        PresetState to;
    };
    // Applying the current preset depends on the flag: a clean A is switched off, while a modified
    // A goes back to clean A. Rename and remove act only when their name matches the current
    // preset, so renaming B to C leaves A alone. Renaming a modified A to B keeps the flag, since
    // the edits are still unsaved.
    const Case cases[] = {
        {"apply from none", none, PresetEvent::apply, "A", "", appliedA},
        {"apply another", appliedB, PresetEvent::apply, "A", "", appliedA},
        {"apply the modified current", modifiedA, PresetEvent::apply, "A", "", appliedA},
        {"apply the clean current turns it off", appliedA, PresetEvent::apply, "A", "", none},
        {"an edit modifies", appliedA, PresetEvent::framingEdited, "", "", modifiedA},
        {"a second edit keeps it modified", modifiedA, PresetEvent::framingEdited, "", "",
         modifiedA},
        {"an edit without a preset", none, PresetEvent::framingEdited, "", "", none},
        {"deselect", modifiedA, PresetEvent::deselect, "", "", none},
        {"update", modifiedA, PresetEvent::updateConfirmed, "", "", appliedA},
        {"discard", modifiedA, PresetEvent::discardChanges, "", "", appliedA},
        {"discard without a preset", none, PresetEvent::discardChanges, "", "", none},
        {"rename the current keeps modified",
         modifiedA,
         PresetEvent::rename,
         "A",
         "B",
         {QStringLiteral("B"), true}},
        {"rename another", appliedA, PresetEvent::rename, "B", "C", appliedA},
        {"delete the current", modifiedA, PresetEvent::remove, "A", "", none},
        {"delete another", appliedA, PresetEvent::remove, "B", "", appliedA},
        {"saved", modifiedA, PresetEvent::saved, "B", "", appliedB},
        {"previous settings", appliedA, PresetEvent::previousApplied, "", "", none},
        {"capture with default", none, PresetEvent::captureWithDefault, "B", "", appliedB},
        {"other capture", modifiedA, PresetEvent::otherCapture, "", "", none},
    };
    for (const Case &c : cases) {
        const PresetState got = presetTransition(c.from, c.event, QString::fromUtf8(c.name),
                                                 QString::fromUtf8(c.newName));
        // A failed row does not stop the loop, so the label is what tells which row broke.
        EXPECT_EQ(got, c.to) << c.what;
    }
    // The selection is worked out from the name and the flag together: no name, a clean name, a
    // modified name.
    EXPECT_EQ(none.selection(), Sel::none);
    EXPECT_EQ(appliedA.selection(), Sel::applied);
    EXPECT_EQ(modifiedA.selection(), Sel::modified);
}

TEST(FramingPresetState, UniqueNamesTakeTheFirstFreeNumberFromTwo) {
    // "X 3" is taken while plain "X" is not, which separates asking whether the name itself is
    // free from counting the numbered ones.
    const std::vector<QString> taken = {"B", "B 2", "マイプリセット", "X 3"};
    EXPECT_EQ(uniquePresetName(taken, "C"), "C");
    // "B" and "B 2" are both taken, so the count that starts at 2 stops at 3.
    EXPECT_EQ(uniquePresetName(taken, "B"), "B 3");
    EXPECT_EQ(uniquePresetName(taken, "マイプリセット"), "マイプリセット 2");
    EXPECT_EQ(uniquePresetName(taken, "X"), "X");
    EXPECT_EQ(uniquePresetName({"X", "X 2"}, "X"), "X 3");
    // Canonically equal names are the same name: a decomposed が is taken by a composed one.
    EXPECT_EQ(uniquePresetName({QString::fromUtf8("\xE3\x81\x8C")},
                               QString::fromUtf8("\xE3\x81\x8B\xE3\x82\x99")),
              QString::fromUtf8("\xE3\x81\x8B\xE3\x82\x99 2"));
}

TEST(FramingPresetState, ReorderLandsAfterAForwardTargetAndBeforeABackwardOne) {
    const std::vector<QString> abcd = {"A", "B", "C", "D"};
    struct Case {
        const char *dragged;
        const char *target;
        std::vector<QString> want;
    };
    // The dragged name ends at the index its target had. A onto C: without A the list is B, C, D,
    // and A goes in after C, at index 2. D onto B: D goes in before B, at index 1.
    const Case cases[] = {
        {"A", "C", {"B", "C", "A", "D"}}, {"D", "B", {"A", "D", "B", "C"}},
        {"A", "D", {"B", "C", "D", "A"}}, {"C", "A", {"C", "A", "B", "D"}},
        {"B", "C", {"A", "C", "B", "D"}},
    };
    for (const Case &c : cases) {
        const auto got = reorderedPresetNames(abcd, c.dragged, c.target);
        // The result may be empty, so this has to stop the test before the next line dereferences
        // it.
        ASSERT_TRUE(got) << c.dragged << " onto " << c.target;
        EXPECT_EQ(*got, c.want) << c.dragged << " onto " << c.target;
    }
    // Dropping a name on itself, dragging an unknown name or dropping on an unknown target gives
    // no result, not an unchanged list.
    EXPECT_FALSE(reorderedPresetNames(abcd, "A", "A"));
    EXPECT_FALSE(reorderedPresetNames(abcd, "Z", "A"));
    EXPECT_FALSE(reorderedPresetNames(abcd, "A", "Z"));
}

TEST(FramingPresetState, ARenameKeepsItsPlaceInTheOrderAndTheGridHasTwoColumns) {
    EXPECT_EQ(renamedInOrder({"A", "B", "C"}, "B", "Q"), (std::vector<QString>{"A", "Q", "C"}));
    // A name that is not in the order changes nothing; the new name is not appended.
    EXPECT_EQ(renamedInOrder({"A", "C"}, "B", "Q"), (std::vector<QString>{"A", "C"}));
    // Each entry is the number of presets in one row, so an odd count leaves a last row of one.
    EXPECT_EQ(presetGridRows(5), (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(presetGridRows(4), (std::vector<int>{2, 2}));
    EXPECT_TRUE(presetGridRows(0).empty());
}

} // namespace
} // namespace pictavo
