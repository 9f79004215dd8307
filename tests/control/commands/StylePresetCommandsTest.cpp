/*
 * Checks the commands for style presets, tool choice, text looks and pickers, through a dispatcher
 * over one fake editor. Saved styles live in the shared defaults, outside the fixture, so they
 * outlast a test and are cleared before each one. The requests cover wrong types and values out of
 * range as well as good ones, because these commands differ in what they do with them: some report
 * an error, some use a default and some succeed without a change. Results are read from the
 * editor's view, from the style stores or from the calls the editor recorded.
 */
#include "FakeCommandHost.h"
#include "canvas/setters/SelectionStyle.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "document/presets/LineStyleStore.h"
#include "document/presets/ShapeStyleStore.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// One editor of three annotations, nothing selected, no saved shape styles.
class StylePresetCommandsTest : public ::testing::Test {
protected:
    // The shape styles are cleared first, since an earlier test may have saved some. The
    // dispatcher is created here and not as a plain member because it needs the finished host, log
    // and dates.
    void SetUp() override {
        Defaults::standard().remove(ShapeStyleStore::customKey());
        editor = &host.open("/work/docs/shot.png", 3);
        dispatcher.emplace(host, log, dates, [](const json &, const std::string &) {
            return json{{"ok", true}};
        });
    }
    json send(const json &request) { return dispatcher->handle(request.dump()); }

    test::FakeCommandHost host;
    test::FakeEditor *editor = nullptr;
    // Declared before the log and the dates, whose clocks read it.
    double now = 1000;
    CommandLog log{[this] { return now; }};
    SessionCommandDates dates{[this] { return now; }};
    // Declared last, so it is destroyed before the host, log and dates it was built from.
    std::optional<Dispatcher> dispatcher;
};

TEST_F(StylePresetCommandsTest, ApplyNamesWhyNothingChanged) {
    // The selection is checked before the index: this index is valid once something is selected.
    EXPECT_EQ(send({{"cmd", "applyStylePreset"}, {"index", 0}}),
              (json{{"ok", false}, {"error", "no selection"}}));
    editor->view.document().setSelection({0});
    const auto count = json(ShapeStyleStore::all().size());
    // The valid range is 0 to count - 1, so these are the nearest values outside it on either
    // side.
    for (const json &index : {json(-1), count})
        EXPECT_EQ(send({{"cmd", "applyStylePreset"}, {"index", index}}),
                  (json{{"ok", false}, {"error", "bad index"}}))
            << index;
    // Absent or not a whole number: the first preset.
    EXPECT_EQ(send({{"cmd", "applyStylePreset"}}), (json{{"ok", true}}));
    EXPECT_EQ(send({{"cmd", "applyStylePreset"}, {"index", "two"}}), (json{{"ok", true}}));
}

// The two saves put two entries in the shape list. Each pop then sends the same count for shapes
// and for lines.
TEST_F(StylePresetCommandsTest, PopAnswersAtOnceWhateverItIsAsked) {
    editor->view.document().setSelection({0});
    EXPECT_EQ(send({{"cmd", "saveStyle"}}), (json{{"ok", true}}));
    EXPECT_EQ(send({{"cmd", "saveStyle"}}), (json{{"ok", true}}));
    ASSERT_EQ(ShapeStyleStore::custom().size(), 2u);
    // A count looped through one by one would hold the main thread for days, or write the list
    // once per style: the count is held to the list, which is written back once, and a count
    // that removes nothing writes nothing.
    const struct {
        json count;
        bool removes;
    } pops[] = {
        {json(1e15), true}, {json(-3), false}, {json("many"), false}, {json(nullptr), false}};
    for (const auto &pop : pops) {
        // Counts the lists that hold anything, 0 to 2, since each of those is written once by a
        // pop that empties it. The line list is not cleared in SetUp, so its state is looked up
        // instead of assumed.
        const std::uint64_t rowsHolding = std::uint64_t(!ShapeStyleStore::custom().empty()) +
                                          std::uint64_t(!LineStyleStore::custom().empty());
        // The counter keeps running over the whole thread, so only its difference across one
        // command is meaningful.
        const std::uint64_t before = styleListSavesOnThisThread();
        EXPECT_EQ(send({{"cmd", "popStyle"}, {"shape", pop.count}, {"line", pop.count}}),
                  (json{{"ok", true}}));
        EXPECT_EQ(styleListSavesOnThisThread() - before, pop.removes ? rowsHolding : 0)
            << pop.count;
    }
    EXPECT_TRUE(ShapeStyleStore::custom().empty()); // 1e15 took both
}

TEST_F(StylePresetCommandsTest, GradPickerOpensTheFillUnlessToldTheStroke) {
    EXPECT_EQ(send({{"cmd", "gradPicker"}}), (json{{"ok", true}}));
    EXPECT_EQ(send({{"cmd", "gradPicker"}, {"fill", false}}), (json{{"ok", true}}));
    // The editor records true for the fill, in the order of the calls; without the key the fill is
    // chosen.
    EXPECT_EQ(editor->gradientPickers, (std::vector<bool>{true, false}));
}

// The rectangle tool is chosen first so that the other two outcomes can be told apart: an unknown
// code leaves it in place, while an absent code goes back to select. All three replies are the
// same, so only the tool shows the difference.
TEST_F(StylePresetCommandsTest, SelectToolIgnoresUnknownCodesAndDefaultsToSelect) {
    EXPECT_EQ(send({{"cmd", "selectTool"}, {"raw", 5}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->view.pointer().tool, Tool::rect);
    EXPECT_EQ(send({{"cmd", "selectTool"}, {"raw", 99}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->view.pointer().tool, Tool::rect);
    EXPECT_EQ(send({{"cmd", "selectTool"}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->view.pointer().tool, Tool::select);
}

TEST_F(StylePresetCommandsTest, SetStyleGivesTheTextsOrTheNextTextTheCodesLook) {
    struct Case {
        json style;
        std::optional<QString> family;
        bool box;
        double outline;
    };
    // Each code sets the whole look, and the rows run in order so that leftovers would show: code
    // 3 has to clear the outline of 3 set by code 2, and code 9 has to remove the font and the box
    // set by code 6. No family means that no font is named.
    const std::vector<Case> cases{
        {0, std::nullopt, false, 0},
        {1, QStringLiteral("__rounded__"), false, 0},
        {2, std::nullopt, false, 3},
        {3, QStringLiteral("__mono__"), false, 0},
        {4, std::nullopt, true, 0},
        {5, QStringLiteral("__mono__"), true, 0},
        {6, QStringLiteral("__rounded__"), true, 0},
        {9, std::nullopt, false, 0}, // outside the list: standard
        {-1, std::nullopt, false, 0},
    };
    CanvasView &view = editor->view;
    // Nothing selected: the next text's look.
    for (const Case &c : cases) {
        EXPECT_EQ(send({{"cmd", "setStyle"}, {"style", c.style}}), (json{{"ok", true}}));
        EXPECT_EQ(view.styles().style().styleFontFamily, c.family) << c.style;
        EXPECT_EQ(view.styles().style().styleTextBox, c.box) << c.style;
        EXPECT_EQ(view.styles().style().styleOutlineWidth, c.outline) << c.style;
    }
    // A selected text takes it.
    Annotation text(Tool::text, {20, 20}, {120, 50}, Color::rgba(0, 0, 0));
    text.text = QStringLiteral("label");
    // A copy is extended and set back, which places the text last; its index is then used for the
    // selection and the checks.
    auto list = view.document().annotations();
    list.push_back(text);
    view.document().setAnnotations(list);
    const std::size_t at = list.size() - 1;
    view.document().setSelection({std::int64_t(at)});
    for (const Case &c : cases) {
        send({{"cmd", "setStyle"}, {"style", c.style}});
        // Fetched again after each command, since a reference kept from an earlier round could
        // dangle once the list is replaced.
        const Annotation &a = view.document().annotations()[at];
        EXPECT_EQ(a.fontFamily, c.family) << c.style;
        // On an annotation the box is its "filled" flag; for the next text it is a separate style
        // field.
        EXPECT_EQ(a.filled, c.box) << c.style;
        EXPECT_EQ(a.outlineWidth, c.outline) << c.style;
    }
    // A whole number outside the list falls back to the standard look, but a fraction, a string,
    // null or no code at all is an error.
    for (const json &bad : {json(2.5), json("2"), json(nullptr)})
        EXPECT_EQ(send({{"cmd", "setStyle"}, {"style", bad}}),
                  (json{{"ok", false}, {"error", "bad args"}}))
            << bad;
    EXPECT_EQ(send({{"cmd", "setStyle"}}), (json{{"ok", false}, {"error", "bad args"}}));
}

TEST_F(StylePresetCommandsTest, AnEditorWithoutAPickerAnswersBothPickerCommands) {
    // The category and query may be of the wrong type or absent, and the command still succeeds.
    for (const json &request : {json{{"cmd", "objectPicker"}, {"category", 2}, {"query", "cat"}},
                                json{{"cmd", "objectPicker"}, {"category", "two"}, {"query", 5}},
                                json{{"cmd", "objectPicker"}}})
        EXPECT_EQ(send(request), (json{{"ok", true}})) << request;
    const json probe = send({{"cmd", "gridProbe"}});
    EXPECT_EQ(probe["ok"], true);
    // These values describe an absent picker: no height, a button count of -1 rather than 0, and
    // the sticky header hidden.
    EXPECT_EQ(probe["docH"], 0);
    EXPECT_EQ(probe["btnCount"], -1);
    EXPECT_EQ(probe["stickyHidden"], true);
}

} // namespace
} // namespace pictavo
