// Video tracks over real files made by ffmpeg: playback under the event loop (removed ranges
// skipped, reverse play, order), exact frames against ffmpeg's own, rotation, audio-only files
// and GIF time, and the priority the decoding runs at.
#include "video/playback/ExactFrames.h"
#include "video/playback/HostClock.h"
#include "video/playback/MoviePlayer.h"
#include "video/playback/VideoTrack.h"
#include "video/sources/MovieDecoder.h"

#include "../../platform/EncodedImageReaders.h"
#include "../../support/EventuallyTrue.h"
#include "../../support/WatchedGate.h"
#include "../sources/MediaFixtures.h"
#include "TrackFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace pictavo;
using pictavo::test::colourIndex;
using pictavo::test::psnr;
using pictavo::test::readyTrack;
using pictavo::test::runTool;

namespace {

const QString ffmpeg = QStringLiteral("ffmpeg");

// The movies of these tests, made once per process.
struct Movies {
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::filesystem::path file(const char *name) const { return path(name).toStdString(); }
    QString made;

    Movies() {
        const QStringList colours{"red", "lime", "blue", "yellow", "cyan", "magenta"};
        QStringList args{"-v", "error", "-y"};
        for (const QString &c : colours)
            args << "-f"
                 << "lavfi"
                 << "-i" << QStringLiteral("color=c=%1:s=160x90:r=30:d=1").arg(c);
        args << "-filter_complex"
             << "concat=n=6:v=1:a=0"
             << "-c:v"
             << "libx264"
             << "-g"
             << "250"
             << "-pix_fmt"
             << "yuv420p" << path("colours.mp4");
        const QStringList jobs[] = {
            args,
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=10", "-c:v",
             "libx264", "-g", "250", "-pix_fmt", "yuv420p", path("long-gop.mp4")},
            {"-v", "error", "-y", "-i", path("long-gop.mp4"), "-c", "copy", "-metadata:s:v:0",
             "rotate=90", path("rotated.mp4")},
            {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=1000:d=3", "-c:a", "aac",
             path("tone.m4a")},
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=160x90:r=30:d=1", "-f",
             "lavfi", "-i", "sine=f=440:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
             "aac", "-shortest", path("with-sound.mp4")},
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=32x32:r=10:d=1.5",
             path("clock.gif")},
        };
        for (const QStringList &job : jobs) {
            const QString out = runTool(ffmpeg, job);
            if (out.startsWith("FAILED"))
                made += out;
        }
    }
};

const Movies &movies() {
    static Movies m;
    return m;
}

// ffmpeg's own frame at t (its accurate seek, rotation applied).
QImage ffmpegFrame(const QString &movie, double t) {
    const QString out = movies().path("probe.png");
    const QString r = runTool(ffmpeg, {"-v", "error", "-y", "-ss", QString::number(t, 'f', 6), "-i",
                                       movie, "-frames:v", "1", out});
    return r.startsWith("FAILED") ? QImage() : QImage(out);
}

} // namespace

class TrackMovie : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(movies().made.isEmpty()) << movies().made.toStdString(); }
};

TEST_F(TrackMovie, PlaybackSkipsARemovedRangeAndKeepsOrder) {
    auto track = readyTrack(movies().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    EXPECT_NEAR(track->timeline.duration, 6, 0.05);
    track->timeline.removeRange(2, 3);
    track->timeline.trimOut = 4.5;
    std::vector<std::pair<double, int>> seen;
    track->onFrame = [&](double, double source, std::optional<QImage> image) {
        if (image)
            seen.emplace_back(source, colourIndex(*image));
    };
    track->seek(1.5);
    track->play();
    ASSERT_EVENTUALLY(!track->isPlaying(), 10000);
    ASSERT_GT(seen.size(), 40u);
    bool sawFourth = false;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NE(seen[i].second, 2) << "a frame of the removed third second at " << seen[i].first;
        if (i > 0) {
            EXPECT_GE(seen[i].second, seen[i - 1].second) << "out of order at " << seen[i].first;
        }
        sawFourth = sawFourth || seen[i].second == 3;
    }
    EXPECT_TRUE(sawFourth);
    EXPECT_DOUBLE_EQ(track->currentTime, 0) << "a finished movie rests at its trim start";
}

TEST_F(TrackMovie, ReversePlayShowsTheSecondsDescending) {
    auto track = readyTrack(movies().file("colours.mp4"));
    ASSERT_TRUE(track->isReady());
    track->reversed = true;
    track->timeline.trimIn = 1.5;
    std::vector<int> seen;
    track->onFrame = [&](double, double, std::optional<QImage> image) {
        if (image)
            seen.push_back(colourIndex(*image));
    };
    track->seek(4.5);
    track->play();
    ASSERT_EVENTUALLY(!track->isPlaying(), 10000);
    ASSERT_GT(seen.size(), 60u);
    EXPECT_EQ(seen.front(), 4);
    EXPECT_EQ(seen.back(), 1);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i], seen[i - 1]) << "frame " << i;
}

// The first frame is decoded while the movie loads, beside the GUI thread: the track's first
// look at it once ready is answered from what the loading decoded, and it is ffmpeg's frame.
TEST_F(TrackMovie, TheFirstFrameIsDecodedWithTheLoading) {
    auto player = MoviePlayer::make(movies().file("long-gop.mp4"));
    auto *movie = dynamic_cast<MoviePlayer *>(player.get());
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(player->load().size);
    EXPECT_EQ(movie->exactSeeks(), 1) << "the loading decoded no first frame";
    const auto first = player->frameAccurate(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(movie->exactSeeks(), 1) << "the first frame was decoded again";
    const QImage theirs = ffmpegFrame(movies().path("long-gop.mp4"), 0);
    ASSERT_FALSE(theirs.isNull());
    EXPECT_GE(psnr(*first, theirs), 45);
}

TEST_F(TrackMovie, ExactFramesMatchFfmpegsAtRandomTimes) {
    auto track = readyTrack(movies().file("long-gop.mp4"));
    ASSERT_TRUE(track->isReady());
    std::mt19937 random(105);
    std::uniform_int_distribution<int> frameIndex(0, 299);
    for (int i = 0; i < 20; ++i) {
        // On a frame's time or a little after it, where "the frame showing" is the same for
        // both readings.
        const double t = frameIndex(random) / 30.0 + (i % 2 ? 0.0 : -0.0004);
        const auto ours = track->frameAccurate(t);
        ASSERT_TRUE(ours.has_value()) << t;
        const QImage theirs = ffmpegFrame(movies().path("long-gop.mp4"), std::max(t, 0.0));
        ASSERT_FALSE(theirs.isNull()) << t;
        EXPECT_GE(psnr(*ours, theirs), 45) << "at " << t;
    }
}

TEST_F(TrackMovie, APausedSeekShowsFFmpegsFrameAndABurstEndsOnTheLast) {
    auto track = readyTrack(movies().file("long-gop.mp4"));
    ASSERT_TRUE(track->isReady());
    std::vector<std::pair<double, QImage>> shown;
    track->onFrame = [&](double, double source, std::optional<QImage> image) {
        if (image)
            shown.emplace_back(source, *image);
    };
    // Each seek alone, in a jumping order, then a burst whose seeks overtake each other.
    for (const double t : {7.5, 1.0 / 3, 9.9, 4.0, 0.0}) {
        shown.clear();
        track->seek(t);
        ASSERT_EVENTUALLY(!shown.empty(), 5000);
        EXPECT_DOUBLE_EQ(shown.back().first, t);
        EXPECT_GE(psnr(shown.back().second, ffmpegFrame(movies().path("long-gop.mp4"), t)), 45)
            << "at " << t;
    }
    shown.clear();
    for (const double t : {8.0, 2.5, 6.2, 3.1})
        track->seek(t);
    ASSERT_EVENTUALLY(!shown.empty() && shown.back().first == 3.1, 5000);
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 200)
        QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(shown.back().first, 3.1) << "a burst ends on its last seek";
    EXPECT_GE(psnr(shown.back().second, ffmpegFrame(movies().path("long-gop.mp4"), 3.1)), 45);
}

TEST_F(TrackMovie, ExactFramesDecodeOnAndReuseTheRun) {
    auto decoder = MovieDecoder::open(movies().file("long-gop.mp4"));
    ASSERT_TRUE(decoder);
    ExactFrames exact(std::move(decoder));
    std::vector<QImage> forward;
    for (int k = 60; k <= 90; ++k)
        forward.push_back(*exact.frame(k / 30.0));
    EXPECT_EQ(exact.seeks(), 1) << "later times decode on without a seek";
    for (int k = 90; k >= 60; --k)
        EXPECT_EQ(exact.frame(k / 30.0)->cacheKey() != 0, true);
    EXPECT_EQ(exact.seeks(), 1) << "going back within the run decodes nothing again";
    for (int k = 90; k >= 60; --k)
        EXPECT_GE(psnr(*exact.frame(k / 30.0), forward[std::size_t(k - 60)]), 99) << k;
    EXPECT_EQ(*exact.frame(2.0), *exact.frame(2.0));
    EXPECT_EQ(exact.frame(2.0)->cacheKey(), exact.frame(2.0)->cacheKey());
    exact.frame(9.0);
    EXPECT_EQ(exact.seeks(), 2) << "far ahead seeks";
}

TEST_F(TrackMovie, ExactFramesKeepABoundedRun) {
    auto decoder = MovieDecoder::open(movies().file("long-gop.mp4"));
    ASSERT_TRUE(decoder);
    // 320 x 240 4:2:0 frames take about 115 kB each: room for about ten.
    ExactFrames exact(std::move(decoder), 1200000);
    const auto at3 = exact.frame(3.0);
    ASSERT_TRUE(at3);
    EXPECT_LE(exact.cachedFrames(), 12u) << "90 frames decoded from the keyframe, ten kept";
    EXPECT_GE(exact.cachedFrames(), 8u);
    exact.frame(3.0 - 5 / 30.0);
    EXPECT_EQ(exact.seeks(), 1) << "still within the kept frames";
    const auto again = exact.frame(1.0);
    EXPECT_EQ(exact.seeks(), 2) << "before the kept frames: decoded again";
    EXPECT_GE(psnr(*exact.frame(3.0), *at3), 99);
    (void)again;
}

TEST_F(TrackMovie, ARotatedMovieIsUpright) {
    auto track = readyTrack(movies().file("rotated.mp4"));
    ASSERT_TRUE(track->isReady());
    EXPECT_EQ(track->size, QSizeF(240, 320));
    EXPECT_FALSE(track->srcTransformIdentity);
    const auto ours = track->frameAccurate(2.0);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->size(), QSize(240, 320));
    const QImage theirs = ffmpegFrame(movies().path("rotated.mp4"), 2.0);
    ASSERT_EQ(theirs.size(), QSize(240, 320));
    EXPECT_GE(psnr(*ours, theirs), 45);
}

TEST_F(TrackMovie, AnAudioOnlyFileIsReadyWithItsLength) {
    auto track = readyTrack(movies().file("tone.m4a"));
    ASSERT_TRUE(track->isReady());
    EXPECT_EQ(track->size, QSizeF(16, 9));
    EXPECT_NEAR(track->timeline.duration, 3, 0.1);
    EXPECT_FALSE(track->frameAccurate(1).has_value());
}

// The clip a movie opens as takes the movie's sound from this: no second opening asks again.
TEST_F(TrackMovie, ALoadedTrackKnowsWhetherItsMovieHoldsSound) {
    const struct {
        const char *file;
        bool sound;
    } cases[] = {{"with-sound.mp4", true}, {"long-gop.mp4", false}, {"colours.mp4", false}};
    for (const auto &c : cases) {
        auto track = readyTrack(movies().file(c.file));
        ASSERT_TRUE(track->isReady()) << c.file;
        ASSERT_TRUE(track->movieHasAudio.has_value()) << c.file;
        EXPECT_EQ(*track->movieHasAudio, c.sound) << c.file;
    }
}

TEST_F(TrackMovie, GIFTimeWraps) {
    VideoTrack gif(movies().file("clock.gif"));
    ASSERT_TRUE(gif.isGIF);
    ASSERT_NEAR(gif.timeline.duration, 1.5, 0.01);
    const auto at4 = gif.frameAccurate(4.0), at1 = gif.frameAccurate(1.0),
               atHalf = gif.frameAccurate(0.5);
    ASSERT_TRUE(at4 && at1 && atHalf);
    EXPECT_EQ(*at4, *at1);
    EXPECT_NE(*at4, *atHalf);
}

TEST_F(TrackMovie, AMissingFileNeverPlays) {
    auto track = std::make_unique<VideoTrack>(movies().file("nothing-here.mp4"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(track->frameAccurate(1).has_value());
    track->play(); // no crash, no frame
    track->tick();
    track->teardown();
}

TEST_F(TrackMovie, TeardownDuringPlaybackAndSeeks) {
    for (int round = 0; round < 5; ++round) {
        auto track = readyTrack(movies().file("long-gop.mp4"));
        ASSERT_TRUE(track->isReady());
        track->play();
        for (int i = 0; i < 5; ++i) {
            track->seek(i * 1.7);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        track.reset(); // while frames and seek completions are still on their way
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

// The GUI thread held up for longer than the queue of decoded frames lasts: when it comes back,
// the frame due then is there, not the last one queued before the hold. While paused the clock
// stands, and nothing it has not passed is let go.
TEST_F(TrackMovie, AHeldUpGUIThreadGetsTheFrameDueWhenItComesBack) {
    struct Case {
        const char *what;
        double from;     // the seek
        bool pauseFirst; // paused for the hold, then played again
        int due;         // the colour shown after the hold
    };
    const Case cases[] = {
        {"playing through the hold", 0.3, false, 1},
        {"paused during the hold", 0.8, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto player = MoviePlayer::make(movies().file("colours.mp4"));
        ASSERT_TRUE(player->load().size);
        bool settled = false;
        player->seek(c.from, [&] { settled = true; });
        ASSERT_EVENTUALLY(settled, 5000);
        player->setRate(1);
        ASSERT_TRUE(player->playingFrame(player->currentTime()));
        if (c.pauseFirst)
            player->setRate(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        if (c.pauseFirst)
            player->setRate(1);
        const double t = player->currentTime();
        const std::optional<QImage> frame = player->playingFrame(t);
        ASSERT_TRUE(frame);
        EXPECT_EQ(colourIndex(*frame), c.due) << "at " << t;
    }
}

// A seek while the player plays: its time goes on from the target at once rather than waiting
// for the frame there, and the first frame it shows once the seek lands is the one due by then,
// not the target's. The GUI thread is held for a while after the seek, as a loaded machine
// holds it while the frame decodes.
TEST_F(TrackMovie, ASeekWhilePlayingRunsTheClockOnAndShowsTheFrameDueWhenItLands) {
    auto player = MoviePlayer::make(movies().file("colours.mp4"));
    ASSERT_TRUE(player->load().size);
    bool started = false;
    player->seek(0.5, [&] { started = true; });
    ASSERT_EVENTUALLY(started, 5000);
    player->setRate(1);
    ASSERT_TRUE(player->playingFrame(player->currentTime()));

    bool landed = false;
    player->seek(2.8, [&] { landed = true; }); // the third second: blue
    EXPECT_GE(player->currentTime(), 2.8);
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    EXPECT_FALSE(landed); // its completion waits for the GUI thread
    const double held = player->currentTime();
    EXPECT_GT(held, 3.2) << "the clock waited for the seek's frame";
    ASSERT_EVENTUALLY(landed, 5000);
    const double t = player->currentTime();
    EXPECT_GE(t, held);
    const std::optional<QImage> frame = player->playingFrame(t);
    ASSERT_TRUE(frame);
    EXPECT_EQ(colourIndex(*frame), int(std::floor(t))) << "at " << t;
}

namespace {

// The nice value of every thread of this process, by thread id.
std::map<int, int> threadNiceness() {
    std::map<int, int> out;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // Fields after the command's closing parenthesis: state is the 3rd, nice the 19th.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int k = 3; k <= 19 && rest >> field; ++k)
            if (k == 19)
                out[std::stoi(task.path().filename().string())] = std::stoi(field);
    }
    return out;
}

} // namespace

// A playing player's decoding (its own thread and the decoder's) runs at the priority of the
// thread that plays it: lowered, it lost the processor on a busy machine and frames came late.
TEST_F(TrackMovie, PlayingDecodesAtTheGUIThreadsPriority) {
    const int own = getpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)));
    const std::map<int, int> before = threadNiceness();
    auto player = MoviePlayer::make(movies().file("long-gop.mp4"));
    ASSERT_TRUE(player->load().size);
    bool settled = false;
    player->seek(4, [&] { settled = true; });
    ASSERT_EVENTUALLY(settled, 5000);
    player->setRate(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(player->playingFrame(player->currentTime()));
    int made = 0;
    for (const auto &[tid, nice] : threadNiceness()) {
        if (before.count(tid))
            continue;
        ++made;
        EXPECT_EQ(nice, own) << "thread " << tid;
    }
    EXPECT_GT(made, 0);
}

// A player asked to wait for its frames (the track's) stands at its time when it starts
// running, played at once after a seek or sought while it plays, until the decoder has got
// ahead of it;
// then it runs, and every frame it hands out is the one due at the time read or the one before:
// none is shown late because the clock ran off before the decoding had started.
TEST_F(TrackMovie, AWaitingPlayerStandsUntilItsFramesAreDecodedThenRunsWithThem) {
    struct Case {
        const char *what;
        bool seekWhilePlaying;
        double to;
    };
    const Case cases[] = {
        {"played at once after a seek", false, 4.0},
        {"sought while playing, deep into a group of pictures", true, 8.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto player = MoviePlayer::make(movies().file("long-gop.mp4"));
        player->waitForFramesToRun();
        ASSERT_TRUE(player->load().size);
        if (c.seekWhilePlaying) {
            bool settled = false;
            player->seek(1.0, [&] { settled = true; });
            player->setRate(1);
            ASSERT_EVENTUALLY(settled, 5000);
            ASSERT_EVENTUALLY(player->currentTime() > 1.2, 5000);
            player->seek(c.to, {});
        } else {
            player->seek(c.to, {});
            player->setRate(1);
        }
        EXPECT_EQ(player->currentTime(), c.to) << "the clock ran before its frames were there";

        QElapsedTimer waited;
        waited.start();
        double last = c.to;
        int readings = 0;
        // The clock stands until 0.2 s of frames are decoded (at most 2 s): on a busy machine
        // that takes longer, so the watch goes on until it has run half a second.
        while (waited.elapsed() < 1500 || (last <= c.to + 0.5 && waited.elapsed() < 8000)) {
            const double t = player->currentTime();
            ASSERT_GE(t, last);
            last = t;
            const std::optional<QImage> shown = player->playingFrame(t);
            if (t > c.to) {
                ASSERT_TRUE(shown) << "at " << t;
                const std::optional<QImage> due = player->frameAccurate(t);
                const std::optional<QImage> before = player->frameAccurate(t - 1.0 / 30);
                ASSERT_TRUE(due && before);
                EXPECT_TRUE(*shown == *due || *shown == *before) << "at " << t;
                ++readings;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_GT(last, c.to + 0.5) << "the clock never ran";
        EXPECT_GT(readings, 5);
    }
}

// Tracks whose decoding is slowed down or let go while it works.
class TrackSlowDecoding : public TrackMovie {};

namespace {

// A track over `file` whose playing decoder runs `pace` before every frame it decodes (tests
// slow it down or hold it with it), ready and showing its first frame. The track and its player
// keep time with `hostTime`.
std::unique_ptr<VideoTrack> pacedTrack(const std::filesystem::path &file,
                                       std::function<void()> pace,
                                       std::function<double()> hostTime = hostSeconds) {
    auto track = std::make_unique<VideoTrack>(
        file,
        [pace, hostTime](const std::filesystem::path &movie) {
            return MoviePlayer::make(movie, pace, hostTime);
        },
        hostTime);
    bool framed = false;
    track->onFrame = [&framed](double, double, std::optional<QImage>) { framed = true; };
    pictavo::test::eventuallyTrue([&] { return track->isReady() && framed; }, 10000);
    track->onFrame = nullptr;
    return track;
}

// Sleeps for `ms` while `slow` holds: a decoder that cannot keep up.
std::function<void()> slowWhile(std::shared_ptr<std::atomic<bool>> slow, int ms) {
    return [slow, ms] {
        if (slow->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
}

} // namespace

// A track let go while its decoding works (deep in a seek far from its keyframe, standing
// before a full queue, or playing through a burst of seeks) ends its decode thread at once,
// rather than holding the GUI thread until the seek's decoding is done, and nothing of it
// arrives afterwards: not after teardown, not once destroyed.
TEST_F(TrackSlowDecoding, ATrackLetGoWhileItDecodesEndsAtOnceAndDeliversNothingAfter) {
    struct Case {
        const char *what;
        int paceMs;   // each frame's decoding; 0: full speed
        bool playing; // played before the seeks
        int seeks;    // seeks made before the end, 10 ms apart
        int settleMs; // the wait between the last seek and the end
        bool teardownFirst;
    };
    // long-gop.mp4's second keyframe is at 8.33 s: a seek to 8 s decodes 240 frames.
    const Case cases[] = {
        {"paused, mid-seek", 30, false, 1, 100, true},
        {"playing, mid-seek", 30, true, 1, 100, false},
        {"paused before a full queue", 0, false, 1, 400, true},
        {"playing through a burst of seeks", 0, true, 6, 0, false},
        {"playing through a burst of slow seeks", 30, true, 6, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 2; ++round) {
            // Every frame the decoder begins is counted: a teardown that waited for the seek's
            // decoding would see the rest of its 240 frames begun before it returned.
            auto begun = std::make_shared<std::atomic<int>>(0);
            auto track = pacedTrack(
                movies().file("long-gop.mp4"),
                [begun,
                 slow = slowWhile(std::make_shared<std::atomic<bool>>(c.paceMs > 0), c.paceMs)] {
                    ++*begun;
                    slow();
                });
            ASSERT_TRUE(track->isReady());
            auto delivered = std::make_shared<int>(0);
            track->onFrame = [delivered](double, double, std::optional<QImage>) { ++*delivered; };
            if (c.playing)
                track->play();
            for (int i = 0; i < c.seeks; ++i) {
                track->seek(8.0 - i * 1.3);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            pictavo::test::eventuallyTrue([] { return false; }, c.settleMs);
            // The end stops the decoder between two frames: the one it is in and at most the
            // one after it (begun before it looked again) are decoded meanwhile.
            constexpr int atMostBegunWhileEnding = 2;
            int before = *begun;
            if (c.teardownFirst) {
                track->teardown();
                EXPECT_LE(*begun - before, atMostBegunWhileEnding)
                    << "the decoding held up the teardown";
                const int atTeardown = *delivered;
                pictavo::test::eventuallyTrue([] { return false; }, 150);
                EXPECT_EQ(*delivered, atTeardown) << "a frame after teardown";
                before = *begun;
            }
            track.reset();
            EXPECT_LE(*begun - before, atMostBegunWhileEnding)
                << "the decoding held up the track's end";
            // Seek completions already queued find the track gone.
            pictavo::test::eventuallyTrue([] { return false; }, 50);
        }
    }
}

// A waiting clock whose frames do not come (a decoder far slower than the movie) stands for the
// longest wait and then runs without them; once the decoding catches up, the frames follow in
// order, none from before the time it was sought to. The host clock is the test's and the
// decoding is held at a gate, so the wait's length is exact however the machine is loaded.
TEST_F(TrackSlowDecoding, AClockWhoseFramesDoNotComeRunsAfterTheLongestWaitAndTheFramesFollow) {
    // Before the track: the gate outlives its decode thread.
    test::WatchedGate gate;
    auto atGate = std::make_shared<std::atomic<test::WatchedGate *>>(nullptr);
    auto host = std::make_shared<std::atomic<double>>(1000.0);
    auto track = pacedTrack(
        movies().file("colours.mp4"),
        [atGate] {
            if (test::WatchedGate *g = atGate->load())
                g->stopHere();
        },
        [host] { return host->load(); });
    ASSERT_TRUE(track->isReady());
    struct Seen {
        double sincePlay; // host seconds
        double time;
        int colour; // -1: no picture yet
    };
    std::vector<Seen> seen;
    const double playedAt = host->load();
    track->onFrame = [&](double out, double, std::optional<QImage> image) {
        seen.push_back({host->load() - playedAt, out, image ? colourIndex(*image) : -1});
    };
    const auto tickAt = [&](double sincePlay) {
        host->store(playedAt + sincePlay);
        track->tick();
    };
    // The seek decodes from the keyframe of the colour's change at 2 s: none of it comes while
    // the gate holds.
    constexpr double from = 2.5;
    constexpr double longest = MoviePlayer::longestWait;
    atGate->store(&gate);
    track->seek(from);
    track->play();
    ASSERT_EVENTUALLY(gate.reached(), 10000) << "the seek never began to decode";
    for (const double t : {0.0, 0.5, 1.0, 1.5, longest - 0.001}) {
        tickAt(t);
        EXPECT_EQ(track->currentTime, from) << "the clock ran " << t << " s into the wait";
    }
    // At the longest wait the clock runs, from then on, without its frames.
    tickAt(longest);
    tickAt(longest + 0.5);
    EXPECT_NEAR(track->currentTime, from + 0.5, 1e-9) << "the clock stood past the longest wait";
    EXPECT_TRUE(track->isPlaying());

    // The decoding goes on: a tick a display frame, each ticked again (the clock standing)
    // until it shows the picture of its time, which comes in order.
    ASSERT_TRUE(gate.open()) << "the watchdog had to open the gate";
    double t = longest + 0.5;
    constexpr double step = 0.031; // never on a colour's change
    while (track->currentTime < from + 2.0) {
        t += step;
        tickAt(t);
        ASSERT_TRUE(pictavo::test::eventuallyTrue(
            [&] {
                track->tick();
                return !seen.empty() && seen.back().colour == int(std::floor(seen.back().time));
            },
            10000))
            << "the frames never caught up at " << track->currentTime;
    }
    track->pause();

    int pictures = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i) + " at " + std::to_string(seen[i].time));
        if (seen[i].sincePlay < longest) {
            EXPECT_EQ(seen[i].time, from);
        }
        if (i > 0) {
            EXPECT_GE(seen[i].time, seen[i - 1].time);
        }
        if (seen[i].colour < 0)
            continue;
        ++pictures;
        EXPECT_GE(seen[i].colour, int(from));
        EXPECT_LE(seen[i].colour, int(std::floor(seen[i].time)));
        if (i > 0 && seen[i - 1].colour >= 0) {
            EXPECT_GE(seen[i].colour, seen[i - 1].colour);
        }
    }
    EXPECT_GT(pictures, 15) << "the frames did not follow the clock";
}
