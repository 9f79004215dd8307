// Two movie objects played on the GPU over a real canvas, with annotations below, between and
// above them: the window, grabbed from the X server while the movies stand at 1.5 s and 3.2 s,
// shows what the canvas draws of the same frames itself, with and without a colour grade; after
// the teardown the canvas draws everything again.
#include "video/gpu/GPUCanvasHooks.h"

#include "canvas/CanvasView.h"
#include "document/Annotation.h"
#include "video/playback/MoviePlayer.h"

#include "../../platform/EncodedImageReaders.h"
#include "../../support/EventuallyTrue.h"
#include "../sources/MediaFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::runTool;

namespace {

QImage grabWindow(const QWidget &window, const QString &path) {
    QApplication::processEvents();
    if (runTool("import", {"-window", QString::number(window.winId()), path}).startsWith("FAILED"))
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

Annotation shapeAt(double x, double y, double w, double h, Color c) {
    Annotation a(Tool::rect, {x, y}, {x + w, y + h}, c);
    a.filled = true;
    a.lineWidth = 3;
    return a;
}

Annotation movieAt(const QString &path, double x, double y, double w, double h) {
    Annotation a(Tool::object, {x, y}, {x + w, y + h}, Color::rgba(0, 0, 0));
    a.videoObjectPath = path;
    a.videoSrcIn = 0;
    a.animTIn = 0;
    return a;
}

} // namespace

TEST(GPUCanvasPlayback, WindowGrabEqualsTheCanvasDrawingTheSameFrames) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir dir;
    const QString colours = dir.filePath("colours.mp4"), testsrc = dir.filePath("testsrc2.mp4");
    // A colour a second, and a picture that changes every frame.
    ASSERT_FALSE(runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                    "color=c=red:s=160x120:r=30:d=6,hue=h='60*floor(t)'", "-c:v",
                                    "libx264", "-pix_fmt", "yuv420p", colours})
                     .startsWith("FAILED"));
    ASSERT_FALSE(
        runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=6",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p", testsrc})
            .startsWith("FAILED"));
    struct Case {
        const char *name;
        bool graded;
        double at;
    };
    const Case cases[] = {{"no grade at 1.5 s", false, 1.5}, {"graded at 3.2 s", true, 3.2}};
    // One canvas for both, as the editor rebuilds the playback on the canvas it has.
    QImage base(400, 300, QImage::Format_ARGB32_Premultiplied);
    base.fill(qRgb(40, 40, 48));
    CanvasView view(CapturedImage{base, QSizeF(400, 300), false});
    view.document().framing.bgPadding = 0;
    view.document().framing.bgCorner = 0;
    view.document().framing.bgShadowSpecs.clear();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.viewState().videoObjectFrames.clear();
        std::vector<Annotation> list = {
            shapeAt(10, 10, 200, 120, Color::rgba(0.9, 0.8, 0.1)), // below both movies
            movieAt(colours, 30, 40, 160, 120),
            shapeAt(150, 100, 120, 60, Color::rgba(0.1, 0.7, 0.9, 0.7)), // between them
            movieAt(testsrc, 200, 140, 160, 120),
            shapeAt(180, 20, 60, 250, Color::rgba(0.9, 0.2, 0.6)), // above both
        };
        if (c.graded) {
            list[3].clipColorSaturation = 0.4;
            list[3].clipColorContrast = 1.3;
            list[3].clipColorTemperature = 0.6;
            list[1].clipColorCurve = {{0, 0.1}, {0.5, 0.4}, {1, 0.9}};
        }
        view.document().setAnnotations(list);
        view.document().videoTime = 0;
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        std::vector<GPUClipSync::Clip> clips = {{1, colours, 0, 6, 0, 6, 1},
                                                {3, testsrc, 0, 6, 0, 6, 1}};
        auto playback = GPUClipPlayback::make(clips, GPUCanvasHooks::of(view));
        ASSERT_NE(playback, nullptr);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(test::eventuallyTrue([&] {
            playback->sync(clock.elapsed() / 1000.0, 1, true);
            return playback->engaged();
        }));
        EXPECT_EQ(view.viewState().gpuFrontSplit, 1);
        EXPECT_EQ(view.viewState().gpuClipIndices, (std::set<std::int64_t>{1, 3}));
        while (clock.elapsed() < c.at * 1000) {
            view.document().videoTime = clock.elapsed() / 1000.0;
            playback->sync(clock.elapsed() / 1000.0, 1, true);
            view.update();
            QTest::qWait(15);
        }
        // A correction seek still on its way (a loaded machine drifts) leaves no resting time
        // until it lands.
        std::optional<double> t;
        ASSERT_TRUE(test::eventuallyTrue([&] {
            t = playback->pauseAndSnapshot();
            return t.has_value();
        }));
        view.document().videoTime = *t;
        // Standing still: a few ticks for the last frames to reach the surfaces.
        for (int i = 0; i < 10; ++i) {
            playback->sync(*t, 1, false);
            view.update();
            QTest::qWait(20);
        }
        // The X server holds the surfaces' pixels once the window's composition has gone
        // through, and a paused player's last frame may still be on its way from the decoder:
        // grabbed for half a second and until both movies show (a movie pixel is never pure
        // black here), or until the time is up.
        const auto bothShown = [&](const QImage &grab) {
            for (int index : {1, 3}) {
                const QPoint centre = view.gpuHostFrame(index).center() + QPoint(30, 0);
                if (grab.isNull() || (grab.pixel(centre) & 0xffffff) == 0)
                    return false;
            }
            return true;
        };
        QImage gpu;
        QElapsedTimer waited;
        waited.start();
        do {
            playback->sync(*t, 1, false);
            QTest::qWait(50);
            gpu = grabWindow(view, dir.filePath("gpu.png"));
        } while ((!bothShown(gpu) || waited.elapsed() < 500) && waited.elapsed() < 3000);
        ASSERT_FALSE(gpu.isNull());
        EXPECT_TRUE(bothShown(gpu)) << waited.elapsed() << " ms";
        // The same frames drawn by the canvas: each movie's frame at its player's time.
        // Each player stands at its own time (within the drift the sync allows): the surface
        // shows the frame there.
        const nlohmann::json items = playback->debugItems(*t);
        std::vector<std::unique_ptr<TrackPlayer>> readers;
        std::vector<double> playerTimes;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const GPUClipSync::Clip &clip = clips[i];
            ASSERT_EQ(items[i]["i"], clip.index);
            readers.push_back(MoviePlayer::make(clip.path.toStdString()));
            readers.back()->load();
            playerTimes.push_back(items[i]["playerT"].get<double>());
        }
        playback->teardown();
        EXPECT_TRUE(view.viewState().gpuClipIndices.empty());
        EXPECT_FALSE(view.viewState().gpuFrontSplit.has_value());
        // The canvas draws each movie's frame at its player's time (the canvas grades it with
        // the clip's settings). A paused player's time and the frame its surface last took can
        // lie a frame apart on a loaded machine (the clock test holds them to that frame), so
        // the neighbouring frames are drawn too and the closest picture counts.
        const auto cpuWith = [&](int step1, int step3) {
            std::map<std::int64_t, QImage> frames;
            const int steps[] = {step1, step3};
            for (std::size_t i = 0; i < clips.size(); ++i) {
                const double at = std::max(0.0, playerTimes[i] + steps[i] / 30.0);
                std::optional<QImage> frame = readers[i]->frameAccurate(at);
                if (!frame)
                    return QImage();
                frames[clips[i].index] = *frame;
            }
            view.viewState().videoObjectFrames = frames;
            view.update();
            QTest::qWait(100);
            return grabWindow(view, dir.filePath("cpu.png"));
        };
        QImage cpu = cpuWith(0, 0);
        ASSERT_FALSE(cpu.isNull());
        for (int step1 : {0, -1, 1})
            for (int step3 : {0, -1, 1}) {
                if (test::psnr(gpu, cpu) >= 35.0)
                    break;
                if (const QImage other = cpuWith(step1, step3);
                    !other.isNull() && test::psnr(gpu, other) > test::psnr(gpu, cpu))
                    cpu = other;
            }
        if (const QByteArray out = qgetenv("PICTAVO_GPU_SNAPSHOTS"); !out.isEmpty()) {
            gpu.save(QString::fromUtf8(out) + "/gpu-" + QString::number(c.at) + ".png");
            cpu.save(QString::fromUtf8(out) + "/cpu-" + QString::number(c.at) + ".png");
        }
        EXPECT_GE(test::psnr(gpu, cpu), 35.0);
        // The annotation above the movies was drawn over them, not under: a point of it inside
        // the second movie's frame (document point 210, 200).
        const QRect second = view.gpuHostFrame(3);
        const double scale = second.width() / 160.0;
        const QRgb above = gpu.pixel(second.topLeft() + QPoint(int(10 * scale), int(60 * scale)));
        EXPECT_GT(qRed(above), 150);
        EXPECT_LT(qGreen(above), 120);
    }
}
