// GPU clip playback over a real movie on a canvas stand-in: the clip is handed over once its
// player is ready, its host shows at the object's place, the master clock keeps to the timeline,
// the overlay draws again when the canvas does and not on every tick, a moved object asks for a
// rebuild, and teardown gives everything back to the canvas.
#include "video/gpu/GPUClipPlayback.h"

#include "document/Annotation.h"

#include "../../support/EventuallyTrue.h"
#include "../sources/MediaFixtures.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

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
    // The players' host clock is the test's: it moves a display frame a tick, and the timeline
    // with it.
    constexpr double frame = 1.0 / 60;
    constexpr double start = 500.0;
    auto host = std::make_shared<std::atomic<double>>(start);
    hooks.hostTime = [host] { return host->load(); };
    auto playback = GPUClipPlayback::make({{1, movie, 0, 6, 0, 6, 1}}, hooks);
    ASSERT_NE(playback, nullptr);
    int tick = 0;
    double outT = 0;
    const auto nextTick = [&](int waitMs) {
        outT = tick++ * frame;
        host->store(start + outT);
        playback->sync(outT, 1, true);
        QTest::qWait(waitMs);
    };

    // Engaged once the player shows its frame, or a second in at the latest.
    while (!playback->engaged() && tick <= 600)
        nextTick(1);
    ASSERT_TRUE(playback->engaged()) << "not engaged ten seconds in";
    EXPECT_EQ(handed, std::vector<int>{1});
    EXPECT_EQ(split, 1);
    // The movie opens on a thread of its own, however long that takes here: the clock stands
    // meanwhile.
    ASSERT_TRUE(
        test::eventuallyTrue([&] { return playback->debugItems(outT)[0]["status"] == 1; }, 10000))
        << "the movie never opened";
    const int seeksAtStart = playback->seekCount();
    // Two seconds of play at the display's pace: the master clock keeps to the timeline, frame
    // for frame, on its own (no correction seeks).
    for (const int end = tick + 120; tick < end;)
        nextTick(1);
    const std::optional<double> shown = playback->clockTime();
    ASSERT_TRUE(shown.has_value());
    EXPECT_NEAR(*shown, outT, 1e-6);
    EXPECT_EQ(playback->seekCount(), seeksAtStart) << "the player's clock needed correcting";
    // The ticks alone do not have the overlay draw its slice again (nothing it draws changed,
    // while the movie's frames do); a repaint of the canvas does.
    EXPECT_GT(overlayPaints, 0);
    const int paintsBefore = overlayPaints;
    constexpr int ticks = 30;
    for (int i = 0; i < ticks; ++i)
        nextTick(16);
    EXPECT_LT(overlayPaints - paintsBefore, std::max(ticks / 4, 2)) << ticks << " ticks";
    const int paintsAfterTicks = overlayPaints;
    canvas.update();
    EXPECT_TRUE(test::eventuallyTrue([&] { return overlayPaints > paintsAfterTicks; }));
    const auto items = playback->debugItems(outT);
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
