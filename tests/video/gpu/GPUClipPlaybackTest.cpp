// GPU clip playback over a real movie on a canvas stand-in: the clip is handed over once its
// player is ready, its host shows at the object's place, the master clock follows real play,
// the overlay draws again when the canvas does and not on every tick, a moved object asks for a
// rebuild, and teardown gives everything back to the canvas.
#include "video/gpu/GPUClipPlayback.h"

#include "document/Annotation.h"

#include "../../support/EventuallyTrue.h"
#include "../sources/MediaFixtures.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::runTool;

TEST(GPUClipPlayback, PlaysAMovieObjectInStepAndHandsItBack) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    EXPECT_EQ(GPUClipPlayback::make({}, {}), nullptr);
    QTemporaryDir dir;
    const QString movie = dir.filePath("testsrc.mp4");
    ASSERT_FALSE(
        runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=6",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p", movie})
            .startsWith("FAILED"));
    QWidget canvas;
    canvas.resize(400, 300);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    std::vector<Annotation> list(3,
                                 Annotation(Tool::rect, {0, 0}, {10, 10}, Color::rgba(1, 0, 0, 1)));
    list[1].videoObjectPath = movie;
    list[1].videoSrcIn = 0;
    list[1].animTIn = 0;
    std::vector<int> handed;
    std::optional<int> split = -1;
    GPUClipPlayback::Canvas hooks;
    hooks.widget = &canvas;
    hooks.annotation = [&](int i) { return i >= 0 && i < int(list.size()) ? &list[i] : nullptr; };
    hooks.hostFrame = [](int) { return QRect(20, 30, 320, 240); };
    hooks.handOver = [&](const std::vector<int> &clips, std::optional<int> s) {
        handed = clips;
        split = s;
    };
    int overlayPaints = 0;
    hooks.paintSegment = [&](QPainter &, int, int, bool, const QRect &) { ++overlayPaints; };
    auto playback = GPUClipPlayback::make({{1, movie, 0, 6, 0, 6, 1}}, hooks);
    ASSERT_NE(playback, nullptr);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test::eventuallyTrue([&] {
        playback->sync(clock.elapsed() / 1000.0, 1, true);
        return playback->engaged();
    }));
    EXPECT_EQ(handed, std::vector<int>{1});
    EXPECT_EQ(split, 1);
    // Two seconds of play at the display's pace: the master clock keeps to the timeline.
    std::optional<double> shown;
    while (clock.elapsed() < 2000) {
        playback->sync(clock.elapsed() / 1000.0, 1, true);
        QTest::qWait(16);
    }
    shown = playback->clockTime();
    ASSERT_TRUE(shown.has_value());
    EXPECT_NEAR(*shown, clock.elapsed() / 1000.0, 0.25);
    // The ticks alone do not have the overlay draw its slice again (nothing it draws changed,
    // while the movie's frames do); a repaint of the canvas does.
    EXPECT_GT(overlayPaints, 0);
    const int paintsBefore = overlayPaints;
    int ticks = 0;
    QElapsedTimer more;
    more.start();
    while (more.elapsed() < 500) {
        playback->sync(clock.elapsed() / 1000.0, 1, true);
        QTest::qWait(16);
        ++ticks;
    }
    EXPECT_LT(overlayPaints - paintsBefore, std::max(ticks / 4, 2)) << ticks << " ticks";
    const int paintsAfterTicks = overlayPaints;
    canvas.update();
    EXPECT_TRUE(test::eventuallyTrue([&] { return overlayPaints > paintsAfterTicks; }));
    const auto items = playback->debugItems(clock.elapsed() / 1000.0);
    EXPECT_EQ(items[0]["status"], 1);
    EXPECT_EQ(items[0]["active"], true);
    const auto snapshot = playback->pauseAndSnapshot();
    ASSERT_TRUE(snapshot.has_value());

    list[1].animTIn = 0.002;
    playback->sync(2.1, 1, true);
    EXPECT_TRUE(playback->needsRebuild());

    playback->teardown();
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(split, std::nullopt);
    EXPECT_TRUE(canvas.children().isEmpty());
}
