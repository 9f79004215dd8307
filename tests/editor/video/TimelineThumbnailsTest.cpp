/*
 * Checks how the picture strips of the timeline and the minimap are counted, decoded, cached and
 * dropped. The first tests work on plain numbers and painted images; the others decode small
 * movies whose grey level gives the frame number, so a picture tells which moment it was read
 * from. A test changes the fixture's track, annotations or drag flag, calls a generate or sync
 * method, and then runs the event loop until the strips land in the views. The hooks passed to
 * TimelineThumbnails read those fields when called, so one object follows all later changes.
 */
#include "editor/video/TimelineThumbnails.h"

#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoTimelineView.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// A 64 x 36 movie whose grey level is its frame number modulo 256, lossless, tagged full range
// so that the level reads back exactly; empty when ffmpeg is missing.
fs::path greyMovie(const QTemporaryDir &dir, const QString &name, double seconds, int fps = 30,
                   int gop = 300) {
    const QString path = dir.filePath(name);
    QProcess p;
    // The comma inside mod() is escaped because a bare one would end the geq filter and start the
    // next in the chain. The gop value is the longest distance between keyframes: 300 frames at 30
    // fps is ten seconds, so most pictures lie well away from a keyframe.
    p.start("ffmpeg", {"-loglevel",
                       "error",
                       "-y",
                       "-f",
                       "lavfi",
                       "-i",
                       QStringLiteral("nullsrc=s=64x36:r=%1:d=%2").arg(fps).arg(seconds),
                       "-vf",
                       "format=yuv420p,geq=lum='mod(N\\,256)':cb=128:cr=128",
                       "-c:v",
                       "libx264",
                       "-preset",
                       "ultrafast",
                       "-qp",
                       "0",
                       "-g",
                       QString::number(gop),
                       "-color_range",
                       "pc",
                       "-pix_fmt",
                       "yuv420p",
                       path});
    // A program that cannot start, a run of over three minutes and a non-zero exit all give the
    // empty path, which the tests turn into a skip.
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return {};
    return fs::path(path.toStdString());
}

// One channel is enough: with both chroma planes at 128 the pixels are neutral grey. The image
// must not be null.
int greyOf(const QImage &image) {
    return qRed(image.pixel(image.width() / 2, image.height() / 2));
}

// The frame number showing at t, as its grey level.
int greyAt(double t, int fps) {
    // The small addition keeps a time on a frame edge from falling into the frame before through
    // rounding. Ten seconds at 30 fps is frame 300, so level 44.
    return int(std::floor(t * fps + 1e-9)) % 256;
}

// Results of background jobs are delivered through the event loop, which qWait keeps running; a
// plain sleep would never see them. The condition is asked once more at the end, so it must bear
// being called again after it was true.
bool waitFor(const std::function<bool()> &done, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// The clip shows from 0 with an open end (-1), so only the source in and out points limit its
// visible range until a test sets animTOut.
Annotation clipOf(const fs::path &movie, double srcIn, double srcOut) {
    Annotation a(Tool::object, {0, 0}, {64, 36}, Color::rgba(0, 0, 1));
    a.videoObjectPath = QString::fromStdString(movie.string());
    a.videoSrcIn = srcIn;
    a.videoSrcOut = srcOut;
    a.animTIn = 0;
    a.animTOut = -1;
    return a;
}

TEST(TimelineThumbnailCounts, PicturesGrowWithTheLengthWithinTheirBounds) {
    // The counts fit one picture per four seconds: 51.9 s holds 12 whole steps and gives 0, 52 s
    // gives 13, and an hour would give 900 but is held to 240. Zero means that no dense pass is
    // made.
    EXPECT_EQ(TimelineThumbnails::denseCount(40), 0) << "10 is below 13";
    EXPECT_EQ(TimelineThumbnails::denseCount(51.9), 0);
    EXPECT_EQ(TimelineThumbnails::denseCount(52), 13);
    EXPECT_EQ(TimelineThumbnails::denseCount(60), 15);
    EXPECT_EQ(TimelineThumbnails::denseCount(3600), 240);
    // A clip has the same four-second step but a floor of 8 instead of zero, and a ceiling of 120:
    // 2 s is raised to 8, 600 s would be 150, and 100 s gives 25.
    EXPECT_EQ(TimelineThumbnails::clipWanted(2), 8);
    EXPECT_EQ(TimelineThumbnails::clipWanted(600), 120);
    EXPECT_EQ(TimelineThumbnails::clipWanted(100), 25);

    Annotation a = clipOf("/m/a.mov", 1.5, 4);
    // Both ends are written with two decimals, so ranges less than a hundredth of a second apart
    // can share a key and with it a strip.
    EXPECT_EQ(TimelineThumbnails::rangeKey(a.videoObjectPath, TimelineThumbnails::visibleRange(a)),
              QStringLiteral("/m/a.mov|1.50|4.00"));
    a.videoSrcOut = 1.5;
    EXPECT_NEAR(TimelineThumbnails::visibleRange(a).e, 1.6, 1e-9) << "at least 0.1 s";
    a.videoSrcOut = 9;
    // The source range alone would be 7.5 s, but the clip is on screen from 2 to 3, so one second
    // of source is used: 1.5 + 1 = 2.5.
    a.animTIn = 2;
    a.animTOut = 3;
    EXPECT_NEAR(TimelineThumbnails::visibleRange(a).e, 2.5, 1e-9) << "as long as it shows";

    const QImage frame(1920, 1080, QImage::Format_RGB32);
    // The height is fixed at 44 and the aspect passed in sets the width, not the frame's own
    // shape: 44 * 16 / 9 is 78.2, cut to 78, while 0.01 would give less than one pixel and is
    // raised to 2.
    EXPECT_EQ(TimelineThumbnails::scaled(frame, 16.0 / 9).size(), QSize(78, 44));
    EXPECT_EQ(TimelineThumbnails::scaled(frame, 0.01).size(), QSize(2, 44));
}

TEST(TimelineThumbnailCounts, TheMinimapShowsTheFrontClipAndTheGapTileBetweenClips) {
    const QImage &gap = TimelineThumbnails::minimapGapTile();
    EXPECT_EQ(gap.size(), QSize(32, 18));
    EXPECT_EQ(&gap, &TimelineThumbnails::minimapGapTile()) << "made once";
    // QImage counts its rows from the top, so the row is flipped to let the checks give heights
    // from the bottom.
    const auto grey = [](const QImage &img, int x, int yFromBottom) {
        return qRed(img.pixel(x, img.height() - 1 - yFromBottom));
    };
    // 0.2 * 255 is level 51 for the squares, and 0.14 * 255 = 35.7 rounds to 36 for the ground
    // between them.
    EXPECT_EQ(grey(gap, 1, 1), int(std::round(0.2 * 255))) << "a square at the lower left";
    EXPECT_EQ(grey(gap, 7, 1), int(std::round(0.14 * 255)));
    EXPECT_EQ(grey(gap, 31, 7), int(std::round(0.2 * 255))) << "the cut square at x 30";

    const auto solid = [](int level) {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(QColor(level, level, level));
        return std::vector<QImage>{img};
    };
    // The spans below take these strips by address, so they are kept in locals that outlive both
    // calls.
    const auto a = solid(10), b = solid(20), c = solid(30);
    // Each of the twelve slots is decided by its centre. Slots 0 to 5 (up to 4.58 s) fall in the
    // first clip, 6 to 9 (5.42 to 7.92 s) in the gap, and 10 and 11 (from 8.75 s) in the second
    // clip.
    auto pics = TimelineThumbnails::composeMinimap(10, {{0, 5, 0, &a}, {8, 10, 1, &b}});
    ASSERT_EQ(pics.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const double t = 10 * (i + 0.5) / 12;
        const int want = t < 5 ? 10 : t < 8 ? -1 : 20;
        // Equal cache keys mean that the slot shares the tile's own pixel data, which is a
        // stronger check than equal colours.
        if (want < 0)
            EXPECT_EQ(pics[std::size_t(i)].cacheKey(), gap.cacheKey()) << t;
        else
            EXPECT_EQ(greyOf(pics[std::size_t(i)]), want) << t;
    }
    pics = TimelineThumbnails::composeMinimap(10, {{0, 10, 4, &c}, {2, 6, 2, &a}});
    // Slot 3 has its centre at 2.92 s, inside both spans. The strip with index 4 wins although the
    // other is listed after it, so the list order does not decide.
    EXPECT_EQ(greyOf(pics[3]), 30) << "the higher annotation index is in front";
}

// The strips of real movies, through a timeline and a minimap that show them.
class TimelineThumbnailsMovies : public ::testing::Test {
protected:
    // The hooks capture the fixture and look its fields up at each call, so a track opened later
    // is seen without making a new object. The result must not outlive the fixture; the tests hold
    // it in a local.
    std::unique_ptr<TimelineThumbnails> make() {
        TimelineThumbnails::Hooks h;
        h.track = [this] { return track.get(); };
        h.timeline = [this] { return &timeline; };
        h.minimap = [this] { return &minimap; };
        h.annotations = [this] { return &annotations; };
        h.dragging = [this] { return dragging; };
        return std::make_unique<TimelineThumbnails>(std::move(h));
    }

    // Opening another movie destroys the track before it, so a pointer taken from the old one must
    // not be used afterwards. False means that onReady did not come within 30 seconds.
    bool openTrack(const fs::path &movie) {
        track = std::make_unique<VideoTrack>(movie);
        bool ready = false;
        track->onReady = [&] { ready = true; };
        return waitFor([&] { return ready; }, 30000);
    }

    // Declared first and so destroyed last: the folder with the movies stays until the track
    // reading them is gone.
    QTemporaryDir dir;
    std::unique_ptr<VideoTrack> track;
    VideoTimelineView timeline;
    VideoMinimapView minimap;
    std::vector<Annotation> annotations;
    // What the dragging hook reports. While it is true, new clip ranges wait before they get a job
    // and the whole-source strips are wanted.
    bool dragging = false;
};

TEST_F(TimelineThumbnailsMovies, TwelveExactPicturesAtOnceAndADenseStripForLongerMovies) {
    const fs::path short_ = greyMovie(dir, "40.mp4", 40);
    const fs::path long_ = greyMovie(dir, "60.mp4", 60);
    if (short_.empty() || long_.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(short_));
    auto thumbs = make();
    thumbs->generateVideoThumbnails();
    // The strip is checked with no event loop run in between: these twelve pictures must be made
    // inside the call itself.
    ASSERT_EQ(timeline.thumbnails.size(), 12u);
    EXPECT_EQ(thumbs->thumbGenSeq(), 0) << "no dense pass below 52 s";
    // The track's own length is used, as that is what the pictures are spread over. At exactly 40
    // s picture i would lie at frame 100 * i + 50, right on a frame edge, hence the tolerance of
    // one level.
    const double d = track->timeline.durationSafe();
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(greyOf(timeline.thumbnails[std::size_t(i)]), greyAt(d * (i + 0.5) / 12, 30), 1)
            << "picture " << i;
    EXPECT_EQ(timeline.thumbnails[0].height(), 44);
    EXPECT_EQ(minimap.thumbnails().size(), 12u);

    ASSERT_TRUE(openTrack(long_));
    thumbs->generateVideoThumbnails();
    // The dense pass of 15 pictures runs in the background, so the first twelve stand in until it
    // replaces them in both views.
    EXPECT_EQ(timeline.thumbnails.size(), 12u) << "twelve at once";
    EXPECT_EQ(thumbs->thumbGenSeq(), 1);
    ASSERT_TRUE(waitFor([&] { return timeline.thumbnails.size() == 15; }));
    EXPECT_EQ(minimap.thumbnails().size(), 15u);
    const double d60 = track->timeline.durationSafe();
    for (int i = 0; i < 15; ++i) {
        const double t = d60 * (i + 0.5) / 15;
        const int g = greyOf(timeline.thumbnails[std::size_t(i)]);
        // Within half a second before t (15 frames), never after it.
        const int behind = (greyAt(t, 30) - g + 256) % 256;
        EXPECT_LE(behind, 16) << "picture " << i << " at " << t;
    }
}

// A movie opens as a clip over its hidden base: the base has no row, so its strip is not
// decoded (neither the twelve pictures nor the dense pass), a strip shown before goes, and the
// minimap still spans the movie.
TEST_F(TimelineThumbnailsMovies, AHiddenBaseDecodesNoStrip) {
    const fs::path long_ = greyMovie(dir, "60.mp4", 60);
    if (long_.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(long_));
    auto thumbs = make();
    thumbs->generateVideoThumbnails();
    ASSERT_EQ(timeline.thumbnails.size(), 12u);
    const int seq = thumbs->thumbGenSeq();
    track->timeline.baseHidden = true;
    // A wrong length is planted here, so the check below proves that the call sets the minimap's
    // span even when it makes no strip.
    minimap.setDuration(1);
    thumbs->generateVideoThumbnails();
    EXPECT_TRUE(timeline.thumbnails.empty());
    EXPECT_EQ(thumbs->thumbGenSeq(), seq) << "no dense pass for a hidden base";
    EXPECT_NEAR(minimap.duration(), track->timeline.durationSafe(), 1e-9);
    // The base shown again gets its strip.
    track->timeline.baseHidden = false;
    thumbs->generateVideoThumbnails();
    EXPECT_EQ(timeline.thumbnails.size(), 12u);
    EXPECT_EQ(thumbs->thumbGenSeq(), seq + 1);
}

TEST_F(TimelineThumbnailsMovies, AnHourLongMovieGets240PicturesAndABlankBaseTwelveCopies) {
    // At 5 fps the hour is only 18000 frames. Keyframes lie up to 60 s apart while the 240
    // pictures lie 15 s apart, so several pictures share one keyframe.
    const fs::path hour = greyMovie(dir, "hour.mp4", 3600, 5, 300);
    if (hour.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(hour));
    auto thumbs = make();
    thumbs->generateVideoThumbnails();
    ASSERT_TRUE(waitFor([&] { return timeline.thumbnails.size() == 240; }, 120000));

    // This track is built from a size and a colour instead of a file, and is used at once without
    // waiting for onReady.
    track = std::make_unique<VideoTrack>(QSizeF(320, 180), 120, Color::rgba(0, 1, 0, 1));
    const int seq = thumbs->thumbGenSeq();
    thumbs->generateVideoThumbnails();
    ASSERT_EQ(timeline.thumbnails.size(), 12u);
    for (const QImage &p : timeline.thumbnails)
        EXPECT_EQ(p, timeline.thumbnails[0]);
    EXPECT_EQ(thumbs->thumbGenSeq(), seq) << "no dense pass for a blank base";
}

TEST_F(TimelineThumbnailsMovies, AClipRangeIsMadeOnceAndServedAgainWhenTheClipReturns) {
    const fs::path movie = greyMovie(dir, "clip.mp4", 12);
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(movie));
    auto thumbs = make();
    annotations = {clipOf(movie, 1, 3)};
    thumbs->syncClipThumbnails();
    EXPECT_EQ(thumbs->clipJobsStarted(), 1);
    // Reading with at() also proves that the sync made an entry for annotation 0, as a missing key
    // would throw.
    EXPECT_TRUE(timeline.clipThumbs.at(0).empty()) << "nothing until the job returns";
    ASSERT_TRUE(waitFor([&] { return timeline.clipThumbs[0].size() == 8; }));
    // The range from 1 to 3 is cut into eight parts and each picture belongs to the middle of its
    // part: the first to 1.125 s, which is frame 33. As above, it may lie up to 16 levels behind
    // and never ahead.
    for (int i = 0; i < 8; ++i)
        EXPECT_LE((greyAt(1 + 2 * (i + 0.5) / 8, 30) -
                   greyOf(timeline.clipThumbs[0][std::size_t(i)]) + 256) %
                      256,
                  16);

    annotations[0].videoSrcOut = 4;
    thumbs->syncClipThumbnails();
    EXPECT_EQ(thumbs->clipJobsStarted(), 2) << "a new range, a new job";
    // The job for 1 to 4 may still be running. Going back to 1 to 3 finds that key in the cache,
    // so the strip is set within the sync and no third job starts.
    annotations[0].videoSrcOut = 3;
    thumbs->syncClipThumbnails();
    EXPECT_EQ(timeline.clipThumbs[0].size(), 8u) << "the old strip at once";
    EXPECT_EQ(thumbs->clipJobsStarted(), 2);
}

// A clip's whole-source strip shows only in the ghost of a trim being dragged: it is read once
// a drag wants it (a movie just opened decoded it beside its clip's strip and was drawn once
// more for it, with the same pixels), and its arrival repaints the dragged timeline.
TEST_F(TimelineThumbnailsMovies, AWholeSourceStripIsReadOnceADragWantsIt) {
    const fs::path movie = greyMovie(dir, "source.mp4", 12);
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(movie));
    auto thumbs = make();
    // A widget that is not shown gets no paint events, so the view needs a size and must be
    // visible for the count.
    timeline.resize(600, 120);
    timeline.show();
    // Counts paint events and returns false, so that the view still handles them. Qt forgets an
    // event filter when it is destroyed, so the fixture's timeline can outlive this local.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    timeline.installEventFilter(&counter);
    // Looks the entry up with find, since the index operator would add an empty one to the map
    // being checked.
    const auto sourceStrip = [&] {
        const auto it = timeline.clipSrcThumbs.find(0);
        return it != timeline.clipSrcThumbs.end() && !it->second.empty();
    };
    annotations = {clipOf(movie, 0, 12)};
    thumbs->syncClipThumbnails();
    ASSERT_TRUE(waitFor([&] { return !timeline.clipThumbs[0].empty(); }));
    // The pool is emptied and the finished results are then delivered; without both steps a source
    // strip still being decoded would pass for one never asked for.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QTest::qWait(20);
    thumbs->syncClipThumbnails();
    EXPECT_FALSE(sourceStrip()) << "no drag: not read";

    dragging = true;
    thumbs->syncClipThumbnails();
    // Paints caused by the sync itself are let through before the count is set to zero.
    QTest::qWait(20);
    counter.paints = 0;
    ASSERT_TRUE(waitFor(sourceStrip));
    // A repaint is only queued when the strip arrives, so the event loop needs a moment to deliver
    // it.
    QTest::qWait(50);
    EXPECT_GE(counter.paints, 1) << "the ghost shows the strip";
    EXPECT_EQ(timeline.clipSrcThumbs.at(0).size(), std::size_t(TimelineThumbnails::basePictures));

    dragging = false;
    thumbs->syncClipThumbnails();
    EXPECT_TRUE(sourceStrip()) << "kept once read";
}

TEST_F(TimelineThumbnailsMovies, TrimStepsWaitUntilTheRangeHoldsStill) {
    const fs::path movie = greyMovie(dir, "trim.mp4", 12);
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(movie));
    auto thumbs = make();
    annotations = {clipOf(movie, 0, 2)};

    // A drag: twenty trim steps 10 ms apart start no job; the range it rests on gets one.
    dragging = true;
    // Each step gives a new range, from 0 to 2 up to 0 to 3.9, and comes before the wait for a
    // still range is over.
    for (int i = 0; i < 20; ++i) {
        annotations[0].videoSrcOut = 2 + 0.1 * i;
        thumbs->syncClipThumbnails();
        QTest::qWait(10);
    }
    EXPECT_EQ(thumbs->clipJobsStarted(), 0);
    // No sync is called after the loop, so the one job has to start by itself from the event loop.
    ASSERT_TRUE(waitFor([&] { return thumbs->clipJobsStarted() == 1; }, 2000));
    const QString rest = TimelineThumbnails::rangeKey(
        annotations[0].videoObjectPath, TimelineThumbnails::visibleRange(annotations[0]));
    ASSERT_TRUE(waitFor([&] { return thumbs->cached(rest); }));
}

TEST_F(TimelineThumbnailsMovies, AJobWhoseRangeNobodyWantsAnyMoreDecodesNothing) {
    const fs::path movie = greyMovie(dir, "stale.mp4", 12);
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(movie));
    auto thumbs = make();
    annotations = {clipOf(movie, 0, 2)};
    thumbs->syncClipThumbnails();
    // The range 0 to 2 must be finished and cached first; otherwise going back to it below would
    // start a job of its own and disturb the counts.
    ASSERT_TRUE(waitFor([&] {
        return !thumbs->upgrading(
            TimelineThumbnails::rangeKey(annotations[0].videoObjectPath, {0, 2}));
    }));
    QThreadPool::globalInstance()->waitForDone();

    // The pool is held up while the clip is trimmed past a range and back.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With one thread, held by the task waiting on the gate, the job for 0 to 7 can only queue. It
    // is certain not to run before the clip has gone back to 0 to 2.
    pool->setMaxThreadCount(1);
    QSemaphore gate;
    pool->start([&] { gate.acquire(); });
    annotations[0].videoSrcOut = 7;
    thumbs->syncClipThumbnails();
    const QString stale = TimelineThumbnails::rangeKey(
        annotations[0].videoObjectPath, TimelineThumbnails::visibleRange(annotations[0]));
    annotations[0].videoSrcOut = 2; // cached: no job
    thumbs->syncClipThumbnails();
    gate.release();
    // A dropped job must also clear its upgrading mark, or the range would look as if it were on
    // its way for ever.
    ASSERT_TRUE(waitFor([&] { return !thumbs->upgrading(stale); }));
    // The global pool is shared by the whole process, so its limit is put back for the tests that
    // follow.
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(thumbs->clipJobsDropped(), 1);
    EXPECT_FALSE(thumbs->cached(stale));
}

TEST_F(TimelineThumbnailsMovies, AtMost64RangesAreKeptTheLeastRecentlyUsedGoingFirst) {
    // A keyframe at least every 30 frames keeps the 65 decodings of this test short.
    const fs::path movie = greyMovie(dir, "many.mp4", 4, 30, 30);
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(movie));
    auto thumbs = make();
    annotations = {clipOf(movie, 0, 0.5)};
    thumbs->syncClipThumbnails();
    const QString first = TimelineThumbnails::rangeKey(
        annotations[0].videoObjectPath, TimelineThumbnails::visibleRange(annotations[0]));
    ASSERT_TRUE(waitFor([&] { return thumbs->cached(first); }));
    for (int i = 1; i <= 64; ++i) {
        // A hundredth of a second is the smallest step that gives each range its own key.
        annotations[0].videoSrcOut = 0.5 + 0.01 * i;
        thumbs->syncClipThumbnails();
        const QString key = TimelineThumbnails::rangeKey(
            annotations[0].videoObjectPath, TimelineThumbnails::visibleRange(annotations[0]));
        ASSERT_TRUE(waitFor([&] { return thumbs->cached(key); })) << i;
        if (i == 32) {
            // The first range is used again: it is now recent.
            annotations[0].videoSrcOut = 0.5;
            thumbs->syncClipThumbnails();
        }
    }
    // The first range and 64 more make 65, so one had to go. Without its use at step 32 that would
    // have been the first; now the oldest is step 1, the range 0 to 0.51.
    EXPECT_EQ(thumbs->cachedRanges(), 64u);
    EXPECT_TRUE(thumbs->cached(first)) << "used at the 32nd step";
    EXPECT_FALSE(
        thumbs->cached(TimelineThumbnails::rangeKey(annotations[0].videoObjectPath, {0, 0.51})))
        << "the least recently used went";
}

// A movie opening reads its clip's strip before the clip is on the timeline: a sync from before
// the clip does not stop that reading, the clip finds its strip made (one reading of the range,
// not two), and the strip read in parts comes whole, each picture at its own time.
TEST_F(TimelineThumbnailsMovies, AStripReadAheadIsTheClipsOwnWholeAndInOrder) {
    const fs::path movie = greyMovie(dir, "ahead.mp4", 40);
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_TRUE(openTrack(movie));
    auto thumbs = make();
    const Annotation clip = clipOf(movie, 0, 40);
    const QString key =
        TimelineThumbnails::rangeKey(clip.videoObjectPath, TimelineThumbnails::visibleRange(clip));
    thumbs->readAhead(clip);
    EXPECT_EQ(thumbs->clipJobsStarted(), 1);
    // With no annotation nobody wants the range, which makes an ordinary queued job drop itself;
    // one started by readAhead must go on.
    thumbs->syncClipThumbnails(); // the timeline shows no clip yet
    thumbs->readAhead(clip);
    EXPECT_EQ(thumbs->clipJobsStarted(), 1) << "on its way already";
    ASSERT_TRUE(waitFor([&] { return !thumbs->upgrading(key); }));
    EXPECT_EQ(thumbs->clipJobsDropped(), 0);
    ASSERT_TRUE(thumbs->cached(key)) << "the sync before the clip stopped its reading";

    annotations = {clip};
    thumbs->syncClipThumbnails();
    const int wanted = TimelineThumbnails::clipWanted(40);
    // Guards the test itself: with no more pictures than parts, a wrong joining of the parts could
    // go unseen. Here 40 s wants 10 pictures.
    ASSERT_GT(wanted, TimelineThumbnails::readerParts) << "the strip is read in parts";
    ASSERT_EQ(timeline.clipThumbs[0].size(), std::size_t(wanted)) << "the strip at once";
    EXPECT_EQ(thumbs->clipJobsStarted(), 1);
    // The pictures belong to 2 s, 6 s, 10 s and so on, 120 frames apart, so parts joined in the
    // wrong order would show levels far outside the bound.
    for (int i = 0; i < wanted; ++i)
        EXPECT_LE((greyAt(40.0 * (i + 0.5) / wanted, 30) -
                   greyOf(timeline.clipThumbs[0][std::size_t(i)]) + 256) %
                      256,
                  16)
            << "picture " << i;
}

} // namespace
} // namespace pictavo
