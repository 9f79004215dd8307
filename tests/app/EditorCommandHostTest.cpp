#include "EditorControlFixture.h"
#include "LookGrab.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/server/ControlServer.h"
#include "document/payload/CapturedImage.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "foundation/Settings.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using namespace pictavo;
using nlohmann::json;

using EditorCommandHostTest = test::EditorControlFixture;

// A 320 x 200 green picture.
static QImage greenPicture() {
    QImage pixels(320, 200, QImage::Format_RGBA8888);
    pixels.fill(QColor(30, 140, 90));
    return pixels;
}

// With an editor window open, the commands reach it: what it shows, how many are open, its
// done button; after done has parked it, none is open and the commands say so.
TEST_F(EditorCommandHostTest, CommandsReachTheOpenEditorUntilItIsParked) {
    // Any free port: the program under test in other tests holds the usual one.
    ASSERT_TRUE(presentPicture(greenPicture()));
    const QString file = dir.filePath("shot.png");

    EXPECT_EQ(server.handle(R"({"cmd":"editorCount"})"),
              (json{{"ok", true}, {"count", 1}, {"held", 0}}));
    const json current = server.handle(R"({"cmd":"currentFile"})");
    EXPECT_EQ(current["kind"], "image") << current.dump();
    EXPECT_EQ(current["path"], file.toStdString()) << current.dump();
    EXPECT_EQ(current["pixelW"], 320) << current.dump();
    const json terminal = server.handle(R"({"cmd":"terminalInfo"})");
    EXPECT_EQ(terminal["ok"], true) << terminal.dump();
    EXPECT_EQ(terminal["paneOpen"], false) << terminal.dump();
    EXPECT_EQ(terminal["sessionID"], "") << terminal.dump();
    EXPECT_EQ(terminal["key"], file.toStdString()) << terminal.dump();

    EXPECT_EQ(server.handle(R"({"cmd":"done"})")["ok"], true);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.handle(R"({"cmd":"editorCount"})")["count"], 0);
    EXPECT_EQ(server.handle(R"({"cmd":"currentFile"})"), (json{{"ok", true}, {"open", false}}));
}

// The review panel opens its image in an editor window and builds the sheet there; a scene then
// fixes the real canvas's size and exports a file the editor's own export wrote.
TEST_F(EditorCommandHostTest, ReviewPanelAndSceneReachTheRealEditor) {
    const QString file = dir.filePath("review.png");
    QImage pixels(1000, 600, QImage::Format_RGBA8888);
    pixels.fill(QColor(240, 240, 240));
    ASSERT_TRUE(pixels.save(file, "PNG"));
    json request{{"cmd", "reviewPanel"},
                 {"path", file.toStdString()},
                 {"items", {{{"x", 100}, {"y", 100}, {"heading", "a"}, {"body", "b"}}}}};
    const json reply = server.handle(request.dump());
    QCoreApplication::processEvents();
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    // The panel sits right of the image at its point size (the file's resolution decides it).
    EXPECT_GT(reply["panelX"].get<double>(), 0);
    EXPECT_EQ(reply["panelWidth"], 420);
    EXPECT_EQ(reply["canvasW"], reply["panelX"].get<double>() + 420);
    EXPECT_EQ(server.handle(R"({"cmd":"editorCount"})")["count"], 1);

    const QString out = dir.filePath("scene.png");
    request = {{"cmd", "buildScene"},
               {"canvasW", 1500},
               {"canvasH", 700},
               {"objects", {{{"type", "text"}, {"text", "hello"}}}},
               {"exportPath", out.toStdString()}};
    const json scene = server.handle(request.dump());
    QCoreApplication::processEvents();
    EXPECT_EQ(scene["exported"], true) << scene.dump();
    const QImage written(out);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.width() * 700, written.height() * 1500);
}

// The inspector's easing curve editor is drawn at 244 x 190 points into the file; the row keeps
// its own size; a path that cannot be written, or none, gives false and no file.
TEST_F(EditorCommandHostTest, EasingCurveShotDrawsTheInspectorsCurveEditor) {
    ASSERT_TRUE(presentPicture(greenPicture()));
    const QString file = dir.filePath("shot.png");

    const QString grabs = test::lookGrabFolder(QStringLiteral("EditorCommandHost"));
    const QString out =
        grabs.isEmpty() ? dir.filePath("curve.png") : grabs + "/easingCurveShot.png";
    json request{{"cmd", "easingCurveShot"}, {"path", out.toStdString()}};
    EXPECT_EQ(server.handle(request.dump()), (json{{"ok", true}}));
    const QImage shot(out);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width() * 190, shot.height() * 244);
    EXPECT_GE(shot.width(), 244);
    // Not one flat colour: the plot and its curve are drawn.
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3u);

    for (const json &path :
         {json(""), json((dir.path() + "/shot.png/inside.png").toStdString()), json(7)}) {
        SCOPED_TRACE(path.dump());
        request["path"] = path;
        const json reply = server.handle(request.dump());
        EXPECT_EQ(reply["ok"], false);
        EXPECT_TRUE(reply.value("error", json()).is_string()) << reply.dump(); // says why
    }
}
