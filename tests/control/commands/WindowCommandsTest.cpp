#include "DispatcherFixture.h"

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class WindowCommandsTest : public DispatcherFixture {
protected:
    WindowCommandsTest() : DispatcherFixture(5) {}
};

// Each request reaches the editor operation it names with the arguments read as documented,
// and answers with the operation's result.
TEST_F(WindowCommandsTest, RequestsReachTheEditorWithTheirArguments) {
    const json badArgs{{"ok", false}, {"error", "bad args"}};
    const struct {
        json request;
        json reply;
        std::vector<std::string> calls;
        std::vector<double> zooms;
    } cases[] = {
        {{{"cmd", "toggleSidebar"}}, {{"ok", true}}, {"sidebar"}, {}},
        {{{"cmd", "toggleInspector"}}, {{"ok", true}}, {"inspector"}, {}},
        {{{"cmd", "zoom"}, {"factor", 2.5}}, {{"ok", true}}, {}, {2.5}},
        {{{"cmd", "zoom"}}, {{"ok", true}}, {}, {1.0}},
        {{{"cmd", "zoom"}, {"factor", "3"}}, {{"ok", true}}, {}, {1.0}},
        // The count is the annotation count after the switch (row 2 holds two).
        {{{"cmd", "switchHistory"}, {"index", 2}}, {{"ok", true}, {"count", 2}}, {"switch 2"}, {}},
        {{{"cmd", "switchHistory"}, {"index", 3}},
         {{"ok", false}, {"count", 5}, {"error", "no history row 3, or it did not open"}},
         {"switch 3"},
         {}},
        {{{"cmd", "switchHistory"}, {"index", -1}},
         {{"ok", false}, {"count", 5}, {"error", "no history row -1, or it did not open"}},
         {"switch -1"},
         {}},
        {{{"cmd", "switchHistory"}}, badArgs, {}, {}},
        {{{"cmd", "switchHistory"}, {"index", 1.5}}, badArgs, {}, {}},
        {{{"cmd", "switchHistory"}, {"index", "1"}}, badArgs, {}, {}},
        {{{"cmd", "uiSwitchHistory"}}, {{"ok", true}}, {"ui 0"}, {}},
        {{{"cmd", "uiSwitchHistory"}, {"index", 7}},
         {{"ok", false}, {"error", "no history row 7, or it did not open"}},
         {"ui 7"},
         {}},
        // A path wins over an index and answers true whatever the switch then does.
        {{{"cmd", "uiSwitchHistory"}, {"path", "/lib/a.png"}, {"index", 1}},
         {{"ok", true}},
         {"request /lib/a.png"},
         {}},
        {{{"cmd", "uiSwitchHistory"}, {"path", 4}}, {{"ok", true}}, {"ui 0"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request.dump());
        doc().setAnnotations(std::vector<Annotation>(
            5, Annotation(Tool::rect, QPointF(0, 0), QPointF(5, 5), Color::rgba(0, 0, 1))));
        editor->windowCalls.clear();
        editor->zooms.clear();
        EXPECT_EQ(send(c.request), c.reply);
        EXPECT_EQ(editor->windowCalls, c.calls);
        EXPECT_EQ(editor->zooms, c.zooms);
    }
}

// Without an editor the panel toggles still answer true; the others refuse.
TEST_F(WindowCommandsTest, WithoutAnEditor) {
    host.editors.clear();
    const struct {
        const char *cmd;
        json reply;
    } cases[] = {
        {"toggleSidebar", {{"ok", true}}},
        {"toggleInspector", {{"ok", true}}},
        {"zoom", {{"ok", false}, {"error", "no editor"}}},
        {"uiSwitchHistory", {{"ok", false}, {"error", "no editor"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(send({{"cmd", c.cmd}}), c.reply) << c.cmd;
    EXPECT_EQ(send({{"cmd", "switchHistory"}, {"index", 0}}),
              (json{{"ok", false}, {"error", "bad args"}}));
}

} // namespace
} // namespace pictavo::test
