/*
 * Drives a blank editor through its video mode, then checks the export of a still with a movie on
 * it and the extraction of a movie's sound. The tests call the canvas and window callbacks
 * directly, then read the track, the view state and the collected toasts. A video has to be
 * presented and awaited before the track is touched. Work that ends later is polled with
 * QTest::qWait, which keeps the event loop turning, under a time limit. Real media is written by
 * ffmpeg into temporary folders, and those tests are skipped when ffmpeg cannot deliver it.
 */
#include "../window/EditorWindowFixture.h"

#include "editor/video/ClipAudioExtractor.h"
#include "editor/video/StillToMovieExport.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoTimelineView.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <fstream>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

class VideoPlaybackEditor : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        // Toasts are collected in order instead of being shown, so a test can check both the text
        // and that exactly one came.
        editor->videoMode().hooks().showToast = [this](const QString &text, double) {
            toasts.push_back(text);
        };
    }
    // Turns the callback of awaitVideoReady into a return value. The optional tells "not ready"
    // from "no answer yet", so a false answer ends the loop at once. The loop runs 2 s longer than
    // the editor's own limit (22 s for the default 20), which lets the editor report its timeout
    // first. No answer at all counts as not ready.
    bool ready(double timeout = 20) {
        std::optional<bool> answer;
        editor->awaitVideoReady(timeout, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < qint64(timeout * 1000) + 2000)
            QTest::qWait(10);
        return answer.value_or(false);
    }
    // Dereferences the mode's track pointer, so call it only once a video is presented; the tests
    // do so after ready() has succeeded.
    VideoTrack &track() { return *editor->videoMode().track(); }

    AnnotationEditor *editor = nullptr;
    std::vector<QString> toasts;
};

TEST_F(VideoPlaybackEditor, AFrameStepPausesAndMovesOneThirtieth) {
    editor->videoMode().presentBlankVideo(QSizeF(320, 180), 10, Color::rgba(0, 0, 1, 1));
    ASSERT_TRUE(ready());
    track().seek(2.0);
    track().play();
    // Calling an empty std::function throws, so the callback is checked before it is used.
    ASSERT_TRUE(editor->canvas()->onVideoFrameStep);
    // The track is playing, so its time is put back to exactly 2.0 just before the step; otherwise
    // any progress since play() would upset the 1e-9 tolerance.
    track().currentTime = 2.0;
    editor->canvas()->onVideoFrameStep(1);
    EXPECT_FALSE(track().isPlaying());
    EXPECT_NEAR(track().currentTime, 2.0 + 1.0 / 30, 1e-9);
    // The step has to reach the document too, not just the track. An absent time becomes -1 and
    // fails the comparison instead of throwing.
    EXPECT_NEAR(editor->canvas()->document().videoTime.value_or(-1), 2.0 + 1.0 / 30, 1e-9);
}

TEST_F(VideoPlaybackEditor, SpaceAndThePlayKeyPlayAndPauseOnlyInVideoMode) {
    ASSERT_TRUE(editor->window()->onSpace);
    EXPECT_FALSE(editor->window()->onSpace()) << "an image leaves Space to the window";
    editor->videoMode().presentBlankVideo(QSizeF(320, 180), 10, Color::rgba(0, 0, 1, 1));
    ASSERT_TRUE(ready());
    // The return value says whether the key was used: false above for an image, true now that a
    // video is present.
    EXPECT_TRUE(editor->window()->onSpace());
    EXPECT_TRUE(track().isPlaying());
    EXPECT_TRUE(editor->videoMode().playback().linkActive()) << "the playhead glides";
    // The canvas callback undoes what the window's Space handler started, so both act on the same
    // playing state.
    editor->canvas()->onVideoTogglePlay();
    EXPECT_FALSE(track().isPlaying());
    EXPECT_FALSE(editor->videoMode().playback().linkActive());
}

TEST_F(VideoPlaybackEditor, TheTimecodeAndPlayheadReachTheVideoBar) {
    editor->videoMode().presentBlankVideo(QSizeF(320, 180), 10, Color::rgba(0, 0, 1, 1));
    ASSERT_TRUE(ready());
    VideoMode &video = editor->videoMode();
    ASSERT_TRUE(video.videoBar());
    ASSERT_TRUE(video.timelineView());
    ASSERT_TRUE(video.minimap());
    track().seek(1.234);
    EXPECT_NEAR(video.timelineView()->playhead, 1.234, 1e-9);
    EXPECT_NEAR(video.minimap()->playhead(), 1.234, 1e-9);
    // The label shows hundredths of a second: 1.234 s reads 01.23, followed by the full length of
    // 10 s.
    EXPECT_EQ(video.videoBar()->timecodeLabel->text(), "00:01.23 / 00:10.00");

    // A sink set afterwards (another bar, or a test's) takes the playhead from then on.
    std::vector<double> heads;
    PlayheadSink sink;
    sink.playhead = [&](double t) { heads.push_back(t); };
    // Replaces the sink in use. Only the playhead callback is filled in; the other members keep
    // their defaults.
    video.setPlayheadSink(sink);
    track().seek(2.5);
    // back() on an empty vector is undefined, so this has to be an ASSERT. Only the last value is
    // compared, which leaves the number of calls open.
    ASSERT_FALSE(heads.empty());
    EXPECT_NEAR(heads.back(), 2.5, 1e-9);
}

TEST_F(VideoPlaybackEditor, CropsComposeAreHeldToTheFrameAndTooSmallOnesAreRefused) {
    const QSizeF full(1920, 1080);
    const auto first = VideoMode::composedCrop(std::nullopt, full, QRectF(10, 10, 100, 50));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, QRectF(10, 10, 100, 50));
    // The new rectangle is relative to the present crop, while the result is in full-frame
    // coordinates. The origin is 10 + 5 = 15 on both axes; the far edges stop at the old crop's
    // 110 and 60, leaving 110 - 15 = 95 by 60 - 15 = 45.
    EXPECT_EQ(VideoMode::composedCrop(first, full, QRectF(5, 5, 200, 200)), QRectF(15, 15, 95, 45));
    // A width of 7 is refused with an empty optional even though the height is ample, so one short
    // side is enough.
    EXPECT_FALSE(VideoMode::composedCrop(std::nullopt, full, QRectF(0, 0, 7, 100)));
    EXPECT_EQ(VideoMode::composedCrop(std::nullopt, full, QRectF(-20, -20, 100, 100)),
              QRectF(0, 0, 80, 80))
        << "a rectangle reaching outside the frame crops only what is inside";

    editor->videoMode().presentBlankVideo(full, 3, Color::rgba(1, 0, 0, 1));
    ASSERT_TRUE(ready());
    ASSERT_TRUE(editor->canvas()->onVideoCrop);
    editor->canvas()->onVideoCrop(QRectF(10, 10, 100, 50));
    // The same rectangles now go through the canvas. The view state keeps the crop in full-frame
    // coordinates together with the uncropped size, while the document's image shrinks to the
    // cropped size.
    EXPECT_EQ(editor->canvas()->viewState().videoCropRect, QRectF(10, 10, 100, 50));
    EXPECT_EQ(editor->canvas()->viewState().videoFullFrameSize, full);
    EXPECT_EQ(editor->canvas()->document().image().pointSize, QSizeF(100, 50));
    editor->canvas()->onVideoCrop(QRectF(5, 5, 200, 200));
    EXPECT_EQ(editor->canvas()->viewState().videoCropRect, QRectF(15, 15, 95, 45));
    // Cleared so that the count below covers the refused crop alone.
    toasts.clear();
    editor->canvas()->onVideoCrop(QRectF(0, 0, 7, 100));
    // A refused crop leaves the previous one in force and tells the user once.
    EXPECT_EQ(editor->canvas()->viewState().videoCropRect, QRectF(15, 15, 95, 45));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], QString::fromUtf8("切り抜き範囲が小さすぎます"));
}

TEST_F(VideoPlaybackEditor, AnImageWithoutVideoObjectsExportsNoMovie) {
    std::vector<QString> shown;
    StillToMovieExport::start(*editor->canvas(),
                              {[&](const QString &t, double) { shown.push_back(t); }, {}});
    // The refusal is settled inside start(), so the outcome can be read without waiting.
    ASSERT_TRUE(StillToMovieExport::lastOutcome());
    EXPECT_EQ(*StillToMovieExport::lastOutcome(),
              (nlohmann::json{{"ok", false}, {"error", "no video object"}}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QString::fromUtf8("動画オブジェクトがありません"));
}

TEST_F(VideoPlaybackEditor, AnImageWithAMovieObjectExportsAnH264MovieAt30FramesASecond) {
    QTemporaryDir dir;
    const fs::path saveFolder = fs::path(dir.path().toStdString()) / "Shots";
    fs::create_directories(saveFolder);
    // Points the export setting into the temporary folder, which is deleted with its contents when
    // the test ends. It is set before the export starts.
    Settings::shared().setString(SettingsKeys::exportDirectory, saveFolder.string());
    const QString clip = dir.filePath("clip.mp4");
    QProcess p;
    p.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=64x36:rate=10:duration=1", "-pix_fmt", "yuv420p", clip});
    // waitForFinished also returns false when the program could not be started, so a missing
    // ffmpeg and a failed run both lead to the skip.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        GTEST_SKIP() << "ffmpeg is missing";
    editor->canvas()->addVideoObject(fs::path(clip.toStdString()), QPointF(50, 50));
    ASSERT_TRUE(editor->canvas()->hasVideoObjects());
    StillToMovieExport::start(*editor->canvas(),
                              {[](const QString &, double) {}, [](const std::string &) {}});
    // The outcome is static and outlives an export. It has to be empty while a new one runs, or
    // the loop below would stop at an older result.
    EXPECT_FALSE(StillToMovieExport::lastOutcome()) << "none while it runs";
    QElapsedTimer clock;
    clock.start();
    while (!StillToMovieExport::lastOutcome() && clock.elapsed() < 60000)
        QTest::qWait(20);
    ASSERT_TRUE(StillToMovieExport::lastOutcome());
    const nlohmann::json outcome = *StillToMovieExport::lastOutcome();
    ASSERT_TRUE(outcome.value("ok", false)) << outcome.dump();
    const QString movie = QString::fromStdString(outcome.value("path", ""));
    EXPECT_TRUE(QFileInfo::exists(movie));
    // The source clip runs at 10 frames a second, so 30/1 shows that the rate belongs to the
    // export and is not taken from the clip.
    EXPECT_EQ(run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=codec_name,r_frame_rate", "-of", "csv=p=0", movie})
                  .trimmed(),
              "h264,30/1");
}

TEST(ClipAudioExtractorKey, Djb2OverTheBytesInBase36) {
    // In base 36, 5381 = 4 × 1296 + 5 × 36 + 17, and 17 is written h. An empty key therefore gives
    // the bare starting value.
    EXPECT_EQ(ClipAudioExtractor::hashKey(""), "45h");   // 5381
    EXPECT_EQ(ClipAudioExtractor::hashKey("a"), "3t3a"); // 5381 × 33 + 97 = 177670
    // Wrapping at 2^64 and still lower-case base 36.
    const std::string longKey = ClipAudioExtractor::hashKey(std::string(200, 'z'));
    EXPECT_FALSE(longKey.empty());
    // 2^64 lies between 36^12 and 36^13, so a 64-bit value never needs more than 13 digits.
    EXPECT_LE(longKey.size(), 13u);
    for (char c : longKey)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << longKey;
}

// Makes small movies with sound and waits for their extraction. GoogleTest builds a new fixture
// for each test, so each gets its own folder and no extracted sound carries over.
class ClipAudio : public EditorWindowTest {
protected:
    // Writes a two-second movie with a 440 Hz tone in AAC. An empty path means that ffmpeg failed,
    // and the caller skips the test.
    fs::path movie(const QString &name) {
        const QString path = dir.filePath(name);
        QProcess p;
        p.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=64x36:rate=5:duration=2", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=2", "-pix_fmt", "yuv420p", "-c:a", "aac",
                           "-shortest", path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return fs::path(path.toStdString());
    }
    // Waits for the extraction of `m` to report.
    bool waitFor(ClipAudioExtractor &x, const fs::path &m) {
        // Only a recorded source ends this wait early. A movie that yields no sound would use up
        // the whole 30 s, which is why the silent test below polls running() instead.
        QElapsedTimer clock;
        clock.start();
        while (!x.sources().count(m.string()) && clock.elapsed() < 30000)
            QTest::qWait(20);
        return x.sources().count(m.string()) > 0;
    }
    QTemporaryDir dir;
};

TEST_F(ClipAudio, ExtractedOnceUntilTheMovieChangesAndOneJobAtATime) {
    const fs::path m = movie("clip.mp4");
    if (m.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    const fs::path folder = fs::path(dir.path().toStdString()) / "ClipAudio";
    // The folder does not exist yet; the extractor has to create it.
    ClipAudioExtractor x(folder);
    int ready = 0;
    x.onReady = [&](const fs::path &, const fs::path &) { ++ready; };
    EXPECT_EQ(x.ensure(m), ClipAudioExtractor::Outcome::started);
    // ensure() returns before the job is done, so a second call at once finds the first still
    // running and must not start another.
    EXPECT_EQ(x.ensure(m), ClipAudioExtractor::Outcome::running) << "one job per movie";
    ASSERT_TRUE(waitFor(x, m));
    // Counts the jobs launched, not the calls to ensure(): two calls, one job.
    EXPECT_EQ(x.started(), 1);
    const fs::path audio = x.sources().at(m.string());
    EXPECT_EQ(audio.parent_path(), folder);
    EXPECT_EQ(audio.extension(), ".m4a");
    const QString codec = run("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                          "stream=codec_name", "-of", "csv=p=0",
                                          QString::fromStdString(audio.string())})
                              .trimmed();
    EXPECT_EQ(codec, "aac");
    const double seconds = run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                           "csv=p=0", QString::fromStdString(audio.string())})
                               .toDouble();
    EXPECT_NEAR(seconds, 2.0, 0.05);
    for (const auto &entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path(), audio) << "no partial file is left beside it";

    const auto written = fs::last_write_time(audio);
    // This extractor already holds the movie in sources(), so the answer is "known". The second
    // extractor starts with none and finds the file in the shared folder, hence "cached".
    EXPECT_EQ(x.ensure(m), ClipAudioExtractor::Outcome::known);
    ClipAudioExtractor another(folder);
    EXPECT_EQ(another.ensure(m), ClipAudioExtractor::Outcome::cached) << "reused by any editor";
    // An unchanged write time shows that neither call wrote the file again.
    EXPECT_EQ(fs::last_write_time(audio), written);

    // The same path with new content gets its own sound.
    fs::last_write_time(m, fs::last_write_time(m) + std::chrono::seconds(5));
    // Only the movie's modification time moved, by 5 s; its bytes are the same. That alone has to
    // make the stored sound count as outdated.
    EXPECT_EQ(x.ensure(m), ClipAudioExtractor::Outcome::started);
    QElapsedTimer clock;
    clock.start();
    // The old entry stays in sources() until the second job reports, so the loop waits for the
    // path to change rather than for an entry to appear.
    while (x.started() == 2 && x.sources().at(m.string()) == audio && clock.elapsed() < 30000)
        QTest::qWait(20);
    EXPECT_NE(x.sources().at(m.string()), audio);
}

TEST_F(ClipAudio, AMovieWithoutSoundRecordsNothingAndSaysNothing) {
    const QString path = dir.filePath("silent.mp4");
    QProcess p;
    p.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=64x36:rate=5:duration=1", "-pix_fmt", "yuv420p", path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        GTEST_SKIP() << "ffmpeg is missing";
    ClipAudioExtractor x(fs::path(dir.path().toStdString()) / "ClipAudio");
    int failed = 0;
    x.onFailed = [&](const fs::path &) { ++failed; };
    const fs::path m(path.toStdString());
    EXPECT_EQ(x.ensure(m), ClipAudioExtractor::Outcome::started);
    QElapsedTimer clock;
    clock.start();
    // No entry will ever appear for a silent movie, so the end of the job is the signal to wait
    // for.
    while (x.running(m) && clock.elapsed() < 30000)
        QTest::qWait(20);
    EXPECT_FALSE(x.running(m));
    EXPECT_TRUE(x.sources().empty());
    // Having no sound is a normal result: nothing is recorded and the failure callback stays
    // quiet.
    EXPECT_EQ(failed, 0);
}

} // namespace
} // namespace pictavo::test
