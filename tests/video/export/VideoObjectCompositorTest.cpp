#include "video/export/VideoObjectCompositor.h"

#include "../sources/MediaFixtures.h"
#include "canvas/CanvasView.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// colours.mov: 4 s at 30 fps, red, lime, blue, yellow, one a second; steps.gif: red, lime, blue
// starting at 0, 0.1 and 0.3 s, 0.5 s in all.
std::filesystem::path objectFixture(const char *name) {
    static const QString d = [] {
        static QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QString graph;
        const char *colours[] = {"red", "lime", "blue", "yellow"};
        for (int i = 0; i < 4; ++i)
            graph += QString("color=c=%1:s=64x48:r=30:d=1[c%2];").arg(colours[i]).arg(i);
        graph += "[c0][c1][c2][c3]concat=n=4";
        QString out = test::runTool("ffmpeg",
                                    {"-v", "error", "-y", "-filter_complex", graph, "-c:v",
                                     "libx264", "-pix_fmt", "yuv420p", d + "colours.mov"},
                                    true);
        if (out.startsWith("FAILED"))
            ADD_FAILURE() << out.toStdString();
        out = test::runTool("convert",
                            {"-size", "8x8", "-delay", "10", "xc:red", "-delay", "20", "xc:lime",
                             "-delay", "20", "xc:blue", "-loop", "0", d + "steps.gif"},
                            true);
        if (out.startsWith("FAILED"))
            ADD_FAILURE() << out.toStdString();
        return d;
    }();
    return std::filesystem::path(d.toStdString()) / name;
}

QColor objColour(const QImage &image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// H.264 moves a colour a little; a wrong second is far away.
bool objNear(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

CanvasView objCanvas() {
    QImage base(64, 48, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::black);
    return CanvasView(CapturedImage{base, QSizeF(64, 48), false});
}

VideoObjectInfo objInfo(const char *fixture) {
    VideoObjectInfo o;
    o.index = 0;
    o.path = objectFixture(fixture).string();
    return o;
}

} // namespace

// The local media time of a used range and of a looping object.
TEST(VideoObjectCompositor, LocalTimesOfRangesAndLoops) {
    VideoObjectInfo range;
    range.srcIn = 1;
    range.srcOut = 3;
    VideoObjectInfo loop;
    loop.tIn = 2;
    const struct {
        const VideoObjectInfo &o;
        double t, local;
    } cases[] = {
        {range, -1, 1},      {range, 0, 1},     {range, 1.5, 2.5},
        {range, 2.9, 2.966}, {range, 9, 2.966}, // holds its last frame
        {loop, 0, 0},        {loop, 2, 0},      {loop, 3, 1},
        {loop, 6.5, 0.5}, // restarts after each length (4 s)
    };
    for (const auto &c : cases)
        EXPECT_NEAR(VideoObjectCompositor::localTime(c.o, 4, c.t), c.local, 1e-9) << c.t;
}

TEST(VideoObjectCompositor, SpansMakeTheLongestDuration) {
    EXPECT_EQ(VideoObjectCompositor::prepare({})->maxDur(), 0);
    VideoObjectInfo range = objInfo("colours.mov");
    range.srcIn = 1;
    range.srcOut = 3;
    range.tIn = 1.5;
    VideoObjectInfo loop = objInfo("colours.mov");
    EXPECT_NEAR(VideoObjectCompositor::prepare({range})->maxDur(), 3.5, 1e-9);
    EXPECT_NEAR(VideoObjectCompositor::prepare({range, loop})->maxDur(), 4, 0.05);
    VideoObjectInfo missing = objInfo("colours.mov");
    missing.path = "/nonexistent/none.mov";
    EXPECT_NEAR(VideoObjectCompositor::prepare({missing})->maxDur(), 0.1, 1e-9);
}

// A used range 1–3 s plays seconds 1 … 2.966 and then holds; going back makes a new reader,
// going forward keeps it.
TEST(VideoObjectCompositor, MovieRangeFramesAndReaderReuse) {
    CanvasView canvas = objCanvas();
    VideoObjectInfo o = objInfo("colours.mov");
    o.index = 3;
    o.srcIn = 1;
    o.srcOut = 3;
    auto c = VideoObjectCompositor::prepare({o});
    const auto frameAt = [&](double t) {
        c->setFrames(canvas, t);
        return objColour(canvas.viewState().videoObjectFrames.at(3));
    };
    EXPECT_TRUE(objNear(frameAt(0.2), Qt::green));
    EXPECT_TRUE(objNear(frameAt(1.2), Qt::blue));
    EXPECT_TRUE(objNear(frameAt(5), Qt::blue)); // held at 2.966, not yellow
    EXPECT_EQ(c->readersMade(), 1);
    EXPECT_TRUE(objNear(frameAt(0.1), Qt::green));
    EXPECT_EQ(c->readersMade(), 2);
}

// In video mode an object shows only inside its window; on a still canvas always.
TEST(VideoObjectCompositor, DisplayWindowInVideoMode) {
    CanvasView canvas = objCanvas();
    VideoObjectInfo o = objInfo("colours.mov");
    o.tIn = 4;
    o.tOut = 6;
    auto c = VideoObjectCompositor::prepare({o});
    auto &frames = canvas.viewState().videoObjectFrames;
    canvas.document().videoTime = 0;
    for (const auto &[t, shown] : std::vector<std::pair<double, bool>>{
             {3.9, false}, {3.9995, true}, {6.0005, true}, {6.01, false}}) {
        c->setFrames(canvas, t);
        EXPECT_EQ(frames.count(0), shown ? 1u : 0u) << t;
    }
    canvas.document().videoTime.reset();
    c->setFrames(canvas, 3.9);
    EXPECT_EQ(frames.count(0), 1u);
    // A looping object holds its first frame until its display start.
    EXPECT_TRUE(objNear(objColour(frames.at(0)), Qt::red));
}

TEST(VideoObjectCompositor, GifFramesByStartTimeAndLoop) {
    CanvasView canvas = objCanvas();
    auto c = VideoObjectCompositor::prepare({objInfo("steps.gif")});
    const auto frameAt = [&](double t) {
        c->setFrames(canvas, t);
        return objColour(canvas.viewState().videoObjectFrames.at(0));
    };
    EXPECT_EQ(frameAt(0.25), QColor(Qt::green));
    EXPECT_EQ(frameAt(0.35), QColor(Qt::blue));
    EXPECT_EQ(frameAt(0.55), QColor(Qt::red));
}

// An object with annotations of its own is drawn through its nested canvas: the annotation is on
// the frame, and without a saved framing there is no padding around the picture.
TEST(VideoObjectCompositor, NestedObjectDrawsItsAnnotationsWithoutPadding) {
    CanvasView canvas = objCanvas();
    VideoObjectInfo o = objInfo("colours.mov");
    o.nested = {Annotation(Tool::rect, {0, 0}, {10, 10}, Color::rgba(0, 0, 0))};
    auto c = VideoObjectCompositor::prepare({o});
    c->setFrames(canvas, 0.5);
    const QImage &frame = canvas.viewState().videoObjectFrames.at(0);
    EXPECT_EQ(frame.size(), QSize(64, 48));
    EXPECT_TRUE(objNear(frame.pixelColor(63, 47), Qt::red)); // the corner is the picture's
    EXPECT_TRUE(objNear(frame.pixelColor(60, 2), Qt::red));
}
