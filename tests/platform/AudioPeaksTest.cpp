// Waveform peaks: buckets of the file's own samples, checked against Python's reading of the
// same 16-bit files.
#include "platform/AudioPeaks.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

// Writes a 16-bit WAV with Python's `wave` (pseudo-random samples, one of them −32768) and
// gives back the peaks Python finds for `bucketsPerSec`: max |s| per bucket of channels ×
// ⌊rate ÷ bucketsPerSec⌋ samples, −32768 counted as 32767, over 32767.
const char *kScript = R"(
import json, random, struct, sys, wave
path, rate, channels, frames, per = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
random.seed(rate * channels)
samples = [int(random.gauss(0, 6000)) for _ in range(frames * channels)]
samples = [max(-32768, min(32767, s)) for s in samples]
samples[len(samples) // 3] = -32768
w = wave.open(path, 'wb')
w.setnchannels(channels); w.setsampwidth(2); w.setframerate(rate)
w.writeframes(struct.pack('<%dh' % len(samples), *samples))
w.close()
size = max(1, channels * (rate // per))
peaks = []
for i in range(0, len(samples), size):
    peaks.append(max(32767 if s == -32768 else abs(s) for s in samples[i:i + size]) / 32767)
print(json.dumps({"size": size, "peaks": peaks}))
)";

nlohmann::json pythonPeaks(const QString &path, int rate, int channels, int frames, int per) {
    QProcess p;
    p.start("python3", {"-c", kScript, path, QString::number(rate), QString::number(channels),
                        QString::number(frames), QString::number(per)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(p.readAllStandardOutput().toStdString());
}

} // namespace

TEST(AudioPeaks, BucketsFollowTheFilesOwnRateAndChannels) {
    QTemporaryDir dir;
    const struct {
        int rate, channels, frames;
        int bucketSize;
    } cases[] = {
        {44100, 1, 44100 * 2 + 100, 735}, // mono 44.1 kHz: 735 samples a bucket
        {48000, 2, 48000 + 333, 1600},    // stereo 48 kHz: 800 frames, 1600 samples
    };
    for (const auto &c : cases) {
        const QString path = dir.path() + QString("/%1-%2.wav").arg(c.rate).arg(c.channels);
        const auto expected = pythonPeaks(path, c.rate, c.channels, c.frames, 60);
        ASSERT_EQ(expected["size"], c.bucketSize);
        const std::vector<float> peaks = AudioPeaks::compute(path.toStdString(), 60);
        ASSERT_EQ(peaks.size(), expected["peaks"].size()) << c.rate;
        bool sawFullScale = false;
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            EXPECT_FLOAT_EQ(peaks[i], expected["peaks"][i].get<float>()) << c.rate << " " << i;
            sawFullScale |= peaks[i] == 1.0f;
        }
        EXPECT_TRUE(sawFullScale) << "the bucket holding −32768 peaks at exactly 1";
    }
}

TEST(AudioPeaks, NoSoundGivesNoPeaks) {
    QTemporaryDir dir;
    const QString text = dir.path() + "/notes.txt", movie = dir.path() + "/silent.mp4";
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no sound here");
    f.close();
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=d=1:s=64x48:r=30", "-c:v",
                       "libx264", movie});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    for (const QString &path : {text, movie, dir.path() + "/missing.wav", dir.path()})
        EXPECT_TRUE(AudioPeaks::compute(path.toStdString(), 60).empty()) << path.toStdString();
    const QString wav = dir.path() + "/a.wav";
    pythonPeaks(wav, 8000, 1, 800, 60);
    EXPECT_TRUE(AudioPeaks::compute(wav.toStdString(), 0).empty());
    EXPECT_TRUE(AudioPeaks::compute(wav.toStdString(), NAN).empty());
    EXPECT_EQ(AudioPeaks::compute(wav.toStdString(), 1e9).size(), 800u) << "one sample a bucket";
}
