#include "FakeCommandHost.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "control/server/CommandLog.h"
#include "document/presets/ShapeStyleStore.h"
#include "platform/Defaults.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// One editor of three annotations, nothing selected, no saved shape styles.
class StylePresetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Defaults::standard().remove(ShapeStyleStore::customKey());
        editor = &host.open("/work/docs/shot.png", 3);
        dispatcher.emplace(host, log, dates,
                           [](const json &, const std::string &) { return json{{"ok", true}}; });
    }
    json send(const json &request) { return dispatcher->handle(request.dump()); }

    test::FakeCommandHost host;
    test::FakeEditor *editor = nullptr;
    double now = 1000;
    CommandLog log{[this] { return now; }};
    SessionCommandDates dates{[this] { return now; }};
    std::optional<Dispatcher> dispatcher;
};

TEST_F(StylePresetCommandsTest, ApplyNamesWhyNothingChanged) {
    EXPECT_EQ(send({{"cmd", "applyStylePreset"}, {"index", 0}}),
              (json{{"ok", false}, {"error", "no selection"}}));
    editor->view.document().setSelection({0});
    const auto count = json(ShapeStyleStore::all().size());
    for (const json &index : {json(-1), count})
        EXPECT_EQ(send({{"cmd", "applyStylePreset"}, {"index", index}}),
                  (json{{"ok", false}, {"error", "bad index"}}))
            << index;
    // Absent or not a whole number: the first preset.
    EXPECT_EQ(send({{"cmd", "applyStylePreset"}}), (json{{"ok", true}}));
    EXPECT_EQ(send({{"cmd", "applyStylePreset"}, {"index", "two"}}), (json{{"ok", true}}));
}

TEST_F(StylePresetCommandsTest, PopAnswersAtOnceWhateverItIsAsked) {
    editor->view.document().setSelection({0});
    EXPECT_EQ(send({{"cmd", "saveStyle"}}), (json{{"ok", true}}));
    EXPECT_EQ(send({{"cmd", "saveStyle"}}), (json{{"ok", true}}));
    ASSERT_EQ(ShapeStyleStore::custom().size(), 2u);
    for (const json &count : {json(1e15), json(-3), json("many"), json(nullptr)}) {
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(send({{"cmd", "popStyle"}, {"shape", count}, {"line", count}}),
                  (json{{"ok", true}}));
        // A count looped through one by one would hold the main thread for days; a loaded
        // machine still answers well within a second.
        EXPECT_LT(t.elapsed(), 1000) << count;
    }
    EXPECT_TRUE(ShapeStyleStore::custom().empty()); // 1e15 took both
}

TEST_F(StylePresetCommandsTest, GradPickerOpensTheFillUnlessToldTheStroke) {
    EXPECT_EQ(send({{"cmd", "gradPicker"}}), (json{{"ok", true}}));
    EXPECT_EQ(send({{"cmd", "gradPicker"}, {"fill", false}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->gradientPickers, (std::vector<bool>{true, false}));
}

TEST_F(StylePresetCommandsTest, SelectToolIgnoresUnknownCodesAndDefaultsToSelect) {
    EXPECT_EQ(send({{"cmd", "selectTool"}, {"raw", 5}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->view.pointer().tool, Tool::rect);
    EXPECT_EQ(send({{"cmd", "selectTool"}, {"raw", 99}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->view.pointer().tool, Tool::rect);
    EXPECT_EQ(send({{"cmd", "selectTool"}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->view.pointer().tool, Tool::select);
}

} // namespace
} // namespace pictavo
