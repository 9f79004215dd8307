#include "editor/video/AudioPreviewEngine.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

// The engine's players on real files; without a sound device they run on the steady clock.
class AudioPreviewEngineTest : public ::testing::Test {
protected:
    fs::path sine(double seconds, double amplitude) {
        const QString path = dir.filePath(QStringLiteral("s.wav"));
        QProcess p;
        p.start("ffmpeg",
                {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 QString("aevalsrc=%1*sin(2*PI*440*t):s=48000:d=%2").arg(amplitude).arg(seconds),
                 path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return fs::path(path.toStdString());
    }
    QTemporaryDir dir;
};

TEST_F(AudioPreviewEngineTest, APlayerMovesOnMetersWhatItPlaysAndStopsAtItsEnd) {
    const fs::path file = sine(1.5, 0.5);
    if (file.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    AudioPreviewEngine engine;
    EXPECT_FALSE(engine.open(dir.filePath("none.wav").toStdString()));
    auto a = engine.open(file);
    auto b = engine.open(file);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->averagePowerDb().first, -160);

    a->setPosition(0.5);
    a->setVolume(3); // held to 1
    a->play();
    QTest::qWait(300);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->position(), 0.8, 0.1);
    // A 0.5 sine has a mean square of 0.125: about -9 dB, whatever the volume.
    EXPECT_NEAR(a->averagePowerDb().first, 10 * std::log10(0.125), 0.5);
    EXPECT_NEAR(a->averagePowerDb().second, 10 * std::log10(0.125), 0.5);
    EXPECT_FALSE(b->isPlaying()) << "one player's start leaves the others alone";

    a->pause();
    const double at = a->position();
    QTest::qWait(100);
    EXPECT_EQ(a->position(), at) << "a paused player keeps its place";
    EXPECT_EQ(a->averagePowerDb().first, -160);

    // The end of the sound stops the player: the wait is a limit, not the check.
    b->setRate(2);
    b->setPosition(1.0);
    b->play();
    EXPECT_TRUE(b->isPlaying());
    for (int waited = 0; waited < 10000 && b->isPlaying(); waited += 10)
        QTest::qWait(10);
    EXPECT_FALSE(b->isPlaying()) << "half a second of sound did not end";
}

// Faster playback runs the position faster, slower slower, on the engine's own clock: a rate
// that did not reach the position would leave it moving at one second a second.
TEST_F(AudioPreviewEngineTest, ThePositionRunsAtThePlayersRate) {
    const fs::path file = sine(1.5, 0.5);
    if (file.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    double now = 100;
    AudioPreviewEngine engine([&now] { return now; });
    auto p = engine.open(file);
    ASSERT_TRUE(p);
    const struct {
        double rate, from, after, expected;
    } cases[] = {
        {1, 0.2, 0.4, 0.6},
        {2, 0.2, 0.25, 0.7},
        {0.5, 1.0, 0.4, 1.2},
        {1e9, 0.2, 0.4, 0.6}, // out of range: played at its own pace
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        p->pause();
        p->setRate(c.rate);
        p->setPosition(c.from);
        p->play();
        now += c.after;
        EXPECT_NEAR(p->position(), c.expected, 1e-9);
        p->pause();
        EXPECT_NEAR(p->position(), c.expected, 1e-9) << "a pause keeps the place it reached";
    }
    // A rate changed while playing keeps the place and runs on at the new pace from it.
    p->setRate(1);
    p->setPosition(0.1);
    p->play();
    now += 0.2;
    p->setRate(2);
    now += 0.1;
    EXPECT_NEAR(p->position(), 0.5, 1e-9);
}

} // namespace
} // namespace pictavo::test
