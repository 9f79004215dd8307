#include "EditorControlFixture.h"
#include "TestMovie.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/server/ControlServer.h"
#include "editor/window/AnnotationEditor.h"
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

// `setVideoAspect` through the application's wiring on a real editor with a 160 x 90 movie:
// the canvas, the snapshot and the exported movie take the new shape.
class VideoAspectEditorTest : public test::EditorControlFixture {
protected:
    // The canvas size the snapshot reports, and the PNG's own size.
    std::pair<QSizeF, QSize> snapshot(const QString &name) {
        const json reply =
            send({{"cmd", "videoSnapshot"}, {"path", dir.filePath(name).toStdString()}});
        EXPECT_EQ(reply["ok"], true) << reply.dump();
        return {QSizeF(reply.value("canvasW", 0.0), reply.value("canvasH", 0.0)),
                QImage(dir.filePath(name)).size()};
    }
    // "WxH" of the first video stream.
    static QString probeSize(const QString &movie) {
        QProcess p;
        p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height", "-of", "csv=s=x:p=0", movie});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

TEST_F(VideoAspectEditorTest, TheRatioReshapesTheCanvasTheSnapshotAndTheExport) {
    const QString clip = dir.filePath("clip.mp4");
    if (!test::makeTestMovie(clip, 2))
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_EQ(async({{"cmd", "openVideo"}, {"path", clip.toStdString()}})["ok"], true);
    AnnotationEditor *editor = AnnotationEditor::debugCurrent();
    ASSERT_TRUE(editor && editor->isVideoMode());
    const auto &undo = editor->canvas()->document().undoStack;

    const auto [footage, footagePNG] = snapshot("footage.png");
    EXPECT_NEAR(footage.width() / footage.height(), 16.0 / 9, 0.01);
    const std::size_t steps = undo.size();

    EXPECT_EQ(send({{"cmd", "setVideoAspect"}, {"ratio", 1}}), json({{"ok", true}}));
    EXPECT_EQ(undo.size(), steps + 1);
    const auto [square, squarePNG] = snapshot("square.png");
    EXPECT_DOUBLE_EQ(square.width(), square.height());
    EXPECT_EQ(squarePNG.width(), squarePNG.height());
    EXPECT_EQ(send({{"cmd", "setVideoAspect"}, {"ratio", 1}})["ok"], true);
    EXPECT_EQ(undo.size(), steps + 1) << "an unchanged ratio drops its step";

    // The exported movie is square too.
    ASSERT_EQ(send({{"cmd", "videoExport"},
                    {"path", dir.filePath("square.mp4").toStdString()}})["started"],
              true);
    json status;
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        status = send({{"cmd", "videoExportStatus"}});
    } while (status["done"] != true && clock.elapsed() < 90000);
    ASSERT_EQ(status["ok"], true) << status.dump();
    const QString movie = QString::fromStdString(status["path"].get<std::string>());
    const QStringList size = probeSize(movie).split('x');
    ASSERT_EQ(size.size(), 2) << probeSize(movie).toStdString();
    EXPECT_EQ(size[0], size[1]) << probeSize(movie).toStdString();
    EXPECT_EQ(size[0].toInt(), squarePNG.width() & ~1);

    // No ratio (or a wrong type) is 0: no fixed ratio, one more step; undoing both steps
    // brings the footage's shape back.
    EXPECT_EQ(send({{"cmd", "setVideoAspect"}, {"ratio", "wide"}})["ok"], true);
    EXPECT_EQ(editor->canvas()->document().framing.bgRatio, 0);
    ASSERT_EQ(undo.size(), steps + 2);
    editor->canvas()->undo();
    editor->canvas()->undo();
    EXPECT_EQ(snapshot("again.png").first, footage);
}

// A blank video has a canvas of fixed size: ratio 0 after another ratio gives it the
// footage's own shape back (at its width), in the canvas, the snapshot and the footage.
TEST_F(VideoAspectEditorTest, RatioZeroGivesABlankVideoItsOwnShapeBack) {
    const json blank = async({{"cmd", "blankVideo"}, {"w", 640}, {"h", 360}, {"dur", 1}});
    ASSERT_EQ(blank["ok"], true) << blank.dump();
    AnnotationEditor *editor = AnnotationEditor::debugCurrent();
    ASSERT_TRUE(editor && editor->isVideoMode());
    EXPECT_EQ(snapshot("blank.png").first, QSizeF(640, 360));
    const struct {
        json ratio;
        QSizeF canvas;
    } steps[] = {{1, QSizeF(640, 640)},  {0, QSizeF(640, 360)},        {0.5, QSizeF(640, 1280)},
                 {-3, QSizeF(640, 360)}, {16.0 / 9, QSizeF(640, 360)}, {0, QSizeF(640, 360)}};
    int n = 0;
    for (const auto &step : steps) {
        EXPECT_EQ(send({{"cmd", "setVideoAspect"}, {"ratio", step.ratio}}), json({{"ok", true}}));
        const auto [canvas, png] = snapshot(QString("step%1.png").arg(n++));
        EXPECT_EQ(canvas, step.canvas) << step.ratio.dump();
        EXPECT_EQ(editor->canvas()->document().layout().canvas, step.canvas) << step.ratio.dump();
    }
}

} // namespace
