/*
 * Drives the video object commands through the control server's JSON interface and checks both the
 * replies and the annotations they leave in the open editor's document. Each test starts with a
 * fresh still picture in an editor window, makes its short movies with ffmpeg, sends commands by
 * way of the fixture's `send`, then reads the document directly. External `stat` and `ffprobe`
 * give independent values for file facts and for the exported movie. The export runs on after its
 * command returns, so that test polls for its status while pumping events.
 */
#include "EditorControlFixture.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/server/ControlServer.h"
#include "document/payload/CapturedImage.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "foundation/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

namespace {

// Blocks for up to 120 s. Only standard output is returned, and the exit code is not looked at, so
// a program that cannot start gives an empty string, which the numeric conversions below turn into
// 0.
QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The video object, file fact and still-to-movie commands against a real editor window on a
// 640 x 400 picture, with movies ffmpeg made.
class EditorCommandHostMediaTest : public test::EditorControlFixture {
protected:
    void SetUp() override {
        EditorControlFixture::SetUp();
        QImage pixels(640, 400, QImage::Format_RGBA8888);
        pixels.fill(QColor(30, 140, 90));
        editor = presentPicture(pixels, "still.png");
        ASSERT_TRUE(editor);
    }

    // A 1 s 160 x 90 movie at 30 fps.
    std::string movie(const QString &name, const char *source = "testsrc2") {
        const QString path = dir.filePath(name);
        run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QStringLiteral("%1=size=160x90:rate=30:duration=1").arg(source), "-pix_fmt",
                       "yuv420p", path});
        return path.toStdString();
    }
    // The live list, not a copy: a reference to one of its elements should not be kept across a
    // command that adds an object.
    const std::vector<Annotation> &annotations() {
        return editor->canvas()->document().annotations();
    }

    AnnotationEditor *editor = nullptr;
};

TEST_F(EditorCommandHostMediaTest, PlacedObjectsAreCentredStackedAndReportTheirFile) {
    const std::string clip = movie("clip.mp4");
    const json placed = send({{"cmd", "addVideoObject"}, {"path", clip}});
    ASSERT_EQ(placed["ok"], true) << placed;
    EXPECT_EQ(placed["index"], 0);
    EXPECT_EQ(placed["hasVideoObjects"], true);
    const Annotation &a = annotations()[0];
    // The midpoint of the two corners is the object's centre, here the default for a command
    // without x and y.
    EXPECT_EQ((a.start + a.end) / 2, QPointF(200, 200));
    EXPECT_EQ(QString::fromStdString(clip), a.videoObjectPath);
    EXPECT_EQ(placed["srcBytes"],
              run("stat", {"-c", "%s", QString::fromStdString(clip)}).toLongLong());
    // `%Y` prints whole seconds while the reply is a double, so a fraction may differ: 100.7
    // against 100 still passes.
    EXPECT_NEAR(placed["srcMTime"].get<double>(),
                run("stat", {"-c", "%Y", QString::fromStdString(clip)}).toDouble(), 1);

    // Below 0 with the card at 0: just above the card, the first annotation.
    editor->canvas()->document().framing.cardLayerIndex = 0;
    const json below = send({{"cmd", "addVideoObject"}, {"path", clip}, {"below", 0}, {"x", 50}});
    ASSERT_EQ(below["ok"], true) << below;
    EXPECT_EQ(below["index"], 0);
    // Only x was given, so y keeps its default of 200.
    EXPECT_EQ((annotations()[0].start + annotations()[0].end) / 2, QPointF(50, 200));
    EXPECT_EQ(send({{"cmd", "selInfo"}})["ok"], true);

    EXPECT_EQ(send({{"cmd", "addVideoObject"},
                    {"path", dir.filePath("none.mp4").toStdString()}})["error"],
              "could not load video: " + dir.filePath("none.mp4").toStdString());
    // The failed load added nothing: the two objects are those placed above.
    EXPECT_EQ(annotations().size(), 2u);
}

TEST_F(EditorCommandHostMediaTest, ReplaceSwapsTheSourceInPlace) {
    const std::string first = movie("first.mp4"), second = movie("second.mp4", "smptebars");
    send({{"cmd", "addVideoObject"}, {"path", first}});
    // Copied by value, so the later comparison is with the corners from before the replacement.
    const QRectF before = QRectF(annotations()[0].start, annotations()[0].end);
    // No index is sent either, so this also shows that the empty path is reported first.
    EXPECT_EQ(send({{"cmd", "replaceVideoObject"}, {"path", ""}})["error"], "missing path");
    // A missing index does not fall back to the object at 0; the command refuses.
    EXPECT_EQ(send({{"cmd", "replaceVideoObject"}, {"path", second}})["error"],
              "bad index, not a video object, or unreadable video");
    const json replaced = send({{"cmd", "replaceVideoObject"}, {"path", second}, {"index", 0}});
    ASSERT_EQ(replaced["ok"], true) << replaced;
    EXPECT_EQ(replaced["srcBytes"],
              run("stat", {"-c", "%s", QString::fromStdString(second)}).toLongLong());
    EXPECT_EQ(annotations()[0].videoObjectPath.toStdString(), second);
    EXPECT_EQ(QRectF(annotations()[0].start, annotations()[0].end), before);
    // Not a movie: refused, the object keeps its source.
    const QString text = dir.filePath("notes.txt");
    // Leaves an empty file that exists, so the refusal is about its content and not a missing
    // path.
    QFile(text).open(QIODevice::WriteOnly);
    EXPECT_EQ(
        send({{"cmd", "replaceVideoObject"}, {"path", text.toStdString()}, {"index", 0}})["ok"],
        false);
    EXPECT_EQ(annotations()[0].videoObjectPath.toStdString(), second);
}

TEST_F(EditorCommandHostMediaTest, StillWithObjectsExportsAnH264MovieAt30Fps) {
    // `started` does not promise a movie: with no video object the failure shows only in the
    // status, which is already done.
    EXPECT_EQ(send({{"cmd", "exportImageAsVideo"}}), json({{"ok", true}, {"started", true}}));
    EXPECT_EQ(send({{"cmd", "imageVideoStatus"}}),
              json({{"ok", false}, {"error", "no video object"}, {"done", true}}));

    send({{"cmd", "addVideoObject"}, {"path", movie("clip.mp4")}});
    EXPECT_EQ(send({{"cmd", "exportImageAsVideo"}})["started"], true);
    json status;
    QElapsedTimer clock;
    clock.start();
    // Events must run between polls so that work queued on this thread can proceed. A reply
    // without `done` reads as null and keeps the loop going; a failed export also sets `done`,
    // hence the check of `ok` afterwards.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        status = send({{"cmd", "imageVideoStatus"}});
    } while (status["done"] != true && clock.elapsed() < 60000);
    ASSERT_EQ(status["ok"], true) << status;
    const QString out = QString::fromStdString(status["path"].get<std::string>());
    const QString probe =
        run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_name,r_frame_rate", "-of", "default=nw=1", out});
    EXPECT_TRUE(probe.contains("codec_name=h264")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("r_frame_rate=30/1")) << probe.toStdString();
    // The command was given no output path, so the file is found through the reply and removed
    // here.
    QFile::remove(out);
}

TEST_F(EditorCommandHostMediaTest, CancelRaisesTheEditorsCancelFlag) {
    // Lowered beforehand, so the command alone accounts for the change; no export needs to be
    // started for it to succeed.
    EXPECT_FALSE(editor->exportCancelRequested());
    EXPECT_EQ(send({{"cmd", "videoExportCancel"}}), json({{"ok", true}}));
    EXPECT_TRUE(editor->exportCancelRequested());
}

} // namespace
