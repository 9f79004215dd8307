/*
 * Runs the export of animated objects on a still canvas from start to outcome and checks the files
 * it leaves behind. The fixture points the shared settings and TMPDIR at temporary folders of its
 * own and makes a small GIF. A helper then starts the export and spins a local event loop until
 * the outcome arrives. The tests compare that outcome with the save folder, the working files and
 * the canvas's object frames, after success, failure and cancel. The size and frame count
 * arithmetic is checked on its own, without a canvas.
 */
#include "video/export/ImageToVideoExport.h"

#include "../sources/MediaFixtures.h"
#include "canvas/CanvasView.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

// A save folder of its own and a 0.5 s GIF (still.gif) to export.
struct StillMovieFixture : ::testing::Test {
    QTemporaryDir dir;
    fs::path saveFolder;
    fs::path gif;
    // The working movies go into a temporary folder of this test's own, so that other test
    // processes' working files come and go elsewhere.
    QTemporaryDir workDir;
    // Null when TMPDIR was not set at all, which TearDown tells apart from a value that was set
    // but empty.
    QByteArray keptTmp;
    void SetUp() override {
        keptTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", workDir.path().toUtf8());
        saveFolder = fs::path(dir.path().toStdString()) / "Shots";
        fs::create_directories(saveFolder);
        Settings::shared().setString(SettingsKeys::exportDirectory, saveFolder.string());
        gif = fs::path(dir.path().toStdString()) / "still.gif";
        // Two frames of 5 hundredths of a second each, looping without end.
        const QString out =
            test::runTool("convert",
                          {"-size", "8x8", "-delay", "5", "xc:red", "-delay", "5", "xc:lime",
                           "-loop", "0", QString::fromStdString(gif.string())},
                          true);
        // A fatal failure here skips the test's body, but TearDown still runs and puts TMPDIR
        // back.
        ASSERT_FALSE(out.startsWith("FAILED")) << out.toStdString();
    }
    void TearDown() override {
        if (keptTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", keptTmp);
    }
    std::vector<fs::path> saved() const {
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(saveFolder))
            files.push_back(e.path());
        return files;
    }
    // The temporary path is looked up again on each call and follows TMPDIR, so this lists the
    // fixture's own working folder.
    std::vector<fs::path> workingMovies() const {
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().rfind("pv_vid_", 0) == 0)
                files.push_back(e.path());
        return files;
    }
    // The span sets the movie's length: 0.1 s at the 30 fps used below gives three frames.
    VideoObjectInfo gifObject(double span) const {
        VideoObjectInfo o;
        o.path = gif.string();
        o.srcIn = 0;
        o.srcOut = span;
        return o;
    }
};

// The callbacks hold references to these locals, which live until the loop ends. The outcome has
// to arrive from within the loop: a quit before exec would be lost and the wait would never end.
// Likewise job is only set once start has returned.
ImageToVideoExport::Outcome runExport(CanvasView &canvas, std::vector<VideoObjectInfo> objects,
                                      std::int64_t cancelAtStep = -1) {
    ImageToVideoExport::Outcome outcome;
    QEventLoop loop;
    std::int64_t steps = 0;
    ImageToVideoExport *job = nullptr;
    job = ImageToVideoExport::start(
        canvas, std::move(objects), 30,
        [&](const ImageToVideoExport::Outcome &o) {
            outcome = o;
            loop.quit();
        },
        [&](double) {
            // Steps count from 1, so 10 cancels in the tenth progress call and the default of -1
            // never matches.
            if (++steps == cancelAtStep)
                job->cancel();
        });
    loop.exec();
    return outcome;
}

QImage solid(int w, int h) {
    // A new QImage's pixels are uninitialised until filled.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

} // namespace

TEST(ImageToVideoSizes, EvenSidesAndRoundedFrameCounts) {
    EXPECT_EQ(ImageToVideoExport::movieSize({1, 1}), QSize(2, 2));
    // Odd sides go down to the even number below, while a side of 1 goes up to 2.
    EXPECT_EQ(ImageToVideoExport::movieSize({1001, 601}), QSize(1000, 600));
    EXPECT_EQ(ImageToVideoExport::movieSize({1920, 1080}), QSize(1920, 1080));
    EXPECT_EQ(ImageToVideoExport::frameCount(0.1, 30), 3);
    // 0.03 of a frame still gives one.
    EXPECT_EQ(ImageToVideoExport::frameCount(0.001, 30), 1);
    EXPECT_EQ(ImageToVideoExport::frameCount(0.5, 3), 2); // halves away from zero
}

// A 0.1 s object gives a movie of three frames at an even size in the save folder, and the
// canvas keeps no object frame.
TEST_F(StillMovieFixture, WritesTheMovieIntoTheSaveFolderAtAnEvenSize) {
    CanvasView canvas(CapturedImage{solid(101, 61), QSizeF(101, 61), false});
    canvas.document().framing.bgPadding = 0; // the flattened canvas is the 101 x 61 capture
    canvas.document().framing.bgCorner = 0;
    canvas.document().framing.bgShadowSpecs.clear();
    const auto before = workingMovies();
    const ImageToVideoExport::Outcome out = runExport(canvas, {gifObject(0.1)});
    ASSERT_FALSE(out.fail) << out.fail->what();
    ASSERT_TRUE(out.url);
    EXPECT_EQ(out.url->parent_path(), saveFolder);
    EXPECT_EQ(out.url->extension(), ".mov");
    // The frames are counted by decoding them, not read from the header. ffprobe prints the fields
    // in its own order, so the codec comes first.
    const QString probe =
        test::runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=width,height,nb_read_frames,codec_name",
                                  "-of", "csv=p=0", QString::fromStdString(out.url->string())});
    EXPECT_EQ(probe.trimmed().toStdString(), "h264,100,60,3");
    EXPECT_TRUE(canvas.viewState().videoObjectFrames.empty());
    EXPECT_EQ(workingMovies(), before);
}

// An existing file under the next name is kept: the movie takes a new name.
TEST_F(StillMovieFixture, NeverReplacesAFileInTheSaveFolder) {
    CanvasView canvas(CapturedImage{solid(40, 30), QSizeF(40, 30), false});
    const ImageToVideoExport::Outcome first = runExport(canvas, {gifObject(0.1)});
    ASSERT_TRUE(first.url);
    const ImageToVideoExport::Outcome second = runExport(canvas, {gifObject(0.1)});
    ASSERT_TRUE(second.url);
    EXPECT_NE(*first.url, *second.url);
    // Two files show that the first movie is still there beside the second.
    EXPECT_EQ(saved().size(), 2u);
}

// No object, a cancel mid-run: a failure or cancel, and no file anywhere.
TEST_F(StillMovieFixture, FailuresAndCancelsLeaveNoFile) {
    CanvasView canvas(CapturedImage{solid(40, 30), QSizeF(40, 30), false});
    const auto before = workingMovies();
    const ImageToVideoExport::Outcome none = runExport(canvas, {});
    ASSERT_TRUE(none.fail);
    EXPECT_FALSE(none.url);

    // Two seconds at 30 fps are 60 frames, so the tenth progress call comes well before the end.
    const ImageToVideoExport::Outcome cancelled = runExport(canvas, {gifObject(2)}, 10);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.url);
    EXPECT_TRUE(saved().empty());
    EXPECT_EQ(workingMovies(), before);
    EXPECT_TRUE(canvas.viewState().videoObjectFrames.empty());
}
