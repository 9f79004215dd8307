#include "CloseEditors.h"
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

using namespace pictavo;
using nlohmann::json;

using test::closeEveryEditor;

// With an editor window open, the commands reach it: what it shows, how many are open, its
// done button; after done has parked it, none is open and the commands say so.
TEST(EditorCommandHostTest, CommandsReachTheOpenEditorUntilItIsParked) {
    // Any free port: the program under test in other tests holds the usual one.
    ::setenv("PICTAVO_CONTROL_PORT", "0", 1);
    ControlServer &server = ControlServer::shared();
    ControlWiring::startControlServer(server, Settings::shared());
    closeEveryEditor();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("shot.png");
    QImage pixels(320, 200, QImage::Format_RGBA8888);
    pixels.fill(QColor(30, 140, 90));
    ASSERT_TRUE(pixels.save(file, "PNG"));
    const auto capture = CapturedImage::load(file.toStdString());
    ASSERT_TRUE(capture);
    AnnotationEditor::present(*capture);
    QCoreApplication::processEvents();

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
    closeEveryEditor();
}

// The review panel opens its image in an editor window and builds the sheet there; a scene then
// fixes the real canvas's size and exports a file the editor's own export wrote.
TEST(EditorCommandHostTest, ReviewPanelAndSceneReachTheRealEditor) {
    ::setenv("PICTAVO_CONTROL_PORT", "0", 1);
    ControlServer &server = ControlServer::shared();
    ControlWiring::startControlServer(server, Settings::shared());
    closeEveryEditor();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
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
    closeEveryEditor();
}
