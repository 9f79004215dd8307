// Sound read from files as 48 kHz stereo float: lengths, the resampled level, exact seeks, and
// the files refused.
#include "platform/AudioReader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace pictavo;

namespace {

// Files made by ffmpeg once per test process: a 2 s mono ramp at 44.1 kHz whose value is a
// quarter of its time (ramp.wav), a 1 s movie with AAC sound (movie.mp4) and one without
// (silent.mp4), and the ramp in AAC (ramp.m4a: a lossy codec with priming samples and
// packets that depend on the one before).
std::filesystem::path audioFixture(const char *name) {
    static QTemporaryDir dir;
    static const bool made = [] {
        const QString d = dir.path() + "/";
        const QStringList runs[] = {
            {"-f", "lavfi", "-i", "aevalsrc=t/4:s=44100:d=2", "-c:a", "pcm_f32le", d + "ramp.wav"},
            {"-f", "lavfi", "-i", "testsrc2=d=1:s=64x48:r=30", "-f", "lavfi", "-i",
             "sine=f=1000:d=1:r=44100", "-c:v", "libx264", "-c:a", "aac", "-shortest",
             d + "movie.mp4"},
            {"-f", "lavfi", "-i", "testsrc2=d=1:s=64x48:r=30", "-c:v", "libx264", d + "silent.mp4"},
            {"-i", d + "ramp.wav", "-c:a", "aac", "-b:a", "192k", d + "ramp.m4a"},
        };
        for (const QStringList &args : runs) {
            QProcess p;
            p.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0) {
                ADD_FAILURE() << "ffmpeg failed: " << p.readAllStandardError().toStdString();
                return false;
            }
        }
        return true;
    }();
    (void)made;
    return std::filesystem::path(dir.path().toStdString()) / name;
}

std::vector<float> readAll(AudioReader &r) {
    std::vector<float> all, chunk(1000 * AudioReader::channels);
    while (const std::size_t n = r.read(chunk.data(), 1000))
        all.insert(all.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n * 2));
    return all;
}

} // namespace

TEST(AudioReader, ResamplesToStereoAtTheSameLevel) {
    auto r = AudioReader::open(audioFixture("ramp.wav"));
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->duration(), 2, 0.001);
    const std::vector<float> all = readAll(*r);
    EXPECT_NEAR(double(all.size() / 2), 2.0 * AudioReader::sampleRate, 64);
    for (std::size_t i = 0; i + 1 < all.size(); i += 4801 * 2) {
        const double t = double(i / 2) / AudioReader::sampleRate;
        EXPECT_NEAR(all[i], t / 4, 0.002) << "left at " << t;
        EXPECT_EQ(all[i], all[i + 1]) << "right at " << t;
    }
    EXPECT_NEAR(r->position(), 2, 0.002);

    auto movie = AudioReader::open(audioFixture("movie.mp4"));
    ASSERT_NE(movie, nullptr);
    EXPECT_NEAR(movie->duration(), 1, 0.05);
    const std::vector<float> tone = readAll(*movie);
    double sum = 0;
    for (float v : tone)
        sum += double(v) * v;
    // ffmpeg's sine source has an amplitude of 1/8: an RMS of 1/8/√2.
    EXPECT_NEAR(std::sqrt(sum / double(tone.size())), 0.125 / std::sqrt(2.0), 0.005);
}

TEST(AudioReader, SeeksToTheSample) {
    auto r = AudioReader::open(audioFixture("ramp.wav"));
    ASSERT_NE(r, nullptr);
    const struct {
        double to, position, value;
        std::size_t left; // frames that remain, ±64
    } cases[] = {
        {1.25, 1.25, 1.25 / 4, 36000},
        {0.5, 0.5, 0.5 / 4, 72000},
        {1.999, 1.999, 1.999 / 4, 48},
        {-3, 0, 0, 96000},
        {0, 0, 0, 96000},
        {1.25, 1.25, 1.25 / 4, 36000},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(r->seek(c.to));
        EXPECT_DOUBLE_EQ(r->position(), c.position) << c.to;
        float first[2] = {-1, -1};
        ASSERT_EQ(r->read(first, 1), 1u) << c.to;
        EXPECT_NEAR(first[0], c.value, 0.002) << c.to;
        EXPECT_NEAR(double(readAll(*r).size() / 2 + 1), double(c.left), 64) << c.to;
    }
    ASSERT_TRUE(r->seek(5));
    float sample[2];
    EXPECT_EQ(r->read(sample, 1), 0u) << "past the end";
    EXPECT_FALSE(r->seek(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(r->position(), 5) << "a refused seek changes nothing";
}

TEST(AudioReader, SeeksToTheSampleOfALossyCodec) {
    auto r = AudioReader::open(audioFixture("ramp.m4a"));
    ASSERT_NE(r, nullptr);
    for (const double to : {1.25, 0.3, 1.7, 0.0213, 1.0}) {
        ASSERT_TRUE(r->seek(to));
        float first[2 * 480];
        ASSERT_EQ(r->read(first, 480), 480u) << to;
        // The mean of 10 ms beside the ramp's mean there: off by a packet would be 5 ms off.
        double sum = 0;
        for (int i = 0; i < 480; ++i)
            sum += first[2 * i];
        EXPECT_NEAR(sum / 480, (to + 0.005) / 4, 0.0005) << to;
    }
}

TEST(AudioReader, RefusesFilesWithoutSound) {
    EXPECT_EQ(AudioReader::open(audioFixture("silent.mp4")), nullptr) << "no audio stream";
    EXPECT_EQ(AudioReader::open(audioFixture("missing.wav")), nullptr);
    EXPECT_EQ(AudioReader::open(audioFixture("")), nullptr) << "a folder";
    EXPECT_EQ(AudioReader::open("/dev/zero"), nullptr) << "a device";
}

TEST(AudioReader, CutShortFilesEndEarlyWithoutHarm) {
    QTemporaryDir dir;
    for (const char *name : {"ramp.wav", "ramp.m4a", "movie.mp4"}) {
        QFile whole(QString::fromStdString(audioFixture(name).string()));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = whole.readAll();
        for (const qsizetype keep : {qsizetype(0), qsizetype(64), bytes.size() / 3}) {
            const QString cut = dir.filePath(QString("%1-%2").arg(keep).arg(name));
            QFile out(cut);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes.left(keep));
            out.close();
            auto r = AudioReader::open(cut.toStdString());
            if (!r)
                continue; // refused: nothing to play
            std::vector<float> buffer(2 * 4096);
            std::size_t total = 0;
            while (const std::size_t n = r->read(buffer.data(), 4096))
                total += n;
            EXPECT_LE(total, std::size_t(3 * AudioReader::sampleRate)) << name << " " << keep;
            EXPECT_TRUE(r->seek(0.5));
            r->read(buffer.data(), 4096);
        }
    }
}
