/*
 * Checks how a group of annotations is configured, how presets are looked up and how the selection
 * is coloured, using two rectangles behind a real dispatcher. The tests settle what happens when a
 * request is only partly usable: bad indices, unknown keys, an unknown tool or missing colour
 * parts.
 */
#include "DispatcherFixture.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// Two blue rectangles behind a real dispatcher.
class StylePresetNamedCommandsTest : public test::DispatcherFixture {
protected:
    StylePresetNamedCommandsTest() : DispatcherFixture(2) {}
};

TEST_F(StylePresetNamedCommandsTest, ConfigAnnoTakesTheIndicesThatExist) {
    // Index 99 is skipped without an error, and "applied" counts only the annotations changed.
    const json some = send({{"cmd", "configAnno"}, {"indices", {0, 99}}, {"opacity", 0.5}});
    EXPECT_EQ(some, (json{{"ok", true}, {"applied", 1}})) << some.dump();
    EXPECT_EQ(at(0).opacity, 0.5);
    EXPECT_EQ(at(1).opacity, 1);

    // An empty list falls back to "index", absent here.
    EXPECT_EQ(send({{"cmd", "configAnno"}, {"indices", json::array()}, {"opacity", 0.5}}),
              (json{{"ok", false}, {"error", "bad index -1"}}));
    // Unlike a list with one good index, a list with none is a failure, and it still reports a
    // count of 0.
    EXPECT_EQ(send({{"cmd", "configAnno"}, {"indices", {5, 6}}, {"opacity", 0.5}}),
              (json{{"ok", false},
                    {"applied", 0},
                    {"error", "no valid indices (annoSummary re-lists current indices)"}}));
    // Only the unknown key is reported: not the command, the targets or the transport's keys.
    const json one =
        send({{"cmd", "configAnno"}, {"index", 1}, {"opacity", 0.25}, {"zzz", 1}, {"id", 0}});
    // The braces build an array of one string, which is the form of the reply.
    EXPECT_EQ(one["ignoredKeys"], (json{"zzz"})) << one.dump();
    EXPECT_EQ(at(1).opacity, 0.25);
}

TEST_F(StylePresetNamedCommandsTest, PresetsByNameAndTheSelectionColour) {
    // An unknown tool and an absent one both mean text. Equal replies alone would not show which
    // tool was used, so its code is checked as well.
    const json unknownTool = send({{"cmd", "listStylePresets"}, {"tool", 99}});
    const json textTool = send({{"cmd", "listStylePresets"}});
    EXPECT_EQ(unknownTool, textTool);
    EXPECT_EQ(unknownTool["tool"], ToolInfo::rawValue(Tool::text));
    // An empty name counts as missing, even though an index is given.
    EXPECT_EQ(send({{"cmd", "applyStylePresetNamed"}, {"name", ""}, {"index", 0}}),
              (json{{"ok", false}, {"error", "missing name"}}));

    editor->view.document().setSelection({0});
    EXPECT_EQ(send({{"cmd", "setSelColor"}, {"r", 1}}), (json{{"ok", true}}));
    // The rectangle was blue, so the result shows that the parts left out become 0 instead of
    // keeping their old values.
    EXPECT_EQ(at(0).color, Color::rgba(1, 0, 0));
}

} // namespace
} // namespace pictavo
