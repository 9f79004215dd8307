/*
 * Sends the HTML object commands through the dispatcher as JSON and checks the replies, mostly as
 * whole objects, so that an extra or a missing key fails too. Each test starts from the same four
 * annotations, which the constructor puts into the document. nativeToHTML is checked against a
 * direct call on the editor's view with the indexes and the group that the request should come
 * down to. editSmart answers alike for good and bad indexes, so its effect is read from the fake
 * editor's record.
 */
#include "DispatcherFixture.h"

#include "control/commands/HTMLCommands.h"

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// Three rectangles: 0 and 2 in group 7, 1 alone; a fourth annotation is an HTML object.
class HTMLCommandsTest : public DispatcherFixture {
protected:
    HTMLCommandsTest() : DispatcherFixture(3) {
        std::vector<Annotation> list = doc().annotations();
        list[0].groupID = list[2].groupID = 7;
        // The corners give a box of 200 x 50, the w and h that htmlInfo reports below.
        Annotation html(Tool::object, QPointF(10, 20), QPointF(210, 70), Color::rgba(0, 0, 0));
        html.htmlSource = "<p>hi</p>";
        html.htmlScale = 3;
        html.htmlDuration = 2.5;
        html.htmlFPS = 24;
        list.push_back(html);
        doc().setAnnotations(list);
    }
    // Leaves htmlPadY alone, so the vertical padding in the reply stays 0 while the horizontal one
    // is set.
    void setHTML(std::size_t i, double renderW, double padX) {
        Annotation a = at(i);
        a.htmlRenderW = renderW;
        a.htmlRenderH = 50;
        a.htmlPadX = padX;
        doc().replaceAnnotation(i, a);
    }
};

TEST_F(HTMLCommandsTest, NativeToHTMLChoosesIndexThenIdThenGroup) {
    const std::int64_t id = editor->ids.debugUID(1);
    // The group of annotation 0, in list order.
    EXPECT_EQ(send({{"cmd", "nativeToHTML"}, {"index", 0}}), editor->view.nativeToHTML({0, 2}, 7));
    // An index of -1 counts as not given and the id decides; annotation 1 has no group, hence 0.
    EXPECT_EQ(send({{"cmd", "nativeToHTML"}, {"index", -1}, {"id", id}}),
              editor->view.nativeToHTML({1}, 0));
    EXPECT_EQ(send({{"cmd", "nativeToHTML"}, {"groupID", 7}}),
              editor->view.nativeToHTML({0, 2}, 7));
    EXPECT_EQ(send({{"cmd", "nativeToHTML"}, {"groupID", 7}})["ok"], true);
    // Nothing given, a group without members, and an index past the four annotations share one
    // error.
    for (const json &args : {json::object(), json{{"groupID", 8}}, json{{"index", 9}}}) {
        json request{{"cmd", "nativeToHTML"}};
        request.update(args);
        EXPECT_EQ(send(request), (json{{"ok", false}, {"error", "bad index"}})) << args;
    }
}

TEST_F(HTMLCommandsTest, HTMLInfoReportsWhatARenderNeeds) {
    EXPECT_EQ(send({{"cmd", "htmlInfo"}, {"index", 3}}), (json{{"ok", true},
                                                               {"index", 3},
                                                               {"html", "<p>hi</p>"},
                                                               {"scale", 3.0},
                                                               {"duration", 2.5},
                                                               {"fps", 24.0},
                                                               {"w", 200.0},
                                                               {"h", 50.0},
                                                               {"animated", true}}));
    // 260 is the box width of 200 with 30 of padding on both sides.
    setHTML(3, 260, 30);
    const json padded = send({{"cmd", "htmlInfo"}, {"index", 3}});
    EXPECT_EQ(padded["renderW"], 260.0);
    EXPECT_EQ(padded["renderH"], 50.0);
    EXPECT_EQ(padded["padX"], 30.0);
    EXPECT_EQ(padded["padY"], 0.0);
    EXPECT_EQ(padded["padNote"], HTMLCommands::padNoteText);

    // Index 4 is one past the last annotation; 1.5 is refused, not cut down to 1.
    const json refusals[][2] = {
        {{{"index", 0}}, {{"ok", false}, {"error", "Not an HTML-derived object"}}},
        {{{"index", 4}}, {{"ok", false}, {"error", "bad index"}}},
        {{{"index", 1.5}}, {{"ok", false}, {"error", "bad index"}}},
        {json::object(), {{"ok", false}, {"error", "bad index"}}},
    };
    for (const auto &[args, expected] : refusals) {
        json request{{"cmd", "htmlInfo"}};
        request.update(args);
        EXPECT_EQ(send(request), expected) << args;
    }
}

TEST_F(HTMLCommandsTest, EditSmartOpensOnlyAnnotationsInTheList) {
    for (const json &index : {json(-1), json(4), json(3), json("2")}) {
        const json request{{"cmd", "editSmart"}, {"index", index}};
        EXPECT_EQ(send(request), (json{{"ok", true}})) << index;
    }
    // 3 as asked; with an index that is not a number, or none, annotation 0.
    EXPECT_EQ(send({{"cmd", "editSmart"}}), (json{{"ok", true}}));
    // -1 and 4 leave no entry, though their replies were ok as well; the zeros come from "2" and
    // from the request without an index.
    EXPECT_EQ(editor->smartEdits, (std::vector<std::int64_t>{3, 0, 0}));
}

} // namespace
} // namespace pictavo::test
