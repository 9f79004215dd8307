/*
 * Runs the real exporters from an editor window and examines the resulting files with command-line
 * tools, which must be installed or the test is skipped. Each test opens a video, waits until it
 * is ready, starts an export and spins the event loop until the result arrives. Movies and GIFs
 * are awaited through the application-wide export status, the package through the reveal hook.
 * Everything is written to a temporary directory.
 */
#include "../EditorTestSupport.h"
#include "../window/EditorWindowFixture.h"

#include "editor/video/VideoExports.h"
#include "editor/video/VideoMode.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "video/playback/VideoTrack.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

// The real exporters on a small edit, their files read back by the field's own tools.
class VideoExportReal : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Sends exports without a path of their own to the temporary directory as well.
        Settings::shared().setString(SettingsKeys::exportDirectory, dir.path().toStdString());
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->show();
        editor->videoMode().hooks().showToast = [](const QString &, double) {};
        editor->videoMode().exports().hooks().toast = [](const QString &, double) {};
    }
    // The optional keeps "no answer yet" apart from a negative answer. The loop waits 2 s longer
    // than the 20 s given to the editor, so the editor's own timeout can still report; silence
    // counts as not ready.
    bool ready() {
        std::optional<bool> answer;
        editor->videoMode().awaitVideoReady(20, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < 22000)
            QTest::qWait(10);
        settle();
        return answer.value_or(false);
    }
    // Waits for the slot's record.
    nlohmann::json finished() {
        QElapsedTimer clock;
        clock.start();
        while (VideoExports::status()["done"] != true && clock.elapsed() < 240000)
            QTest::qWait(20);
        return VideoExports::status();
    }
    // The shell's exit code is 0 only if it finds the program. A shell that cannot be started
    // gives a negative code, which also reads as missing.
    static bool have(const char *program) {
        return QProcess::execute("sh", {"-c", QStringLiteral("command -v %1 >/dev/null")
                                                  .arg(QString::fromLatin1(program))}) == 0;
    }

    QTemporaryDir dir;
    AnnotationEditor *editor = nullptr;
};

TEST_F(VideoExportReal, ABlankVideoWithTwoAnnotationsBecomesMovieGIFAndPackage) {
    if (!have("ffprobe") || !have("gifsicle") || !have("xmllint"))
        GTEST_SKIP() << "ffprobe, gifsicle or xmllint is missing";
    editor->videoMode().presentBlankVideo(QSizeF(640, 360), 3, Color::rgba(1, 1, 1, 1));
    ASSERT_TRUE(ready());
    editor->canvas()->document().setAnnotations(
        {arrowAt({20, 20}, {200, 120}),
         Annotation(Tool::rect, {300, 100}, {500, 300}, Color::rgba(1, 0, 0))});

    const QString movie = dir.filePath("out/movie.mp4");
    ASSERT_EQ(editor->videoMode().exports().debugStartVideoBake(movie)["ok"], true);
    nlohmann::json record = finished();
    ASSERT_EQ(record["ok"], true) << record.dump();
    EXPECT_EQ(record["path"], movie.toStdString());
    EXPECT_EQ(run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=codec_name,r_frame_rate", "-of", "csv=p=0", movie}),
              "h264,30/1");
    // Counts the frames by decoding them rather than trusting the container's header. Three
    // seconds at 30 fps make 90, give or take one at the end.
    const int frames =
        run("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames", "-of", "csv=p=0", movie})
            .toInt();
    EXPECT_NEAR(frames, 90, 1);
    EXPECT_TRUE(run("ffprobe", {"-v", "error", "-show_entries", "format=format_name", "-of",
                                "default=nw=1:nk=1", movie})
                    .contains("mp4"));

    // The extension is in capitals on purpose: the file is read back below under exactly this
    // name.
    const QString gif = dir.filePath("anim.GIF");
    editor->videoMode().exports().exportVideoGIF(gif, std::nullopt, 12, 480, false);
    record = finished();
    ASSERT_EQ(record["ok"], true) << record.dump();
    const QString info = run("gifsicle", {"--info", gif});
    // 640 × 360 scaled to a width of 480 keeps its proportions: 360 × 0.75 = 270.
    EXPECT_TRUE(info.contains("480x270")) << info.toStdString();
    // GIF delays are whole hundredths of a second. One twelfth is 0.0833 s, so frames carry 0.08
    // or 0.09.
    EXPECT_TRUE(info.contains("delay 0.08s") || info.contains("delay 0.09s")) << "12 fps";

    const QString package = dir.filePath("Package FCPXML");
    AnnotationEditor::shellHooks().chooseSavePath = [&](const QString &, const QString &) {
        return std::optional<QString>(package);
    };
    std::vector<fs::path> revealed;
    // Reveal is called when the package is finished, so the first entry ends the wait below.
    editor->videoMode().exports().hooks().reveal = [&](const fs::path &p) {
        revealed.push_back(p);
        return true;
    };
    editor->videoMode().exports().exportResolvePressed();
    QElapsedTimer clock;
    clock.start();
    while (revealed.empty() && clock.elapsed() < 240000)
        QTest::qWait(20);
    ASSERT_FALSE(revealed.empty());
    QStringList documents;
    QDirIterator it(package, {"*.fcpxml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        documents << it.next();
    ASSERT_EQ(documents.size(), 1)
        << run("ls", {"-laR", dir.path()}).toStdString() << " revealed " << revealed.front();
    QProcess lint;
    // With --noout the tool prints no document and just reports whether the XML parses.
    lint.start("xmllint", {"--noout", documents.front()});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST_F(VideoExportReal, AMovieAppendedReversedPlaysForwardThenBack) {
    if (!have("ffmpeg") || !have("ffprobe"))
        GTEST_SKIP() << "ffmpeg is missing";
    // A 2 s movie whose grey level counts its frames up.
    const QString source = dir.filePath("ramp.mp4");
    QProcess make;
    // Sixty frames of plain grey, each 3 levels brighter than the last: 16 at frame 0 up to 16 +
    // 59 × 3 = 193. The brightness of a frame thus tells its place in the source.
    make.start("ffmpeg",
               {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=black:s=64x64:r=30:d=2",
                "-vf", "geq=lum='16+N*3':cb=128:cr=128", "-pix_fmt", "yuv420p", source});
    ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0);
    editor->videoMode().enterVideoMode(source.toStdString(), true);
    ASSERT_TRUE(ready());
    // The base plays itself rather than through the clip object opening made of it.
    VideoTrack &track = *editor->videoMode().track();
    editor->canvas()->document().setAnnotations({});
    track.timeline.baseHidden = false;
    track.timeline.tailExtension = 0;
    track.timeline.trimOut = track.timeline.duration;
    editor->videoMode().debugVideoAppendReversed();
    ASSERT_EQ(editor->videoMode().debugVideoClipCount(), 2);

    const QString out = dir.filePath("back.mov");
    ASSERT_EQ(editor->videoMode().exports().debugStartVideoBake(out)["ok"], true);
    const nlohmann::json record = finished();
    ASSERT_EQ(record["ok"], true) << record.dump();
    const double seconds =
        run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", out})
            .toDouble();
    // 2 s forwards and 2 s backwards, within one frame at 30 fps.
    EXPECT_NEAR(seconds, 4, 1.0 / 30 + 1e-6);

    // One grey sample per frame, from the middle of the picture.
    QProcess grey;
    // Shrinks the central 8 × 8 pixels to a single grey byte, so the output has one byte per frame
    // and its length is the frame count.
    grey.start("ffmpeg", {"-loglevel", "error", "-i", out, "-vf", "crop=8:8,scale=1:1", "-f",
                          "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_TRUE(grey.waitForFinished(60000));
    const QByteArray levels = grey.readAllStandardOutput();
    ASSERT_GT(levels.size(), 100);
    const int half = int(levels.size()) / 2;
    int rising = 0, falling = 0;
    for (int i = 1; i < levels.size(); ++i) {
        // char may be signed, in which case levels above 127 would turn negative; the cast to
        // uchar prevents this.
        const int d = int(uchar(levels[i])) - int(uchar(levels[i - 1]));
        // Two frames on each side of the turn are ignored, as the level may stand still there.
        // With 120 frames, half is 60 and each side has 57 steps, of which more than 45 must go
        // the right way. The rest leaves room for encoding losses.
        if (i < half - 2 && d > 0)
            ++rising;
        if (i > half + 2 && d < 0)
            ++falling;
    }
    EXPECT_GT(rising, half * 3 / 4) << "forwards first";
    EXPECT_GT(falling, half * 3 / 4) << "then backwards";
    // The source spans 177 levels, so a difference of 100 between the turn and either end is well
    // clear of encoding noise.
    EXPECT_GT(uchar(levels[half]), uchar(levels[0]) + 100);
    EXPECT_GT(uchar(levels[half]), uchar(levels[levels.size() - 1]) + 100);
}

} // namespace
} // namespace pictavo::test
