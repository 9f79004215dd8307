// A movie's sound through a real sound server: a private PulseAudio with a null sink whose
// monitor is recorded while the track plays. The tone must arrive at the file's level, and at
// the envelope's level under an envelope; without a server the pictures still come at 30 a
// second. Each test runs in a process of its own: the sound backend binds to the first server it
// meets.
#include "video/playback/HostClock.h"
#include "video/playback/VideoTrack.h"

#include "../../support/EventuallyTrue.h"
#include "../../support/PrivateSoundServer.h"
#include "../sources/MediaFixtures.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace pictavo;
using pictavo::test::PrivateSoundServer;
using pictavo::test::runTool;

namespace {

// Mean level in dB of full scale of the voiced part of 48 kHz s16 sound: 9600-sample windows
// louder than −40 dB, less the first and last two (fades, codec priming).
double voicedLevel(const QByteArray &raw) {
    const auto *s = reinterpret_cast<const std::int16_t *>(raw.constData());
    const std::size_t n = std::size_t(raw.size()) / 2, window = 9600;
    std::vector<double> powers;
    for (std::size_t at = 0; at + window <= n; at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += double(s[i]) * s[i];
        const double power = sum / window / (32768.0 * 32768.0);
        if (power > 1e-4)
            powers.push_back(power);
    }
    if (powers.size() < 6)
        return -200;
    double sum = 0;
    for (std::size_t i = 2; i + 2 < powers.size(); ++i)
        sum += powers[i];
    return 10 * std::log10(sum / double(powers.size() - 4));
}

QString makeToneMovie(const QTemporaryDir &dir) {
    const QString path = dir.filePath("tone.mp4");
    const QString r =
        runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=160x90:r=30:d=3",
                           "-f", "lavfi", "-i", "sine=f=1000:d=3:sample_rate=48000", "-c:v",
                           "libx264", "-c:a", "aac", "-b:a", "192k", "-shortest", path});
    return r.startsWith("FAILED") ? QString() : path;
}

// Plays the whole movie and returns what the null sink's monitor heard.
QByteArray playAndRecord(const PrivateSoundServer &server, const QString &movie,
                         const VolumeEnvelope &volume) {
    QProcess recorder;
    recorder.setProcessEnvironment(server.clientEnvironment());
    recorder.start("parec", {"-d", "pictavo_test.monitor", "--format=s16le", "--rate=48000",
                             "--channels=2", "--raw"});
    EXPECT_TRUE(recorder.waitForStarted(5000));
    QByteArray heard;
    QObject::connect(&recorder, &QProcess::readyReadStandardOutput,
                     [&] { heard += recorder.readAllStandardOutput(); });
    {
        VideoTrack track(movie.toStdString());
        track.volume = volume;
        QElapsedTimer clock;
        clock.start();
        while (!track.isReady() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(track.isReady());
        track.play();
        clock.restart();
        while (track.isPlaying() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(track.isPlaying());
    }
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    recorder.terminate();
    recorder.waitForFinished(3000);
    heard += recorder.readAllStandardOutput();
    return heard;
}

class TrackSound : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            GTEST_FAIL() << "pulseaudio is missing (scripts/install-deps --test installs it)";
        ASSERT_TRUE(server.started());
        ASSERT_EVENTUALLY(server.answers(), 10000);
        qputenv("PULSE_SERVER", server.address().toUtf8());
        movie = makeToneMovie(dir);
        ASSERT_FALSE(movie.isEmpty());
        const QString decoded = dir.filePath("tone.raw");
        // The file's own (mono) samples: ffmpeg's own upmix to stereo would lower them 3 dB,
        // while the track plays a mono sound at full level on both speakers.
        ASSERT_FALSE(runTool("ffmpeg", {"-v", "error", "-y", "-i", movie, "-vn", "-f", "s16le",
                                        "-ar", "48000", decoded})
                         .startsWith("FAILED"));
        QFile f(decoded);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        fileLevel = voicedLevel(f.readAll());
        ASSERT_GT(fileLevel, -30);
    }

    PrivateSoundServer server;
    QTemporaryDir dir;
    QString movie;
    double fileLevel = 0;
};

} // namespace

TEST_F(TrackSound, TheToneArrivesAtTheFilesLevel) {
    const QByteArray heard = playAndRecord(server, movie, {});
    EXPECT_NEAR(voicedLevel(heard), fileLevel, 1.0);
}

TEST_F(TrackSound, TheEnvelopeLowersIt) {
    VolumeEnvelope quiet;
    quiet.points = {{0, 0.2}, {10, 0.2}};
    const QByteArray heard = playAndRecord(server, movie, quiet);
    EXPECT_NEAR(voicedLevel(heard), fileLevel - 14, 1.0); // 20 log10 0.2 = −13.98 dB
}

TEST(TrackNoSound, PicturesStillComeThirtyASecond) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/pictavo-no-server");
    QTemporaryDir dir;
    const QString movie = makeToneMovie(dir);
    ASSERT_FALSE(movie.isEmpty());
    VideoTrack track(movie.toStdString());
    int pictures = 0;
    std::vector<double> times;
    // The host time at which each picture's time was handed.
    std::vector<double> handedAt;
    track.onFrame = [&](double t, double, std::optional<QImage> image) {
        pictures += image.has_value();
        times.push_back(t);
        handedAt.push_back(hostSeconds());
    };
    ASSERT_EVENTUALLY(track.isReady() && pictures == 1, 10000); // the first frame is there
    pictures = 0;
    times.clear();
    handedAt.clear();
    track.play();
    QElapsedTimer clock;
    clock.start();
    // The first picture after the clock left its start, if any.
    const auto firstRunning = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 1; i < times.size(); ++i)
            if (times[i] > times.front())
                return i;
        return std::nullopt;
    };
    // Two seconds, and on until the clock has run for a second and a half (at most ten).
    const auto ranFor = [&] {
        const auto first = firstRunning();
        return first ? handedAt.back() - handedAt[*first] : 0.0;
    };
    while (clock.elapsed() < 2000 || (ranFor() < 1.5 && clock.elapsed() < 10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A busy machine wakes the tick late now and then (a late tick shows the frame for its time
    // and skips the missed one): three in four of the 60 pictures is the floor.
    EXPECT_GE(pictures, 2 * 30 * 3 / 4);
    // The clock keeps real time once it runs: from the first picture after the start to the
    // last it moved as far as the host clock did between their handings (each read as its picture
    // was handed, so neither a late loop here nor a slow start of the player moves the check).
    const std::optional<std::size_t> running = firstRunning();
    ASSERT_TRUE(running) << "the clock never ran";
    const std::size_t first = *running;
    ASSERT_GE(handedAt.back() - handedAt[first], 1.5) << "the clock ran for less than 1.5 s";
    EXPECT_NEAR(times.back() - times[first], handedAt.back() - handedAt[first], 0.1)
        << "the clock keeps real time";
    EXPECT_NE(DebugLog::tail().find("no sound device"), std::string::npos);
}
