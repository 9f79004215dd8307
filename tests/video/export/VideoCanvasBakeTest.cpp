// Bakes of the edited video over real files made by ffmpeg, checked with ffprobe, gifsicle
// and the decoded pictures: sizes, frame times, cuts with a dissolve, reversed bases, stills,
// the grade, annotations, the tail, the audio step, the GIF's size, loop, delays and range,
// and what is left behind by a cancel or a failure (nothing).
#include "video/export/VideoCanvasExport.h"

#include "../../platform/EncodedImageReaders.h"
#include "../playback/TrackFixtures.h"
#include "../sources/MediaFixtures.h"
#include "ReadOnlyFolder.h"
#include "TestEnvironment.h"
#include "canvas/CanvasView.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "video/export/VideoTransitionCompositor.h"
#include "video/playback/VideoTrack.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::colourIndex;
using pictavo::test::psnr;
using pictavo::test::readyTrack;
using pictavo::test::runTool;
namespace fs = std::filesystem;

namespace {

// The media of these tests, made once per process.
struct Media {
    QTemporaryDir dir;
    QString made;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    fs::path file(const char *name) const { return path(name).toStdString(); }

    Media() {
        // colours.mp4: one colour a second (red, lime, blue, yellow, cyan, magenta), 160 x 90,
        // with a tone under it.
        const QStringList colours{"red", "lime", "blue", "yellow", "cyan", "magenta"};
        QStringList args{"-v", "error", "-y"};
        for (const QString &c : colours)
            args << "-f"
                 << "lavfi"
                 << "-i" << QStringLiteral("color=c=%1:s=160x90:r=30:d=1").arg(c);
        args << "-f"
             << "lavfi"
             << "-i"
             << "sine=f=440:d=6"
             << "-filter_complex"
             << "[0][1][2][3][4][5]concat=n=6:v=1:a=0[v]"
             << "-map"
             << "[v]"
             << "-map"
             << "6:a"
             << "-c:v"
             << "libx264"
             << "-pix_fmt"
             << "yuv420p"
             << "-c:a"
             << "aac" << path("colours.mp4");
        const QStringList jobs[] = {
            args,
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1921x1081:r=30:d=0.2", "-c:v",
             "png", path("odd.mov")},
            {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=white:s=16x16:r=30:d=0.2,scale=1:1",
             "-c:v", "png", path("dot.mov")},
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=320x240:r=12:d=3",
             path("clock.gif")},
            {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=1000:d=3", "-c:a", "aac",
             path("tone.m4a")},
        };
        for (const QStringList &job : jobs) {
            const QString out = runTool("ffmpeg", job);
            if (out.startsWith("FAILED"))
                made += out;
        }
    }
};

const Media &media() {
    static Media m;
    return m;
}

// A canvas showing the track's first frame bare with `annotations`, in video mode (set after
// them: annotations added in video mode are given a display window from the current time).
std::unique_ptr<CanvasView> canvasFor(VideoTrack &track, std::vector<Annotation> annotations = {}) {
    const std::optional<QImage> first = track.frameAccurate(track.timeline.trimIn);
    QImage image = first ? *first : QImage(16, 9, QImage::Format_ARGB32_Premultiplied);
    auto canvas = std::make_unique<CanvasView>(CapturedImage{image, QSizeF(image.size()), false});
    CanvasFraming &f = canvas->document().framing;
    f.bgPadding = 0;
    f.bgCorner = 0;
    f.bgShadowSpecs.clear();
    canvas->document().setAnnotations(std::move(annotations));
    canvas->document().videoTime = 0;
    return canvas;
}

struct BakeRun {
    VideoCanvasBake::Outcome outcome;
    std::int64_t steps = 0;
};

BakeRun bake(VideoCanvasBake::Kind kind, VideoTrack &track, CanvasView &canvas,
             VideoBakeRequest request, std::int64_t cancelAtStep = -1,
             std::function<void()> atCancel = {}) {
    BakeRun run;
    QEventLoop loop;
    VideoCanvasBake *job = nullptr;
    const auto done = [&](const VideoCanvasBake::Outcome &o) {
        run.outcome = o;
        loop.quit();
    };
    const auto progress = [&](double) {
        if (++run.steps == cancelAtStep) {
            if (atCancel)
                atCancel();
            job->cancel();
        }
    };
    job = kind == VideoCanvasBake::Kind::movie
              ? VideoCanvasExport::render(track, canvas, std::move(request), done, progress)
              : VideoCanvasExport::renderGIF(track, canvas, std::move(request), done, progress);
    loop.exec();
    return run;
}

QString probe(const fs::path &file, const QStringList &args) {
    QStringList all{"-v", "error"};
    all << args << QString::fromStdString(file.string());
    return runTool("ffprobe", all).trimmed();
}

// Frame n of a movie, decoded by ffmpeg.
QImage movieFrame(const fs::path &movie, int n) {
    // In the test home, not the temporary folder: each test points that at a folder of its own,
    // gone when the test ends.
    static QTemporaryDir dir(
        QString::fromStdString((pictavo::test::tempHome() / "frames-XXXXXX").string()));
    const QString out = dir.filePath("frame.png");
    const QString r =
        runTool("ffmpeg",
                {"-v", "error", "-y", "-i", QString::fromStdString(movie.string()), "-vf",
                 QStringLiteral("select=eq(n\\,%1)").arg(n), "-vsync", "0", "-frames:v", "1", out});
    return r.startsWith("FAILED") ? QImage() : QImage(out);
}

class VideoBake : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path saveFolder;
    std::vector<fs::path> workingBefore;
    // The working movies go into a temporary folder of this test's own: the bakes of other test
    // processes running beside it make and remove theirs elsewhere, not among the files counted.
    QTemporaryDir workDir;
    QByteArray keptTmp;

    void SetUp() override {
        ASSERT_TRUE(media().made.isEmpty()) << media().made.toStdString();
        keptTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", workDir.path().toUtf8());
        saveFolder = fs::path(dir.path().toStdString()) / "Shots";
        fs::create_directories(saveFolder);
        Settings::shared().setString(SettingsKeys::exportDirectory, saveFolder.string());
        workingBefore = working();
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
    static std::vector<fs::path> working() {
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().rfind("pv_vid_", 0) == 0)
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }
};

} // namespace

// Odd sides lose their last pixel, a 1 x 1 base grows to 2 x 2, and frame n is shown at n/30.
TEST_F(VideoBake, MovieSizesAndFrameTimes) {
    auto odd = readyTrack(media().file("odd.mov"));
    ASSERT_TRUE(odd->isReady());
    auto canvas = canvasFor(*odd);
    const BakeRun run = bake(VideoCanvasBake::Kind::movie, *odd, *canvas, {});
    ASSERT_FALSE(run.outcome.fail) << run.outcome.fail->what();
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(run.outcome.url->parent_path(), saveFolder);
    EXPECT_EQ(probe(*run.outcome.url,
                    {"-select_streams", "v:0", "-count_frames", "-show_entries",
                     "stream=codec_name,width,height,pix_fmt,nb_read_frames", "-of", "csv=p=0"}),
              "h264,1920,1080,yuv420p,6");
    EXPECT_EQ(probe(*run.outcome.url, {"-select_streams", "a", "-show_entries", "stream=codec_type",
                                       "-of", "csv=p=0"}),
              "");
    const QStringList pts = probe(*run.outcome.url, {"-select_streams", "v:0", "-show_entries",
                                                     "packet=pts_time", "-of", "csv=p=0"})
                                .split('\n');
    QList<double> times;
    for (const QString &p : pts)
        times << p.toDouble();
    std::sort(times.begin(), times.end());
    ASSERT_EQ(times.size(), 6);
    for (int i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 1.0 / 30, 1e-6);

    auto dot = readyTrack(media().file("dot.mov"));
    ASSERT_TRUE(dot->isReady());
    auto dotCanvas = canvasFor(*dot);
    const BakeRun small = bake(VideoCanvasBake::Kind::movie, *dot, *dotCanvas, {});
    ASSERT_TRUE(small.outcome.url);
    EXPECT_EQ(probe(*small.outcome.url, {"-select_streams", "v:0", "-show_entries",
                                         "stream=width,height", "-of", "csv=p=0"}),
              "2,2");
}

// A 1.05 s clip writes 32 frames; a hidden base with no clips writes only its tail; a still of
// 0.01 s writes one frame.
TEST_F(VideoBake, FrameCountsOfClipsStillsAndTheTail) {
    auto track = readyTrack(media().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    auto canvas = canvasFor(*track);
    const auto frames = [](const fs::path &movie) {
        return probe(movie, {"-select_streams", "v:0", "-count_frames", "-show_entries",
                             "stream=nb_read_frames", "-of", "csv=p=0"})
            .toInt();
    };
    VideoClip c;
    c.trimIn = 1;
    c.trimOut = 2.05;
    BakeRun run = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {.clips = {c}});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(frames(*run.outcome.url), 32);

    VideoClip still = c;
    still.freeze = 3.5;
    still.freezeDuration = 0.01;
    run = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {.clips = {still, c}});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(frames(*run.outcome.url), 33);
    EXPECT_EQ(colourIndex(movieFrame(*run.outcome.url, 0)), 3);
    EXPECT_EQ(colourIndex(movieFrame(*run.outcome.url, 1)), 1);

    track->timeline.baseHidden = true;
    track->timeline.tailExtension = 0.5;
    run = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(frames(*run.outcome.url), 15);
    EXPECT_FALSE(canvas->viewState().videoBaseGap);
}

// Second 2 … 3 removed with a 1 s dissolve at the cut: each output second shows its source
// colour, the window's frames are the blend of their two source frames, and a reversed base
// runs the colours backwards.
TEST_F(VideoBake, CutsDissolveAndReverse) {
    auto track = readyTrack(media().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    auto canvas = canvasFor(*track);
    track->timeline.removeRange(2, 3);
    VideoTransition dissolve;
    dissolve.boundary = 0;
    dissolve.type = VideoTransitionType::dissolve;
    dissolve.duration = 1;
    const BakeRun run =
        bake(VideoCanvasBake::Kind::movie, *track, *canvas, {.transitions = {dissolve}});
    ASSERT_TRUE(run.outcome.url) << run.outcome.fail->what();
    // Output frame n shows source n/30 below 2 s, n/30 + 1 after.
    const std::pair<int, int> seconds[] = {{15, 0}, {40, 1}, {85, 3}, {100, 4}, {140, 5}};
    for (const auto &[n, colour] : seconds)
        EXPECT_EQ(colourIndex(movieFrame(*run.outcome.url, n)), colour) << n;
    for (const int n : {50, 57, 65}) {
        const double t = n < 60 ? n / 30.0 : n / 30.0 + 1;
        const auto blend = VideoTransitionCompositor::frameForSourceTime(
            track->timeline, [&](double s) { return track->frameAccurate(s); }, {dissolve}, t);
        ASSERT_TRUE(blend) << n;
        const QImage want = blend->convertToFormat(QImage::Format_RGB32);
        EXPECT_GE(psnr(movieFrame(*run.outcome.url, n), want), 40) << n;
    }

    track->timeline.removedRanges.clear();
    track->reversed = true;
    const BakeRun back = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {});
    ASSERT_TRUE(back.outcome.url);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(colourIndex(movieFrame(*back.outcome.url, s * 30 + 15)), 5 - s) << s;
    EXPECT_EQ(probe(*back.outcome.url, {"-select_streams", "a", "-show_entries",
                                        "stream=codec_type", "-of", "csv=p=0"}),
              "");
}

// The grade applies to every frame; an arrow and a text over the video come out as the canvas
// draws them at that time.
TEST_F(VideoBake, GradeAndAnnotationsMatchTheCanvas) {
    auto track = readyTrack(media().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    auto canvas = canvasFor(*track);
    track->color.saturation = 0;
    VideoClip c;
    c.trimIn = 0;
    c.trimOut = 1;
    BakeRun run = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {.clips = {c, c}});
    ASSERT_TRUE(run.outcome.url);
    const QImage grey = movieFrame(*run.outcome.url, 10);
    const QColor px = grey.pixelColor(80, 45);
    EXPECT_LE(std::abs(px.red() - px.green()), 4);
    EXPECT_LE(std::abs(px.green() - px.blue()), 4);
    track->color.saturation = 1;

    Annotation arrow(Tool::arrow, QPointF(10, 10), QPointF(150, 80), Color::rgba(1, 1, 1, 1));
    arrow.lineWidth = 6;
    Annotation text(Tool::text, QPointF(20, 50), QPointF(140, 80), Color::rgba(0, 0, 0, 1));
    text.text = "Hello";
    canvas = canvasFor(*track, {arrow, text});
    run = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {.clips = {c, c}});
    ASSERT_TRUE(run.outcome.url);
    const auto source = track->frameAccurate(20 / 30.0);
    ASSERT_TRUE(source);
    const auto want = canvas->renderVideoFrame(20 / 30.0, *source);
    ASSERT_TRUE(want);
    const QImage got = movieFrame(*run.outcome.url, 20);
    // 4:2:0 at 160 x 90 blurs the red and white edges to about 28 dB whoever draws them; the
    // bare video frame stays far below that.
    const double drawn = psnr(got, want->scaled(got.size()).convertToFormat(QImage::Format_RGB32));
    const double bare = psnr(got, source->convertToFormat(QImage::Format_RGB32));
    EXPECT_GE(drawn, 26);
    EXPECT_GE(drawn, bare + 8) << bare;
}

// A movie object plays on the base's clock: with tIn 1 it shows the colour a second behind the
// base, in the compositor's frames and in the written movie, and its frames are gone from the
// canvas afterwards.
TEST_F(VideoBake, ObjectsFollowTheBasesSourceTime) {
    auto track = readyTrack(media().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    Annotation object(Tool::object, QPointF(0, 0), QPointF(40, 90), Color::rgba(0, 0, 0, 1));
    object.videoObjectPath = media().path("colours.mp4");
    auto canvas = canvasFor(*track, {object});
    VideoObjectInfo info;
    info.index = 0;
    info.path = media().file("colours.mp4").string();
    info.srcIn = 0;
    info.srcOut = 6;
    info.tIn = 1;
    VideoClip c;
    c.trimIn = 2;
    c.trimOut = 4;
    // What the compositor placed for each written frame, read as the frame is reported.
    std::vector<int> shown;
    BakeRun run;
    QEventLoop loop;
    VideoCanvasExport::render(
        *track, *canvas, {.clips = {c}, .objects = {info}},
        [&](const VideoCanvasBake::Outcome &o) {
            run.outcome = o;
            loop.quit();
        },
        [&](double) {
            const auto &frames = canvas->viewState().videoObjectFrames;
            shown.push_back(frames.count(0) ? colourIndex(frames.at(0)) : -1);
        });
    loop.exec();
    ASSERT_TRUE(run.outcome.url);
    ASSERT_EQ(shown.size(), 60u);
    for (const int n : {5, 25, 35, 55})
        EXPECT_EQ(shown[std::size_t(n)], 1 + n / 30) << n; // a second behind the base
    for (const int n : {15, 45}) {
        const QImage frame = movieFrame(*run.outcome.url, n);
        EXPECT_EQ(colourIndex(frame.copy(120, 0, 40, 90)), 2 + n / 30) << n; // the base
        EXPECT_EQ(colourIndex(frame.copy(0, 0, 30, 90)), 1 + n / 30) << n;   // the object
    }
    EXPECT_TRUE(canvas->viewState().videoObjectFrames.empty());
}

// The sound goes with the picture: a GIF base alone has no sound, with an audio clip it has
// AAC; two clips have none; one reversed clip of a base with sound mixes no base sound.
TEST_F(VideoBake, TheAudioStep) {
    const auto audio = [](const fs::path &movie) {
        return probe(movie, {"-select_streams", "a", "-show_entries", "stream=codec_name", "-of",
                             "csv=p=0"});
    };
    auto gif = readyTrack(media().file("clock.gif"));
    ASSERT_TRUE(gif->isReady());
    auto gifCanvas = canvasFor(*gif);
    BakeRun run = bake(VideoCanvasBake::Kind::movie, *gif, *gifCanvas, {});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(audio(*run.outcome.url), "");
    AudioClip tone;
    tone.path = media().path("tone.m4a");
    tone.duration = 1;
    run = bake(VideoCanvasBake::Kind::movie, *gif, *gifCanvas, {.audioClips = {tone}});
    ASSERT_TRUE(run.outcome.url) << run.outcome.fail->what();
    EXPECT_EQ(audio(*run.outcome.url), "aac");

    auto track = readyTrack(media().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    auto canvas = canvasFor(*track);
    VideoClip c;
    c.trimIn = 1;
    c.trimOut = 2;
    run = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {.clips = {c}});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(audio(*run.outcome.url), "aac");
    run = bake(VideoCanvasBake::Kind::movie, *track, *canvas,
               {.clips = {c, c}, .audioClips = {tone}});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(audio(*run.outcome.url), "");
    c.reversed = true;
    run = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {.clips = {c}});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(audio(*run.outcome.url), "");
    EXPECT_EQ(working(), workingBefore);
}

// The GIF: scaled to the widest asked, looping forever, 24 frames of 2 s lasting 200 cs, a
// range in either order, a range with no frames, and a tail frame.
TEST_F(VideoBake, GifSizeLoopDelaysAndRange) {
    auto track = readyTrack(media().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    auto canvas = canvasFor(*track);
    track->timeline.trimIn = 1;
    track->timeline.trimOut = 3;
    BakeRun run = bake(VideoCanvasBake::Kind::gif, *track, *canvas, {.fps = 12, .maxWidth = 80});
    ASSERT_FALSE(run.outcome.fail) << run.outcome.fail->what();
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(run.outcome.url->extension(), ".gif");
    const QString info =
        runTool("gifsicle", {"--info", QString::fromStdString(run.outcome.url->string())});
    EXPECT_TRUE(info.contains("loop forever")) << info.toStdString();
    EXPECT_TRUE(info.contains("24 images")) << info.toStdString();
    EXPECT_TRUE(info.contains("logical screen 80x45")) << info.toStdString();
    int centiseconds = 0;
    for (const QString &line : info.split('\n'))
        if (const int at = line.indexOf("delay "); at >= 0)
            centiseconds += int(std::round(line.mid(at + 6).section('s', 0, 0).toDouble() * 100));
    EXPECT_EQ(centiseconds, 200);

    const auto images = [](const fs::path &gif) {
        const QString i = runTool("gifsicle", {"--info", QString::fromStdString(gif.string())});
        const int at = i.indexOf(" images");
        return at < 0 ? -1 : i.left(at).section(' ', -1).toInt();
    };
    track->timeline.trimIn = 0;
    track->timeline.trimOut = 6;
    run = bake(VideoCanvasBake::Kind::gif, *track, *canvas,
               {.fps = 12, .range = std::pair{6.0, 5.0}});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(images(*run.outcome.url), 12);
    const auto range = bake(VideoCanvasBake::Kind::gif, *track, *canvas,
                            {.fps = 12, .range = std::pair{8.0, 7.0}});
    ASSERT_TRUE(range.outcome.fail);
    EXPECT_STREQ(range.outcome.fail->what(),
                 "range 7.0..8.0 contains no frames (output length 6.0s)");

    track->timeline.trimOut = 1;
    track->timeline.tailExtension = 0.02;
    run = bake(VideoCanvasBake::Kind::gif, *track, *canvas, {.fps = 12});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_EQ(images(*run.outcome.url), 13);
    EXPECT_FALSE(canvas->viewState().videoBaseGap);

    // A base of 320 x 240 is never enlarged.
    auto clock = readyTrack(media().file("clock.gif"));
    ASSERT_TRUE(clock->isReady());
    auto clockCanvas = canvasFor(*clock);
    run = bake(VideoCanvasBake::Kind::gif, *clock, *clockCanvas, {.fps = 12, .maxWidth = 480});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_TRUE(runTool("gifsicle", {"--info", QString::fromStdString(run.outcome.url->string())})
                    .contains("logical screen 320x240"));
    EXPECT_EQ(working(), workingBefore);
}

// Cancelled at frame 10, in the tail, of either kind: Cancelled, no file anywhere, and the
// canvas draws its base again with no object frames.
TEST_F(VideoBake, CancelLeavesNoFileAndTheCanvasAsBefore) {
    auto track = readyTrack(media().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    auto canvas = canvasFor(*track);
    track->timeline.trimOut = 0.2;
    track->timeline.tailExtension = 1;
    for (const auto kind : {VideoCanvasBake::Kind::movie, VideoCanvasBake::Kind::gif}) {
        bool gapAtCancel = false;
        const BakeRun run = bake(kind, *track, *canvas, {.fps = 30}, 10,
                                 [&] { gapAtCancel = canvas->viewState().videoBaseGap; });
        EXPECT_TRUE(run.outcome.cancelled);
        EXPECT_FALSE(run.outcome.url);
        EXPECT_FALSE(run.outcome.fail);
        EXPECT_TRUE(gapAtCancel); // frame 10 lies in the tail
        EXPECT_FALSE(canvas->viewState().videoBaseGap);
        EXPECT_TRUE(canvas->viewState().videoObjectFrames.empty());
        EXPECT_TRUE(saved().empty());
        EXPECT_EQ(working(), workingBefore);
    }
}

// A save folder that cannot be written: the failure is reported and no file is left; a file
// already holding the next name is never touched.
TEST_F(VideoBake, FailuresLeaveNoFileAndKeepExistingOnes) {
    auto track = readyTrack(media().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    auto canvas = canvasFor(*track);
    track->timeline.trimOut = 0.5;
    {
        test::ReadOnlyFolder readOnly(saveFolder);
        ASSERT_TRUE(readOnly.holds());
        for (const auto kind : {VideoCanvasBake::Kind::movie, VideoCanvasBake::Kind::gif}) {
            const BakeRun run = bake(kind, *track, *canvas, {});
            ASSERT_TRUE(run.outcome.fail);
            EXPECT_FALSE(run.outcome.cancelled);
            EXPECT_FALSE(run.outcome.url);
            EXPECT_FALSE(run.outcome.fail->localizedDescription().isEmpty());
            EXPECT_EQ(working(), workingBefore);
        }
    }
    EXPECT_TRUE(saved().empty());

    const fs::path taken = ImageSaver::uniqueURL("mov");
    {
        QFile f(QString::fromStdString(taken.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older capture");
    }
    const QByteArray before =
        runTool("sha256sum", {QString::fromStdString(taken.string())}).toUtf8();
    const BakeRun run = bake(VideoCanvasBake::Kind::movie, *track, *canvas, {});
    ASSERT_TRUE(run.outcome.url);
    EXPECT_NE(*run.outcome.url, taken);
    EXPECT_EQ(runTool("sha256sum", {QString::fromStdString(taken.string())}).toUtf8(), before);
}
