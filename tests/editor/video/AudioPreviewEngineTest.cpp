#include "editor/video/AudioPreviewEngine.h"

#include <QElapsedTimer>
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

    // Faster playback runs the position faster; the end of the sound stops the player.
    b->setRate(2);
    b->setPosition(1.0);
    b->play();
    QElapsedTimer clock;
    clock.start();
    while (b->isPlaying() && clock.elapsed() < 3000)
        QTest::qWait(10);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_LT(clock.elapsed(), 1000) << "half a second of sound at double speed";
}

} // namespace
} // namespace pictavo::test
