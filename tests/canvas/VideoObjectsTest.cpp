/*
 * Tests how movies become objects on the canvas. The first tests take the rules by themselves:
 * size, refusal of paths that aren't regular files, timing, source range, frame cropping and the
 * renewal of the background balance. The VideoObjectFiles tests then make real movies with ffmpeg,
 * add them to a CanvasView and read back the annotations; they are skipped when no movie could be
 * made. Whether the document has a video time decides between a timed clip and an untimed object.
 */
#include "canvas/interaction/VideoObjectInsertion.h"

#include "FifoTrap.h"
#include "canvas/CanvasView.h"
#include "document/payload/CapturedImage.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

TEST(VideoObjects, SizesAreAtMostSixTenthsOfTheShorterSideAndNeverBelow48) {
    // The limit for the longer side is 0.6 of the canvas's shorter side, or 48 if that is more,
    // and a frame is scaled down to it but never up. For 1920x1080 on 1000x800 the limit is 480,
    // giving 480x270. On a 50x50 canvas 0.6 would give 30, so 48 applies and 200x100 becomes
    // 48x24. An empty frame size falls back to 320x180.
    struct Case {
        QSize frame;
        QSizeF canvas;
        QSizeF size;
    } cases[] = {
        {{1920, 1080}, {1000, 800}, {480, 270}}, {{40, 30}, {1000, 800}, {40, 30}},
        {{40, 30}, {10, 10}, {40, 30}},          {{200, 100}, {50, 50}, {48, 24}},
        {{0, 0}, {1000, 1000}, {320, 180}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VideoObjectInsertion::objectSize(c.frame, c.canvas), c.size) << c.frame.width();
}

// A FIFO named like a movie (dropped, or sent with addVideoObject) is refused at once: asking a
// picture reader about it first used to block the main thread until someone wrote to it.
TEST(VideoObjects, AFifoNamedLikeAMovieIsRefusedWithoutWaitingForAWriter) {
    test::FifoTrap fifo("clip.mov");
    ASSERT_TRUE(fifo.made());
    // Besides the FIFO, a device that never runs out of bytes and a folder: neither is a regular
    // file, and both must be refused just as promptly.
    struct Case {
        fs::path path;
    } cases[] = {{fifo.path()}, {"/dev/zero"}, {fs::path(fifo.path()).parent_path()}};
    for (const Case &c : cases) {
        std::optional<VideoObjectInsertion::Movie> movie;
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] {
            movie = VideoObjectInsertion::readMovie(c.path);
        })) << c.path;
        EXPECT_FALSE(movie) << c.path;
    }
}

TEST(VideoObjects, TimedClipsAndReplacedRanges) {
    // The clip starts at the playhead and runs for the movie's length, 3.5 + 10 = 13.5, with its
    // source range counted from 0.
    const auto t = VideoObjectInsertion::timing(3.5, 10);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->tIn, 3.5);
    EXPECT_EQ(t->tOut, 13.5);
    EXPECT_EQ(t->srcIn, 0);
    EXPECT_EQ(t->srcOut, 10);
    EXPECT_FALSE(VideoObjectInsertion::timing(std::nullopt, 10)) << "image mode";
    // A movie of 0.05 s is too short to become a clip, and a playhead before 0 is taken as 0.
    EXPECT_FALSE(VideoObjectInsertion::timing(1, 0.05));
    EXPECT_EQ(VideoObjectInsertion::timing(-2, 1)->tIn, 0);

    Annotation clip(Tool::object, {0, 0}, {1, 1}, Color::rgba(1, 1, 1));
    clip.videoSrcIn = 0;
    clip.videoSrcOut = 4;
    clip.animTIn = 1;
    clip.animTOut = 5;
    // The new range starts at the old source in and lasts as long as the clip or the new movie,
    // whichever is shorter: 2.5 of 4, then 4 of 10. With a source in of -1 the object is untimed
    // and has no range to carry over.
    EXPECT_EQ(VideoObjectInsertion::replacedRange(clip, 2.5), std::make_pair(0.0, 2.5));
    EXPECT_EQ(VideoObjectInsertion::replacedRange(clip, 10), std::make_pair(0.0, 4.0));
    clip.videoSrcIn = -1;
    EXPECT_FALSE(VideoObjectInsertion::replacedRange(clip, 10));
}

TEST(VideoObjects, ACropOnAFrameAtHalfTheFullSizeIsHalved) {
    QImage frame(960, 540, QImage::Format_RGB32);
    frame.fill(Qt::black);
    // Red fills x 100 to 299 and y 50 to 149, which is the crop below at half size. Both far
    // corners of the cut are checked, so an offset of one pixel would show up as black.
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 300; ++x)
            frame.setPixelColor(x, y, Qt::red);
    // The crop is given in the coordinates of the full 1920x1080 picture, and the frame is half
    // that, so 200, 100, 400x200 becomes 100, 50, 200x100.
    const QImage cut =
        CanvasView::cropVideoFrame(frame, QRectF(200, 100, 400, 200), QSizeF(1920, 1080));
    EXPECT_EQ(cut.size(), QSize(200, 100));
    EXPECT_EQ(cut.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(cut.pixelColor(199, 99), QColor(Qt::red));
    EXPECT_EQ(CanvasView::cropVideoFrame(frame, std::nullopt, {1920, 1080}).size(), frame.size());
    EXPECT_EQ(CanvasView::cropVideoFrame(frame, QRectF(5000, 5000, 10, 10), {1920, 1080}).size(),
              frame.size())
        << "a crop outside the frame leaves it whole";
}

TEST(VideoObjects, TheBalanceIsDroppedOncePerFifthOfASecond) {
    QImage base(200, 100, QImage::Format_RGB32);
    base.fill(Qt::white);
    CanvasView canvas(CapturedImage(base, QSizeF(200, 100)));
    canvas.document().framing.bgAutoBalance = true;
    // The bucket is the video time times 5, rounded down: 0.39 gives 1 and keeps the cached
    // rectangle, 0.41 gives 2 and drops it.
    canvas.viewState().lastBalanceFrameBucket = 1;
    const QRectF balanced(1, 2, 3, 4);
    canvas.document().cachedBalancedRect = balanced;
    canvas.document().videoTime = 0.39;
    canvas.invalidateBalanceForFrame();
    EXPECT_EQ(canvas.document().cachedBalancedRect, balanced);
    canvas.document().videoTime = 0.41;
    canvas.invalidateBalanceForFrame();
    EXPECT_FALSE(canvas.document().cachedBalancedRect);
    EXPECT_EQ(canvas.viewState().lastBalanceFrameBucket, 2);
    canvas.document().cachedBalancedRect = balanced;
    // Going back counts as well: 0.19 is bucket 0, and any difference from the last bucket drops
    // the rectangle, not just a higher number.
    canvas.document().videoTime = 0.19;
    canvas.invalidateBalanceForFrame();
    EXPECT_EQ(canvas.viewState().lastBalanceFrameBucket, 0);
    EXPECT_FALSE(canvas.document().cachedBalancedRect);
}

class VideoObjectFiles : public ::testing::Test {
protected:
    // The canvas starts in image mode, with no video time. Tests that want timed clips set one
    // before adding a movie. Toasts and added clips are collected through the callbacks so that
    // tests can count them.
    void SetUp() override {
        QImage base(1000, 800, QImage::Format_RGB32);
        base.fill(Qt::white);
        canvas = std::make_unique<CanvasView>(CapturedImage(base, QSizeF(1000, 800)));
        canvas->insertion().showToast = [this](const QString &t) { toasts.push_back(t); };
        canvas->onVideoClipAdded = [this](const QString &p) { clipsAdded.push_back(p); };
    }
    // A movie of `seconds` made by ffmpeg; empty when ffmpeg is missing.
    fs::path movie(const QString &name, double seconds, QString size = "1920x1080") {
        const QString path = dir.filePath(name);
        QProcess p;
        p.start("ffmpeg",
                {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 QStringLiteral("testsrc2=size=%1:rate=2:duration=%2").arg(size).arg(seconds),
                 "-pix_fmt", "yuv420p", path});
        // A program that is missing, takes over a minute or exits with an error gives an empty
        // path alike, and the tests take that as a reason to skip.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return fs::path(path.toStdString());
    }
    const std::vector<Annotation> &annotations() const { return canvas->document().annotations(); }

    // Declared before the canvas and so destroyed after it: the movies stay on disk for as long as
    // the canvas exists.
    QTemporaryDir dir;
    std::unique_ptr<CanvasView> canvas;
    std::vector<QString> toasts, clipsAdded;
};

TEST_F(VideoObjectFiles, AMovieInVideoModeBecomesATimedClipThatUndoRemoves) {
    const fs::path m = movie("ten.mp4", 10);
    if (m.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    canvas->document().videoTime = 3.5;
    canvas->addVideoObject(m, QPointF(500, 400));
    ASSERT_EQ(annotations().size(), 1u);
    const Annotation &a = annotations()[0];
    EXPECT_EQ(a.videoObjectPath.toStdString(), m.string());
    // The object is centred on the given point: 480x270 around (500, 400) runs from (260, 265) to
    // (740, 535).
    EXPECT_EQ(a.start, QPointF(260, 265));
    EXPECT_EQ(a.end, QPointF(740, 535));
    EXPECT_DOUBLE_EQ(a.animTIn, 3.5);
    // The length is read from the encoded file, hence the tolerance here and for the source's out.
    EXPECT_NEAR(a.animTOut, 13.5, 0.05);
    EXPECT_EQ(a.videoSrcIn, 0);
    EXPECT_NEAR(a.videoSrcOut, 10, 0.05);
    EXPECT_FALSE(a.clipAudioOn);
    EXPECT_TRUE(a.imagePNG);
    EXPECT_EQ(canvas->document().selection(), std::set<std::int64_t>{0});
    EXPECT_EQ(clipsAdded.size(), 1u);
    EXPECT_TRUE(canvas->hasVideoObjects());
    // A single undo takes back the whole insertion.
    canvas->undo();
    EXPECT_TRUE(annotations().empty());
    EXPECT_FALSE(canvas->hasVideoObjects());
}

TEST_F(VideoObjectFiles, InImageModeTheObjectIsUntimedAndAPictureIsRefused) {
    const fs::path m = movie("small.mp4", 1, "40x30");
    if (m.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    canvas->addVideoObject(m, QPointF(100, 100));
    ASSERT_EQ(annotations().size(), 1u);
    EXPECT_EQ(annotations()[0].end - annotations()[0].start, QPointF(40, 30));
    // -1 marks an object without a source range, and the callback for added clips isn't called for
    // one.
    EXPECT_EQ(annotations()[0].videoSrcIn, -1);
    EXPECT_TRUE(clipsAdded.empty());

    QImage still(64, 64, QImage::Format_RGB32);
    still.fill(Qt::red);
    const QString png = dir.filePath("still.mov"); // a picture whatever its name says
    ASSERT_TRUE(still.save(png, "PNG"));
    // The refusal adds no annotation and shows a single toast.
    canvas->addVideoObject(fs::path(png.toStdString()), QPointF(10, 10));
    EXPECT_EQ(annotations().size(), 1u);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], QString::fromUtf8("動画を読み込めませんでした"));
}

TEST_F(VideoObjectFiles, ReplacingATimedClipsSourceKeepsItsSpan) {
    const fs::path four = movie("four.mp4", 4, "160x90"),
                   shorter = movie("short.mp4", 2.5, "160x90"),
                   longer = movie("long.mp4", 10, "160x90");
    if (four.empty() || shorter.empty() || longer.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    canvas->document().videoTime = 0;
    canvas->addVideoObject(four, QPointF(500, 400));
    // The 2.5 s movie can't fill the 4 s clip, so the source range shrinks to it.
    EXPECT_TRUE(canvas->debugReplaceVideoObjectSource(0, shorter));
    EXPECT_NEAR(annotations()[0].videoSrcOut, 2.5, 0.05);
    // The longer movie brings the range back to 4, not 2.5 and not 10: the limit is the clip's
    // span on the timeline, which the shorter source didn't change.
    EXPECT_TRUE(canvas->debugReplaceVideoObjectSource(0, longer));
    EXPECT_NEAR(annotations()[0].videoSrcOut, 4, 0.05);
    EXPECT_EQ(annotations()[0].videoSrcIn, 0);
    // Both an index outside the list and a file that doesn't exist are answered with false.
    EXPECT_FALSE(canvas->debugReplaceVideoObjectSource(3, longer));
    EXPECT_FALSE(canvas->debugReplaceVideoObjectSource(0, fs::path("/nonexistent.mp4")));
}

} // namespace
} // namespace pictavo
