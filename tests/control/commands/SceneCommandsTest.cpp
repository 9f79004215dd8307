/*
 * Sends buildScene requests through a real dispatcher and compares the reply with what the fake
 * editor's document then holds: annotations, framing and undo steps. A refused request must leave
 * that state alone, while an accepted one may still report trouble on single objects or as
 * warnings. SetUp puts in an editor that already has two annotations, which is why new objects
 * start at index 2.
 */
#include "SceneEditorFake.h"
#include "canvas/automation/CreationOps.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

class SceneCommandsTest : public ::testing::Test {
protected:
    // The dispatcher is held in an optional so that it can be built here, once the editor is in
    // the host, and not with the other members.
    void SetUp() override {
        host.editors.push_back(std::make_unique<test::SceneEditor>("/work/docs/shot.png", 2));
        editor = static_cast<test::SceneEditor *>(host.editors.back().get());
        dispatcher.emplace(host, log, dates, [](const json &, const std::string &) {
            return json{{"ok", true}};
        });
    }
    json send(json request) {
        request["cmd"] = "buildScene";
        return dispatcher->handle(request.dump());
    }
    CanvasDocument &doc() { return editor->view.document(); }
    // Writes one JSON line per annotation, so equal strings mean the same annotations in the same
    // order. Framing and undo steps are not part of it and need their own checks.
    std::string summary() {
        std::string out;
        for (const Annotation &a : doc().annotations())
            out += a.toJson().dump() + "\n";
        return out;
    }

    test::FakeCommandHost host;
    test::SceneEditor *editor = nullptr;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    std::optional<Dispatcher> dispatcher;
};

TEST_F(SceneCommandsTest, TheListIsCheckedWholeBeforeAnythingChanges) {
    // The expected list of types is built from the names CreationOps gives out, so adding a shape
    // there does not call for a new string here. The fixed part of the message ends in "poly",
    // hence the comma before each name.
    std::string shapes;
    for (const std::string &name : CreationOps::addShapeToolNames())
        shapes += ", " + name;
    const std::string before = summary();
    struct Case {
        json request;
        std::string error;
    };
    // A bad entry can follow good ones: "hexagon" is objects[2], behind two valid items, and must
    // be found before those are created. The canvas limits are tried from both ends, with 100000
    // and 0.5.
    const Case cases[] = {
        {json::object(), "objects required"},
        {{{"objects", {1}}}, "objects required"},
        {{{"objects", {{{"type", 3}}}}}, "objects[0].type: expected a string (got 3)"},
        {{{"objects", {json::object(), {{"type", "rect"}}, {{"type", "hexagon"}}}}},
         "objects[2]: unknown type 'hexagon'. Valid: text, counter, callout, poly" + shapes},
        {{{"objects", {{{"type", "text"}, {"size", "big"}}}}},
         "objects[0].size: expected a number (got big)"},
        {{{"objects", {json::object(), {{"keys", json::array()}}}}}, "objects[1].keys is empty"},
        {{{"objects", json::array()}, {"canvasW", 100000}},
         "canvasW: expected a number within 1..16384 (got 100000)"},
        {{{"objects", json::array()}, {"canvasH", 0.5}},
         "canvasH: expected a number within 1..16384 (got 0.5)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.dump());
        EXPECT_EQ(send(c.request), (json{{"ok", false}, {"error", c.error}}));
    }
    EXPECT_EQ(summary(), before);
    EXPECT_TRUE(doc().undoStack.empty());
    EXPECT_EQ(editor->fixes, 0);
    // An empty scene is a scene: one snapshot.
    EXPECT_EQ(send({{"objects", json::array()}}), (json{{"ok", true}, {"objects", json::array()}}));
    EXPECT_EQ(doc().undoStack.size(), 1u);
}

TEST_F(SceneCommandsTest, ACalloutItemIsBuiltWithItsDefaults) {
    const json reply = send({{"objects", {{{"type", "callout"}}}}});
    ASSERT_EQ(reply["ok"], true) << reply;
    EXPECT_EQ(reply["objects"][0]["index"], 2);
    EXPECT_EQ(reply["objects"][0]["id"], 1);
    const Annotation &a = doc().annotations()[2];
    EXPECT_EQ(a.tool, Tool::callout);
    EXPECT_EQ(a.start, QPointF(0, 0));
    EXPECT_EQ(a.end, QPointF(200, 100));
    EXPECT_EQ(a.text, QStringLiteral("Aa"));
    EXPECT_EQ(a.fontSize, 28);
    EXPECT_EQ(a.calloutTail, QPointF(0, 0));
    EXPECT_EQ(a.calloutTailWidth, 26);
    EXPECT_TRUE(a.hasTail);
}

TEST_F(SceneCommandsTest, ItemsArePresetWrappedFittedAndKeyed) {
    const std::string japanese = "今日はとても良い天気なので、公園に散歩に行きました。";
    // Entry n of the reply answers item n. An unknown preset, an unknown field or a refused batch
    // of keys is reported on its own object and does not stop the scene. A wrapW of 10, or a text
    // with its own line break, yields no "wrapped" field, while 150 on the plain text does.
    const json reply =
        send({{"objects",
               {{{"text", "Hello"}, {"preset", "Big"}, {"bogus", 1}},
                {{"text", "Hello"}, {"preset", "Nope"}},
                {{"text", japanese}, {"wrapW", 10}},
                {{"text", "一行目\n二行目の長いテキストです"}, {"wrapW", 40}},
                {{"text", japanese}, {"wrapW", 150}},
                {{"text", std::string(40, 'W')}, {"size", 40}, {"maxW", 300}},
                {{"type", "counter"}, {"value", 7}},
                {{"type", "rect"}, {"keys", {{{"t", -2}, {"ease", 1}}}}},
                {{"type", "rect"}, {"keys", {{{"t", -1}, {"params", {{"cx", 5}}}}}}},
                {{"type", "ellipse"}, {"keys", {{{"t", 1}, {"key", "cy"}, {"value", 3}}}}}}},
              {"exportPath", "/nonexistent-folder/scene.png"}});
    ASSERT_EQ(reply["ok"], true) << reply;
    const json &o = reply["objects"];
    EXPECT_EQ(o[0]["preset"], "Big");
    EXPECT_EQ(o[0]["ignoredKeys"], (json{"bogus"}));
    EXPECT_EQ(doc().annotations()[2].fontSize, 50);
    EXPECT_EQ(o[1]["presetError"], "Preset 'Nope' not found (list with listStylePresets)");
    EXPECT_FALSE(o[2].contains("wrapped"));
    EXPECT_FALSE(o[3].contains("wrapped"));
    ASSERT_TRUE(o[4].contains("wrapped")) << o[4];
    std::string wrapped = o[4]["wrapped"];
    EXPECT_NE(wrapped.find('\n'), std::string::npos);
    // With the breaks taken out the text must equal the input, so wrapping may add line breaks but
    // not drop or reorder characters.
    std::erase(wrapped, '\n');
    EXPECT_EQ(wrapped, japanese);
    // Forty W at 40 points are far wider than 300: two passes, never below 10.
    ASSERT_TRUE(o[5].contains("fittedFontSize")) << o[5];
    const double fitted = o[5]["fittedFontSize"];
    EXPECT_LT(fitted, 40);
    EXPECT_GE(fitted, 10);
    // Either the ink is within 5% of maxW, that is 300 × 1.05 = 315, or the size has reached the
    // floor of 10 and the text may stay wider.
    EXPECT_TRUE(o[5]["rect"]["inkW"].get<double>() <= 300 * 1.05 || fitted == 10) << o[5];
    EXPECT_EQ(o[6]["number"], 7);
    // Keys before the display window: those batches are refused, the objects stay.
    EXPECT_EQ(o[7]["keysError"].get<std::string>().rfind("keys[0]: t=-2.00 is outside", 0), 0u);
    // Two existing annotations and seven earlier items put item 7 at index 9, so it kept its place
    // although its keys were refused.
    EXPECT_EQ(o[7]["index"], 9);
    EXPECT_EQ(o[8]["keysError"].get<std::string>().rfind("keys[0]: t=-1.00 is outside", 0), 0u);
    EXPECT_EQ(o[9]["keyCount"], 1);
    EXPECT_EQ(o[9]["keyIndices"], (json{0}));
    EXPECT_EQ(reply["exported"], false);
    EXPECT_EQ(reply["exportPath"], "/nonexistent-folder/scene.png");
    // The two objects counted are items 7 and 8. Their refused batches leave no undo step, so the
    // stack ends with the scene's step and the one for item 9.
    EXPECT_EQ(reply["warnings"],
              (json{"2 object(s) were created but their keys were rejected \xE2\x80\x94 see "
                    "keysError",
                    "export to /nonexistent-folder/scene.png failed \xE2\x80\x94 objects were "
                    "created, only the file write failed"}));
    // The scene's snapshot and one per accepted keyframe batch.
    EXPECT_EQ(doc().undoStack.size(), 2u);
}

// An alignX alone must not reach debugFixCanvas, whose calls are counted in fixes. With canvasW
// the fake replaces the width and keeps the height of 100. The second request names no alignment,
// so both values end at 0 and the earlier alignX of 1 is not carried over.
TEST_F(SceneCommandsTest, TheCanvasBlockRunsOnlyWithACanvasSide) {
    EXPECT_EQ(send({{"objects", json::array()}, {"alignX", 1}})["ok"], true);
    EXPECT_EQ(editor->fixes, 0);
    const json reply = send({{"objects", json::array()}, {"canvasW", 640}, {"extra", true}});
    EXPECT_EQ(reply["ignoredKeys"], (json{"extra"}));
    EXPECT_EQ(editor->fixes, 1);
    EXPECT_EQ(doc().framing.bgCanvasSize, QSizeF(640, 100));
    EXPECT_EQ(doc().framing.bgAlignX, 0);
    EXPECT_EQ(doc().framing.bgAlignY, 0);
}

TEST_F(SceneCommandsTest, OneUndoTakesAFiftyItemSceneAway) {
    const std::string before = summary();
    json objects = json::array();
    for (int i = 0; i < 50; ++i)
        objects.push_back(i % 3 == 0   ? json{{"type", "text"}, {"text", "t" + std::to_string(i)}}
                          : i % 3 == 1 ? json{{"type", "counter"}, {"x", i}}
                                       : json{{"type", "star"}, {"fillColor", "red"}});
    QTemporaryDir dir;
    const std::string path = dir.filePath("scene.png").toStdString();
    const json reply = send({{"objects", objects}, {"canvasW", 800}, {"exportPath", path}});
    ASSERT_EQ(reply["objects"].size(), 50u);
    EXPECT_EQ(reply["exported"], true);
    EXPECT_FALSE(reply.contains("warnings"));
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    EXPECT_EQ(doc().annotations().size(), 52u);
    ASSERT_TRUE(doc().undo());
    // A single undo has to remove the fifty objects together and leave the two earlier annotations
    // as they were. The comparison does not cover the canvas width.
    EXPECT_EQ(summary(), before);
}

} // namespace
} // namespace pictavo
