/*
 * Tests how video objects get their current frame, from the timeline time to a picture in the
 * frames map, keyed by the object's index. The first group uses fake sources that answer within
 * update, and tells the decode paths apart by image size and by logged times. The second uses real
 * movies made by ffmpeg whose grey level gives the frame number, and compares the result with
 * ffmpeg's own stills. There frames may arrive later through onFetched, so those tests settle the
 * fetches or process events before they look.
 */
#include "editor/video/LiveObjectFrames.h"

#include "document/Annotation.h"

#include "../../support/EventuallyTrue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

// Negative values mean unset: an end of -1 leaves the window open, and source bounds of -1 use the
// whole movie.
Annotation videoObject(double tIn, double tOut, double srcIn, double srcOut,
                       const QString &path = QStringLiteral("/m/clip.mp4")) {
    Annotation a(Tool::object, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
    a.videoObjectPath = path;
    a.animTIn = tIn;
    a.animTOut = tOut;
    a.videoSrcIn = srcIn;
    a.videoSrcOut = srcOut;
    return a;
}

TEST(LiveObjectFrames, SourceTimesWithinAWindowAndLooping) {
    const Annotation a = videoObject(2, 5, 10, 12);
    const auto none = [] { return std::optional<double>(); };
    EXPECT_NEAR(LiveObjectFrames::sourceTime(a, 2.5, none), 10.5, 1e-9);
    // The object has been on for 2.9 s but its source span is 2 s. It does not loop: the time is
    // held just before the source end, at 12 - 0.034.
    EXPECT_NEAR(LiveObjectFrames::sourceTime(a, 4.9, none), 11.966, 1e-9);
    // The window's end has a small tolerance, more than 0.0005 s and less than 0.002 s, so
    // rounding does not hide the object on its last frame.
    EXPECT_TRUE(LiveObjectFrames::visible(a, 5.0005));
    EXPECT_FALSE(LiveObjectFrames::visible(a, 5.002));

    const auto fourSeconds = [] { return std::optional<double>(4); };
    // Without source bounds the movie loops: 5.5 s after the start, a 4 s movie is at 1.5.
    EXPECT_NEAR(LiveObjectFrames::sourceTime(videoObject(1, -1, -1, -1), 6.5, fourSeconds), 1.5,
                1e-9);
    EXPECT_NEAR(LiveObjectFrames::sourceTime(videoObject(0, -1, -1, -1), 6.5, fourSeconds), 2.5,
                1e-9);
    // A length that cannot be read shows the first frame.
    EXPECT_EQ(LiveObjectFrames::sourceTime(videoObject(1, -1, -1, -1), 6.5, none), 0);
}

// Fixture with one object and fake sources. Each decode path returns its own image size, 2 for the
// reader, 3 for the tolerant decode and 4 for the base's exact frames, so the size in frames tells
// which path was used.
class LiveFrames : public ::testing::Test {
protected:
    struct CountingReader : LiveObjectFrames::Reader {
        explicit CountingReader(LiveFrames &t) : test(t) {}
        std::optional<QImage> frame(double t) override {
            test.readTimes.push_back(t);
            QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            return image;
        }
        LiveFrames &test;
    };

    LiveObjectFrames::Sources fakes() {
        LiveObjectFrames::Sources s;
        s.openReader = [this](const QString &, double from, double) {
            opened.push_back(from);
            return std::make_unique<CountingReader>(*this);
        };
        s.tolerantFrame = [this](const QString &, double t) {
            tolerantTimes.push_back(t);
            QImage image(3, 3, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::blue);
            return std::optional(image);
        };
        // The path alone decides: a name containing "rotated" gets a transform that is not the
        // identity.
        s.transformIdentity = [this](const QString &path) -> std::optional<bool> {
            return !path.contains(QStringLiteral("rotated"));
        };
        s.duration = [this](const QString &) -> std::optional<double> {
            ++durationAsks;
            return duration;
        };
        return s;
    }

    // Passes the fixture's state on; the result says whether the shown frames changed.
    bool update(double x) { return live.update(x, objects, gpu, frames, base); }

    std::vector<double> opened, readTimes, tolerantTimes;
    int durationAsks = 0;
    std::optional<double> duration = 20;
    LiveObjectFrames live{fakes()};
    std::vector<Annotation> objects{videoObject(0, -1, 0, 20)};
    // Indices of the objects drawn by the GPU, which update must leave alone.
    std::set<std::int64_t> gpu;
    std::map<std::int64_t, QImage> frames;
    LiveObjectFrames::Base base;
};

// The reader only runs forward, so going back needs a new one even for half a second. A jump of 4
// s ahead also reopens, while 2 s is read through.
TEST_F(LiveFrames, TheReaderIsKeptOnForwardPlayAndReplacedOnJumps) {
    EXPECT_TRUE(update(1));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(frames.count(0));
    update(3); // +2 s
    EXPECT_EQ(opened.size(), 1u);
    update(2.5); // −0.5 s
    EXPECT_EQ(opened.size(), 2u);
    update(6.5); // +4 s
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_DOUBLE_EQ(opened.back(), 6.5);
}

TEST_F(LiveFrames, UpdatesLessThanAFrameApartFetchOnce) {
    update(1);
    EXPECT_FALSE(update(1.02));
    EXPECT_EQ(live.fetches(), 1);
    // The distance counts from the last fetch at 1, not from the last update at 1.02; otherwise
    // steps of 0.02 s would never fetch again.
    EXPECT_TRUE(update(1.04));
    EXPECT_EQ(live.fetches(), 2);
}

TEST_F(LiveFrames, LeavingTheWindowDropsTheFrameAndTheGPUsObjectsAreLeftAlone) {
    objects = {videoObject(2, 5, 10, 12)};
    update(2.5);
    EXPECT_TRUE(frames.count(0));
    update(5.0005);
    EXPECT_TRUE(frames.count(0)) << "still visible";
    // Nothing is fetched here, yet the result is true, because removing a frame also changes what
    // is shown.
    EXPECT_TRUE(update(5.002));
    EXPECT_FALSE(frames.count(0));

    // Time 3 is inside the window, so the empty map comes from the GPU's claim and not from
    // visibility.
    gpu = {0};
    EXPECT_FALSE(update(3));
    EXPECT_FALSE(frames.count(0));
}

TEST_F(LiveFrames, AChangedSourceWindowRebuildsTheObjectInTheSameUpdate) {
    update(1);
    const auto fetched = live.fetches();
    objects[0].videoSrcIn = 5;
    // The time is the same as before, so only the changed source start can cause the fetch. The
    // new reader opens at 6, the start of 5 plus 1 s.
    EXPECT_TRUE(update(1));
    EXPECT_EQ(live.fetches(), fetched + 1);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_DOUBLE_EQ(opened.back(), 6);
}

TEST_F(LiveFrames, RotatedMoviesUseTheTolerantDecodeAndTheBasesFileItsExactFrames) {
    objects = {videoObject(0, -1, 0, 20, QStringLiteral("/m/rotated.mov")),
               videoObject(0, -1, 0, 20, QStringLiteral("/m/base.mov"))};
    base.path = QStringLiteral("/m/base.mov");
    base.duration = 20;
    // The base isn't upright either, but its file goes to the base's own exact decode and not to
    // the tolerant one.
    base.transformIdentity = false;
    std::vector<double> exact;
    base.frameAccurate = [&](double t) {
        exact.push_back(t);
        return std::optional(QImage(4, 4, QImage::Format_RGB32));
    };
    update(1.5);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(tolerantTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(tolerantTimes[0], 1.5);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(frames.at(0).size(), QSize(3, 3));
    EXPECT_EQ(frames.at(1).size(), QSize(4, 4));
}

TEST_F(LiveFrames, OnlyRealSourceLengthsAreKept) {
    duration.reset();
    EXPECT_FALSE(live.clipSourceDuration(QStringLiteral("/m/gone.mp4"), base));
    EXPECT_FALSE(live.clipSourceDuration(QStringLiteral("/m/gone.mp4"), base));
    EXPECT_EQ(durationAsks, 2) << "an unreadable length is asked again";
    // Now that a length can be read, one more ask stores it, and the call after that is answered
    // from the store.
    duration = 7;
    EXPECT_EQ(live.clipSourceDuration(QStringLiteral("/m/gone.mp4"), base), 7);
    EXPECT_EQ(live.clipSourceDuration(QStringLiteral("/m/gone.mp4"), base), 7);
    EXPECT_EQ(durationAsks, 3);
    base.path = QStringLiteral("/m/base.mov");
    base.duration = 12;
    // The fake source would still say 7, so 12 proves that the base's own length is used.
    EXPECT_EQ(live.clipSourceDuration(base.path, base), 12);
}

} // namespace
} // namespace pictavo::test

namespace pictavo::test {
namespace {

// Runs ffmpeg with `args`; false when it is missing or fails.
bool ffmpeg(const QStringList &args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-loglevel", "error", "-y"} + args);
    // The order matters: a missing program or a timeout fails the wait, and the exit code only
    // means something after a normal exit.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The test movies are one flat grey per frame, so the centre pixel stands for the whole picture,
// turned or not.
int grey(const QImage &image) {
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

TEST(LiveObjectFramesFiles, TheShownFrameIsFFmpegsAndARotatedMovieShowsUpright) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("grey.mp4"), rotated = dir.filePath("rotated.mp4");
    // The grey level encodes the frame number: frame n is 8n.
    if (!ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x32:r=10:d=3,geq=lum='N*8':cb=128:cr=128",
                 "-pix_fmt", "yuv420p", "-g", "10", movie}) ||
        !ffmpeg({"-i", movie, "-c", "copy", "-metadata:s:v:0", "rotate=90", rotated}))
        GTEST_SKIP() << "ffmpeg is missing";
    LiveObjectFrames live;
    LiveObjectFrames::Base base;
    std::map<std::int64_t, QImage> frames;
    // Frames decoded off this thread arrive here, after update has returned, and have to be put
    // into the map by the caller.
    live.onFetched = [&](std::int64_t i, const QImage &frame) { frames[i] = frame; };
    std::vector<Annotation> objects{videoObject(0, -1, 0, 3, movie),
                                    videoObject(0, -1, 0, 3, rotated)};
    // Times on the movie's frames: between two frames the forward reader shows the earlier one
    // and ffmpeg -ss (like the random-access decode) the later. Jumping back as a scrub does.
    for (double x : {0.0, 2.0, 0.5, 1.2, 2.7}) {
        live.update(x, objects, {}, frames, base);
        live.settle(); // the movie's exact frame is fetched off this thread
        ASSERT_TRUE(frames.count(0)) << x;
        const QString still = dir.filePath(QStringLiteral("at%1.png").arg(x));
        ASSERT_TRUE(ffmpeg({"-ss", QString::number(x), "-i", movie, "-frames:v", "1", still}));
        // Neighbouring frames are 8 luma steps apart, so at 0.5, frame 5 with luma 40, a tolerance
        // of 3 allows for colour conversion but not for frame 4 or 6.
        EXPECT_NEAR(grey(frames.at(0)), grey(QImage(still)), 3) << "at " << x;
        ASSERT_TRUE(frames.count(1)) << x;
        EXPECT_EQ(frames.at(1).size(), QSize(32, 64)) << "upright";
        EXPECT_NEAR(grey(frames.at(1)), grey(frames.at(0)), 3) << "the same frame at " << x;
    }
}

// A scrub: seeks come faster than frames decode. The update never waits for a decode, and once
// the answers are in, the object shows the last time's exact frame, not one of a time passed.
TEST(LiveObjectFramesFiles, ABurstOfSeeksEndsOnTheLastOne) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("grey.mp4");
    // 10 frames a second over 6 s, a keyframe every 20: frame n is grey 4n.
    if (!ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x32:r=10:d=6,geq=lum='N*4':cb=128:cr=128",
                 "-pix_fmt", "yuv420p", "-g", "20", "-bf", "0", movie}))
        GTEST_SKIP() << "ffmpeg is missing";
    LiveObjectFrames live;
    LiveObjectFrames::Base base;
    std::map<std::int64_t, QImage> frames;
    std::vector<double> fetchedGreys;
    live.onFetched = [&](std::int64_t i, const QImage &frame) {
        frames[i] = frame;
        fetchedGreys.push_back(grey(frame));
    };
    const std::vector<Annotation> objects{videoObject(0, -1, 0, 6, movie)};
    const std::vector<double> burst{5.9, 0.3, 4.7, 1.9, 3.3, 5.1, 2.8};
    // Returns before the decode has answered, so one fetch is pending and the map is still empty.
    live.update(burst.front(), objects, {}, frames, base);
    EXPECT_EQ(live.pendingFetches(), 1) << "the update asked for the frame and went on";
    EXPECT_FALSE(frames.count(0));
    for (double x : burst) {
        live.update(x, objects, {}, frames, base);
        // Lets answers land between the seeks, so an outdated one has its chance to arrive in the
        // middle of the burst.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(test::eventuallyTrue([&] {
        // Deliveries need this thread's event loop, so the condition has to run it itself or the
        // count might never reach zero.
        QCoreApplication::processEvents();
        return live.pendingFetches() == 0;
    }));
    // Late answers of the earlier times would land now: none may replace the last one's.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents();
    ASSERT_TRUE(frames.count(0));
    const QString still = dir.filePath("last.png");
    // The burst ended at 2.8, which is frame 28 with luma 112. Its neighbours are 4 steps away,
    // hence the tighter tolerance of 2.
    ASSERT_TRUE(ffmpeg({"-ss", "2.8", "-i", movie, "-frames:v", "1", still}));
    EXPECT_NEAR(grey(frames.at(0)), grey(QImage(still)), 2);
    ASSERT_FALSE(fetchedGreys.empty());
    EXPECT_NEAR(fetchedGreys.back(), grey(QImage(still)), 2);
    // The exact frame is shown: the next update at that time fetches nothing more.
    const int before = live.fetches();
    live.update(2.8, objects, {}, frames, base);
    EXPECT_EQ(live.fetches(), before);
}

// Objects showing one movie at one time share its decode: one fetcher for them, each showing
// ffmpeg's frame; an object of the same movie at another time decodes on its own.
TEST(LiveObjectFramesFiles, ObjectsShowingTheSameFrameDecodeItOnce) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("grey.mp4");
    if (!ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x32:r=10:d=6,geq=lum='N*4':cb=128:cr=128",
                 "-pix_fmt", "yuv420p", "-g", "20", "-bf", "0", movie}))
        GTEST_SKIP() << "ffmpeg is missing";
    LiveObjectFrames::Sources sources = LiveObjectFrames::fileSources();
    int fetchersOpened = 0;
    // The capture copies the real opener before the assignment replaces it; calling
    // sources.openFetcher inside would call this wrapper again.
    sources.openFetcher = [&fetchersOpened, open = sources.openFetcher](
                              const QString &path, FrameFetcher::Deliver deliver) {
        ++fetchersOpened;
        return open(path, std::move(deliver));
    };
    LiveObjectFrames live(sources);
    LiveObjectFrames::Base base;
    std::map<std::int64_t, QImage> frames;
    live.onFetched = [&](std::int64_t i, const QImage &frame) { frames[i] = frame; };
    // Objects 0, 1 and 3 show the same source time. Object 2 starts 1 s into the movie, so it is
    // always one second ahead of them.
    const std::vector<Annotation> objects{
        videoObject(0, -1, 0, 6, movie), videoObject(0, -1, 0, 6, movie),
        videoObject(0, -1, 1, 6, movie), videoObject(0, -1, 0, 6, movie)};
    const auto expectFFmpegs = [&](double x) {
        for (std::int64_t i = 0; i < 4; ++i) {
            // At 2.2, objects 0, 1 and 3 are compared with the still at 2.2 and object 2 with the
            // one at 3.2.
            const double source = x + (i == 2 ? 1 : 0);
            const QString still = dir.filePath(QStringLiteral("at%1.png").arg(source));
            ASSERT_TRUE(
                ffmpeg({"-ss", QString::number(source), "-i", movie, "-frames:v", "1", still}));
            ASSERT_TRUE(frames.count(i)) << i << " at " << x;
            EXPECT_NEAR(grey(frames.at(i)), grey(QImage(still)), 2) << i << " at " << x;
        }
    };
    // A burst of seeks, then the rest.
    for (double x : {4.1, 0.7, 3.3, 2.2}) {
        live.update(x, objects, {}, frames, base);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(test::eventuallyTrue([&] {
        QCoreApplication::processEvents();
        // The map must also hold all four objects, so that an idle moment alone does not end the
        // wait.
        return live.pendingFetches() == 0 && frames.size() == 4;
    }));
    expectFFmpegs(2.2);
    EXPECT_EQ(fetchersOpened, 2) << "one for the three objects at the same time, one for the other";
    // Playing on: the frames decoded ahead serve the object that asks first and the objects
    // after it alike.
    QElapsedTimer ahead;
    // Gives the fetchers 300 ms to decode ahead, so that the step to 2.3, one frame on, can be
    // served from those frames.
    ahead.start();
    while (ahead.elapsed() < 300)
        QCoreApplication::processEvents();
    live.update(2.3, objects, {}, frames, base);
    live.settle();
    QCoreApplication::processEvents();
    expectFFmpegs(2.3);
    // Copies of a QImage keep the same cache key while they share their pixels, so equal keys mean
    // a single decoded picture and not two equal ones.
    EXPECT_EQ(frames.at(0).cacheKey(), frames.at(3).cacheKey()) << "one decode, shown twice";
    EXPECT_EQ(fetchersOpened, 2);
}

} // namespace
} // namespace pictavo::test
