// The master clock of GPU clip playback against the frame its surface shows: a movie whose
// colour spells its frame number plays for two real seconds; at every tick after that the clock
// lies within a frame (1/30 s) of the shown frame's time, and so does the paused snapshot. The
// clip starts at 0.5 s on the timeline from 1 s of its source.
#include "video/gpu/GPUClipPlayback.h"

#include "document/Annotation.h"
#include "video/gpu/GPUPassthroughView.h"

#include "../../support/EventuallyTrue.h"
#include "../sources/MediaFixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::runTool;

namespace {

// Frame n is flat: red (n mod 32) × 8, green (n div 32) × 32: coarse steps that survive H.264.
int frameNumberOf(QRgb shown) {
    return int(std::lround(qRed(shown) / 8.0)) + 32 * int(std::lround(qGreen(shown) / 32.0));
}

} // namespace

TEST(GPUClipClock, ClockAndSnapshotStayWithinAFrameOfTheShownFrame) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir dir;
    const QString movie = dir.filePath("numbered.mp4");
    ASSERT_FALSE(runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                    "color=c=black:s=64x64:r=30:d=5,format=rgb24,"
                                    "geq=r='mod(N,32)*8':g='floor(N/32)*32':b=128",
                                    "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv444p", movie})
                     .startsWith("FAILED"));
    QWidget canvas;
    canvas.resize(200, 200);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    std::vector<Annotation> list(1,
                                 Annotation(Tool::object, {0, 0}, {64, 64}, Color::rgba(0, 0, 0)));
    list[0].videoObjectPath = movie;
    list[0].videoSrcIn = 1;
    list[0].animTIn = 0.5;
    GPUClipPlayback::Canvas hooks;
    hooks.widget = &canvas;
    hooks.annotation = [&](int i) { return i == 0 ? &list[0] : nullptr; };
    hooks.hostFrame = [](int) { return QRect(10, 10, 64, 64); };
    hooks.handOver = [](const std::vector<int> &, std::optional<int>) {};
    hooks.paintSegment = [](QPainter &, int, int, bool, const QRect &) {};
    auto playback = GPUClipPlayback::make({{0, movie, 1, 5, 0.5, 4.5, 1}}, hooks);
    ASSERT_NE(playback, nullptr);
    auto *surface = canvas.findChild<GPUPassthroughView *>();
    ASSERT_NE(surface, nullptr);
    // The shown frame's time on the timeline: source 1 s shows at 0.5 s.
    const auto shownFrameTime = [&] {
        const QImage shown = surface->grabFramebuffer();
        return 0.5 + frameNumberOf(shown.pixel(shown.width() / 2, shown.height() / 2)) / 30.0 - 1;
    };
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test::eventuallyTrue([&] {
        playback->sync(clock.elapsed() / 1000.0, 1, true);
        return playback->engaged();
    }));
    while (clock.elapsed() < 2000) {
        playback->sync(clock.elapsed() / 1000.0, 1, true);
        QTest::qWait(16);
    }
    int ticks = 0;
    // Half a second of ticks, longer on a machine too busy to give a dozen in that time.
    while (clock.elapsed() < 2500 || (ticks <= 10 && clock.elapsed() < 8000)) {
        // The sync picks the frame shown; the clock read after it has run on by the time between
        // the two, which a frame's boundary can fall into.
        QElapsedTimer sinceSync;
        sinceSync.start();
        playback->sync(clock.elapsed() / 1000.0, 1, true);
        const std::optional<double> t = playback->clockTime();
        const double skew = sinceSync.nsecsElapsed() / 1e9;
        ASSERT_TRUE(t.has_value());
        EXPECT_LE(std::abs(*t - shownFrameTime()), 1 / 30.0 + skew + 1e-6) << "at " << *t;
        ++ticks;
        QTest::qWait(16);
    }
    EXPECT_GT(ticks, 10);
    const std::optional<double> snapshot = playback->pauseAndSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    playback->sync(*snapshot, 1, false);
    EXPECT_LE(std::abs(*snapshot - shownFrameTime()), 1 / 30.0 + 1e-6);
    EXPECT_GT(*snapshot, 2.4);
    playback->teardown();
}
