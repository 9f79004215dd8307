/*
 * Checks VideoAnalysis on short movies whose cuts, fades and colours are known because FFmpeg's
 * test sources made them. The suite builds most of them once in a shared folder, and the tests
 * then look at scene cuts, motion in a region and colour samples. Where an outside tool can
 * measure the same thing, FFmpeg's scdet or ImageMagick gives a second opinion. Two tests need no
 * movie: they feed cutTimes a made-up series of differences and ask luminanceGridRows for its row
 * numbers.
 */
#include "media/VideoAnalysis.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace pictavo {
namespace {

// Gives a Fail's bare text, marks another standard exception with "other: ", and returns "no
// failure" when nothing is thrown, so that an exception of the wrong kind cannot pass for the
// expected message.
std::string analysisFailure(const std::function<void()> &f) {
    try {
        f();
    } catch (const VideoAnalysis::Fail &e) {
        return e.m;
    } catch (const std::exception &e) {
        return std::string("other: ") + e.what();
    }
    return "no failure";
}

// Movies made by FFmpeg's test sources, once for the suite.
class VideoAnalysisTest : public ::testing::Test {
protected:
    // Shared by the whole suite. It stays null when ffmpeg is missing, and SetUp reads that as the
    // sign to skip; movie() and the tests may use it only after that check.
    static inline std::unique_ptr<QTemporaryDir> dir;

    // The -y lets FFmpeg overwrite a file instead of asking, as there is nobody to answer.
    static bool ffmpeg(const QStringList &args) {
        return QProcess::execute("ffmpeg", QStringList{"-v", "error", "-y"} + args) == 0;
    }
    static std::string movie(const char *name) { return dir->filePath(name).toStdString(); }

    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
            return;
        dir = std::make_unique<QTemporaryDir>();
        const QString s = "s=320x180:r=30";
        // Cuts at 2.0, 3.5 and 6.0 s; 8 s in all.
        ffmpeg({"-f",
                "lavfi",
                "-i",
                "color=c=red:" + s + ":d=2",
                "-f",
                "lavfi",
                "-i",
                "testsrc2=" + s + ":d=1.5",
                "-f",
                "lavfi",
                "-i",
                "color=c=blue:" + s + ":d=2.5",
                "-f",
                "lavfi",
                "-i",
                "testsrc2=" + s + ":d=2",
                "-filter_complex",
                "[0][1][2][3]concat=n=4:v=1:a=0",
                "-pix_fmt",
                "yuv420p",
                "-c:v",
                "libx264",
                dir->filePath("cuts.mp4")});
        // Mid grey throughout. It serves as the movie without change and also as a known colour,
        // #808080, for the sample tests.
        ffmpeg({"-f", "lavfi", "-i", "color=c=gray:" + s + ":d=3", "-pix_fmt", "yuv420p",
                dir->filePath("static.mp4")});
        // A single frame leaves nothing to compare it with, and sceneCuts reports "no frames
        // decoded" for it.
        ffmpeg({"-f", "lavfi", "-i", "testsrc2=" + s + ":d=1", "-frames:v", "1", "-pix_fmt",
                "yuv420p", dir->filePath("one.mp4")});
        // White until 0.75 s, then down to black by 1.25 s.
        ffmpeg({"-f", "lavfi", "-i", "color=c=white:" + s + ":d=2", "-vf",
                "fade=t=out:st=0.75:d=0.5", "-pix_fmt", "yuv420p", dir->filePath("fade.mp4")});
        // Must come before the next call, which copies this movie.
        ffmpeg({"-f", "lavfi", "-i", "testsrc2=" + s + ":d=3", "-pix_fmt", "yuv420p", "-c:v",
                "libx264", dir->filePath("src.mp4")});
        // The stream is copied, so the stored frames stay 320 by 180 and only the rotation tag is
        // new. A reader has to apply the tag to get the upright picture of 180 by 320.
        ffmpeg({"-i", dir->filePath("src.mp4"), "-c", "copy", "-metadata:s:v", "rotate=90",
                dir->filePath("rotated.mp4")});
    }
    // Deletes the folder and its movies when the suite ends, instead of leaving it to the
    // destruction of static objects.
    static void TearDownTestSuite() { dir.reset(); }
    void SetUp() override {
        if (!dir)
            GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps --test)";
    }
};

TEST_F(VideoAnalysisTest, SceneCutsMatchTheConcatPointsAndFfmpegScdet) {
    // An end of 0 means the end of the movie, and so does the -1 used in StaticShotAndFailures.
    const auto r = VideoAnalysis::sceneCuts(movie("cuts.mp4"), 0, 0);
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["fps"], 30.0);
    EXPECT_NEAR(r["duration"].get<double>(), 8.0, 0.05);
    ASSERT_EQ(r["count"], 3) << r.dump();
    const double expected[] = {2.0, 3.5, 6.0};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(r["cuts"][i].get<double>(), expected[i], 1.0 / 30 + 1e-3) << r.dump();
    // Three cuts part the movie into four shots of 2.0, 1.5, 2.5 and 2.0 s, from which the figures
    // below follow.
    EXPECT_EQ(r["shot"]["count"], 4);
    EXPECT_NEAR(r["shot"]["min"].get<double>(), 1.5, 0.04);
    EXPECT_NEAR(r["shot"]["max"].get<double>(), 2.5, 0.04);
    EXPECT_NEAR(r["shot"]["median"].get<double>(), 2.0, 0.04); // upper middle of 1.5 2 2 2.5

    // FFmpeg's own scene detector marks the same frames.
    QProcess scdet;
    // The times of the cuts appear in FFmpeg's log on standard error, so the log level is left as
    // it is.
    scdet.start("ffmpeg",
                {"-hide_banner", "-nostats", "-i", QString::fromStdString(movie("cuts.mp4")), "-vf",
                 "scdet=threshold=20", "-f", "null", "-"});
    ASSERT_TRUE(scdet.waitForFinished(60000));
    std::vector<double> theirs;
    for (const auto &m : QRegularExpression("lavfi\\.scd\\.time: ([0-9.]+)")
                             .globalMatch(QString::fromUtf8(scdet.readAllStandardError())))
        theirs.push_back(m.captured(1).toDouble());
    ASSERT_EQ(theirs.size(), 3u);
    // Half a frame of tolerance: both detectors have to name the same frame, not merely a
    // neighbouring one.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(r["cuts"][i].get<double>(), theirs[i], 1.0 / 30 / 2) << i;

    // A range sees only its own cut, and its shots run from its start to its end.
    const auto part = VideoAnalysis::sceneCuts(movie("cuts.mp4"), 3, 5);
    // Of the cuts only 3.5 s lies between 3 and 5 s. It leaves shots of 0.5 and 1.5 s, so the
    // range's own limits act as the outer edges.
    ASSERT_EQ(part["count"], 1);
    EXPECT_NEAR(part["shot"]["min"].get<double>(), 0.5, 0.04);
    EXPECT_NEAR(part["shot"]["max"].get<double>(), 1.5, 0.04);
}

TEST_F(VideoAnalysisTest, StaticShotAndFailures) {
    const auto r = VideoAnalysis::sceneCuts(movie("static.mp4"), 0, -1);
    EXPECT_EQ(r["count"], 0);
    EXPECT_EQ(r["cuts"], nlohmann::json::array());
    // Without a cut the movie is one shot, and its median, shortest and longest lengths are all
    // the full duration.
    EXPECT_EQ(r["shot"]["count"], 1);
    EXPECT_EQ(r["shot"]["median"], r["duration"]);
    EXPECT_EQ(r["shot"]["min"], r["duration"]);
    EXPECT_EQ(r["shot"]["max"], r["duration"]);

    EXPECT_EQ(analysisFailure([&] { VideoAnalysis::sceneCuts(movie("one.mp4"), 0, 0); }),
              "no frames decoded");
    // A start equal to the end is refused when the end is above zero; 0 to 0 is the whole movie,
    // as the line above uses it.
    EXPECT_EQ(analysisFailure([&] { VideoAnalysis::sceneCuts(movie("static.mp4"), 1, 1); }),
              "empty time range");
    EXPECT_EQ(analysisFailure([&] { VideoAnalysis::sceneCuts(movie("none.mp4"), 0, 0); }),
              "no such file: " + movie("none.mp4"));
}

TEST(VideoAnalysisCutsTest, CandidatesCloserThanAQuarterSecondCountOnce) {
    // Builds 100 pairs of time and difference at 30 frames a second, with a steady 1.0 as
    // background. A spike at index 30 therefore lies at 1.0 s.
    const auto series = [](std::vector<int> spikes, double height) {
        std::vector<std::pair<double, double>> diffs;
        for (int i = 0; i < 100; ++i)
            diffs.emplace_back(i / 30.0, 1.0);
        for (int s : spikes)
            diffs[s].second = height;
        return diffs;
    };
    // Indexes 30 and 36 are 1.0 and 1.2 s. The two merge into one cut, and the earlier time is
    // kept.
    const auto close = VideoAnalysis::cutTimes(series({30, 36}, 100)); // 0.2 s apart
    ASSERT_EQ(close.size(), 1u);
    EXPECT_DOUBLE_EQ(close[0], 1.0);
    // Index 39 is 1.3 s, 0.3 s after the first and so far enough to count as a cut of its own.
    const auto apart = VideoAnalysis::cutTimes(series({30, 39}, 100)); // 0.3 s apart
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_DOUBLE_EQ(apart[1], 1.3);
    // Differences all below 10 are never cuts, however they stand out.
    EXPECT_TRUE(VideoAnalysis::cutTimes(series({50}, 9.5)).empty());
}

// The scene grid reads a few rows of each frame and converts only those: its cells must come out
// as they do from the whole converted picture, also where the rows are odd (190 high: cells of
// 21 rows) and where the picture is not 4:2:0 and is converted whole.
TEST_F(VideoAnalysisTest, GridFromItsRowsEqualsGridFromTheWholePicture) {
    struct Case {
        const char *name, *size, *pixels;
    } cases[] = {{"even.mp4", "320x180", "yuv420p"},
                 {"odd-rows.mp4", "320x190", "yuv420p"},
                 {"full-range.mp4", "318x190", "yuvj420p"},
                 {"no-subsampling.mp4", "320x190", "yuv444p"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=s=%1:r=30:d=1").arg(c.size),
                            "-pix_fmt", c.pixels, "-c:v", "libx264", dir->filePath(c.name)}));
        // Reads one movie and returns the grid of each frame, with either the wanted rows
        // converted or the whole picture.
        const auto grids = [&](bool rowsOnly) {
            bool noVideo = false;
            std::string error;
            const auto frames = MovieFrames::open(movie(c.name), &noVideo, &error);
            EXPECT_TRUE(frames) << error;
            std::vector<std::vector<float>> all;
            if (!frames)
                return all;
            // Left empty, this asks for whole pictures; filled, it names the rows to convert for a
            // given height.
            MovieFrames::RowsWanted rows;
            // The 9 must match the number of grid rows passed to luminanceGrid below, or the grid
            // would read rows that were not asked for.
            if (rowsOnly)
                rows = [](int, int height) { return VideoAnalysis::luminanceGridRows(height, 9); };
            frames->read(
                0, 1,
                [&](double, const BgraFrame &f) {
                    all.push_back(VideoAnalysis::luminanceGrid(f, 16, 9));
                },
                rows);
            return all;
        };
        const auto whole = grids(false);
        // One second at 30 frames a second. Without this check two empty lists would compare equal
        // and the test would pass with nothing read.
        EXPECT_EQ(whole.size(), 30u);
        // An exact comparison of floats, with no tolerance: leaving rows out must not change a
        // single cell.
        EXPECT_EQ(grids(true), whole);
    }
}

// Height 23 in 2 cells gives 11 rows each: the first cell starts at row 0 and reads 0 and 8, the
// second starts at 11 and reads 11 and 19, and row 22 belongs to neither.
TEST(VideoAnalysisGridTest, RowsAreThoseTheGridReads) {
    // Cells of 20 rows: every 8th row of each from its first.
    EXPECT_EQ(VideoAnalysis::luminanceGridRows(60, 3),
              (std::vector<int>{0, 8, 16, 20, 28, 36, 40, 48, 56}));
    // The rows past the last whole cell are never read.
    EXPECT_EQ(VideoAnalysis::luminanceGridRows(23, 2), (std::vector<int>{0, 8, 11, 19}));
    // Zero cells must give an empty list, without a division by the number of cells.
    EXPECT_TRUE(VideoAnalysis::luminanceGridRows(100, 0).empty());
}

TEST_F(VideoAnalysisTest, MotionTraceTellsStillCutAndFade) {
    const auto still = VideoAnalysis::motionTrace(movie("static.mp4"), 0, 2, 10, 10, 50, 50);
    EXPECT_EQ(still["analysis"]["kind"], "static");
    EXPECT_EQ(still["analysis"]["note"],
              "no change above noise floor in the window (threshold 6.0)");
    EXPECT_EQ(still["region"], nlohmann::json({10, 10, 50, 50}));

    // The window of 5.5 to 6.5 s has the last cut in its middle. The first change is given in
    // movie time, so 6.0 and not 0.5.
    const auto cut = VideoAnalysis::motionTrace(movie("cuts.mp4"), 5.5, 6.5, 0, 0, 320, 180);
    EXPECT_EQ(cut["analysis"]["kind"], "cut") << cut["analysis"].dump();
    EXPECT_NEAR(cut["analysis"]["firstChange"].get<double>(), 6.0, 1.0 / 30 + 1e-3);

    // The fade fills 0.75 to 1.25 s, with half a second of stillness on either side. The measured
    // length may come out a little under the nominal 0.5 s, which is why 0.45 is expected.
    const auto fade = VideoAnalysis::motionTrace(movie("fade.mp4"), 0.25, 1.75, 0, 0, 320, 180);
    EXPECT_EQ(fade["analysis"]["kind"], "fade_or_motion") << fade["analysis"].dump();
    EXPECT_NEAR(fade["analysis"]["durationSec"].get<double>(), 0.45, 0.06);
    // 1.5 s at 30 frames a second makes 45 entries.
    EXPECT_EQ(fade["series"].size(), 45u);

    // The asked length alone decides: the movie lasts only 3 s, yet a window of 31 s is refused
    // and not cut back.
    EXPECT_EQ(analysisFailure(
                  [&] { VideoAnalysis::motionTrace(movie("static.mp4"), 0, 31, 0, 0, 1, 1); }),
              "window too long (max 30s) — narrow [from,to] around the transition");
    // The movie does not exist, but the message is about the window, so the window is checked
    // before the file.
    EXPECT_EQ(
        analysisFailure([&] { VideoAnalysis::motionTrace(movie("none.mp4"), 2, 2, 0, 0, 1, 1); }),
        "need from < to");
}

TEST_F(VideoAnalysisTest, ColourSampleAgreesWithImageMagick) {
    if (QStandardPaths::findExecutable("convert").isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps --test)";
    // The region in upright pixels; the rotated copy shows the picture 180 wide and 320 tall.
    struct Case {
        const char *file;
        double t;
        int x, y, w, h;
    } const cases[] = {{"src.mp4", 1.0, 100, 50, 40, 30}, {"rotated.mp4", 1.5, 20, 200, 60, 50}};
    for (const Case &c : cases) {
        const QString png = dir->filePath(QString(c.file) + ".png");
        // FFmpeg applies the rotation tag when it decodes, so the PNG is upright and the same
        // region can be used for both tools.
        ASSERT_TRUE(ffmpeg({"-ss", QString::number(c.t), "-i",
                            QString::fromStdString(movie(c.file)), "-frames:v", "1", png}));
        // The rectangle has to come back unchanged, since both regions lie fully inside their
        // upright pictures. In the stored 320 by 180 frame, rows 200 to 250 of the rotated case
        // would not exist.
        const auto r = VideoAnalysis::colorSample(movie(c.file), c.t, c.x, c.y, c.w, c.h);
        EXPECT_EQ(r["rect"], nlohmann::json({c.x, c.y, c.w, c.h}));
        EXPECT_EQ(r["pixels"], c.w * c.h);
        const char *channels[] = {"r", "g", "b"};
        for (int k = 0; k < 3; ++k) {
            QProcess magick;
            // ImageMagick gives a channel's mean on a scale from 0 to 1; times 255 it is
            // comparable with our rgb values.
            magick.start("convert",
                         {png, "-crop", QString("%1x%2+%3+%4").arg(c.w).arg(c.h).arg(c.x).arg(c.y),
                          "-format", QString("%[fx:mean.%1*255]").arg(channels[k]), "info:"});
            ASSERT_TRUE(magick.waitForFinished(30000));
            const double theirs = magick.readAllStandardOutput().trimmed().toDouble();
            // Half a level of tolerance leaves room for rounding in the two conversions to RGB.
            EXPECT_NEAR(r["rgb"][k].get<double>(), theirs, 0.5) << c.file << " " << channels[k];
        }
    }
}

TEST_F(VideoAnalysisTest, ColourSampleClipsItsRegion) {
    // From 300 only 20 columns remain of 320, and from 170 only 10 rows of 180, so 100 by 100
    // shrinks to 20 by 10, or 200 pixels.
    const auto past = VideoAnalysis::colorSample(movie("static.mp4"), 1, 300, 170, 100, 100);
    EXPECT_EQ(past["rect"], nlohmann::json({300, 170, 20, 10}));
    EXPECT_EQ(past["pixels"], 200);
    // A region without size is widened to one pixel, and one pixel has no spread, hence the
    // deviations of exactly 0.
    const auto thin = VideoAnalysis::colorSample(movie("static.mp4"), 1, 5, 5, 0, 0);
    EXPECT_EQ(thin["rect"], nlohmann::json({5, 5, 1, 1}));
    EXPECT_EQ(thin["hex"], "#808080");
    EXPECT_EQ(thin["stddev"], nlohmann::json({0.0, 0.0, 0.0}));
    // A time before the start reads the same picture as time 0, but the result still reports the
    // time that was asked for.
    const auto early = VideoAnalysis::colorSample(movie("src.mp4"), -1, 0, 0, 320, 180);
    const auto first = VideoAnalysis::colorSample(movie("src.mp4"), 0, 0, 0, 320, 180);
    EXPECT_EQ(early["t"], -1.0);
    EXPECT_EQ(early["rgb"], first["rgb"]);
    EXPECT_EQ(
        analysisFailure([&] { VideoAnalysis::colorSample(movie("none.mp4"), 0, 0, 0, 1, 1); }),
        "no such file: " + movie("none.mp4"));
}

} // namespace
} // namespace pictavo
