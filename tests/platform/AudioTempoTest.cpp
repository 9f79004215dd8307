// Sound played faster or slower keeps its pitch and takes the time the speed gives it: a 1 kHz
// tone through AudioTempo beside FFmpeg's own atempo on the same samples.
#include "platform/AudioTempo.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace pictavo;

namespace {

constexpr int rate = 48000;
constexpr double toneSeconds = 2;
constexpr double toneHz = 1000;

// 2 s of a 1 kHz tone at half scale, interleaved stereo.
std::vector<float> tone() {
    std::vector<float> s(std::size_t(toneSeconds * rate) * 2);
    for (std::size_t i = 0; i < s.size() / 2; ++i)
        s[2 * i] = s[2 * i + 1] =
            float(0.5 * std::sin(2 * std::numbers::pi * toneHz * double(i) / rate));
    return s;
}

// What ffmpeg's atempo makes of `in` (raw interleaved float at 48 kHz); empty when it failed.
std::vector<float> ffmpegTempo(const std::vector<float> &in, double factor) {
    QTemporaryDir dir;
    QFile raw(dir.filePath("in.raw"));
    if (!raw.open(QIODevice::WriteOnly))
        return {};
    raw.write(reinterpret_cast<const char *>(in.data()), qint64(in.size() * sizeof(float)));
    raw.close();
    QProcess p;
    p.start("ffmpeg",
            {"-v", "error", "-y", "-f", "f32le", "-ar", "48000", "-ac", "2", "-i", raw.fileName(),
             "-af", QString("atempo=%1").arg(factor), "-f", "f32le", dir.filePath("out.raw")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QFile out(dir.filePath("out.raw"));
    if (!out.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = out.readAll();
    std::vector<float> s(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(s.data(), bytes.constData(), s.size() * sizeof(float));
    return s;
}

// What AudioTempo makes of `in`, fed in the sound output's chunks and then pushed out of the
// filter with a second of silence (a stream never ends while it plays).
std::vector<float> ourTempo(const std::vector<float> &in, double factor) {
    auto tempo = AudioTempo::make(factor);
    EXPECT_NE(tempo, nullptr);
    std::vector<float> out;
    if (!tempo)
        return out;
    constexpr int chunk = 1024;
    const int frames = int(in.size() / 2);
    for (int at = 0; at < frames; at += chunk)
        EXPECT_TRUE(tempo->process(in.data() + 2 * at, std::min(chunk, frames - at), out));
    const std::vector<float> silence(std::size_t(rate) * 2, 0.f);
    EXPECT_TRUE(tempo->process(silence.data(), rate, out));
    return out;
}

struct Measure {
    double seconds = 0; // from the first to the last sample of the tone
    double hz = 0;      // rising zero crossings of the left channel in the tone's middle half
    double rmsDb = 0;   // level of the left channel over that middle half
};

Measure measure(const std::vector<float> &s) {
    Measure m;
    const std::size_t frames = s.size() / 2;
    std::size_t first = frames, last = 0;
    for (std::size_t i = 0; i < frames; ++i)
        if (std::abs(s[2 * i]) > 0.05f) {
            first = std::min(first, i);
            last = i;
        }
    if (first >= last)
        return m;
    m.seconds = double(last - first) / rate;
    const std::size_t from = first + (last - first) / 4, to = first + 3 * (last - first) / 4;
    int rising = 0;
    double sum = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        rising += s[2 * (i - 1)] < 0 && s[2 * i] >= 0;
        sum += double(s[2 * i]) * s[2 * i];
    }
    m.hz = rising / (double(to - from) / rate);
    m.rmsDb = 10 * std::log10(sum / double(to - from - 1));
    return m;
}

TEST(AudioTempo, KeepsPitchAndTakesTheTimeOfItsSpeedLikeFfmpeg) {
    const std::vector<float> in = tone();
    const Measure source = measure(in);
    for (double factor : {0.5, 2.0}) {
        SCOPED_TRACE(factor);
        const Measure ours = measure(ourTempo(in, factor));
        const Measure peer = measure(ffmpegTempo(in, factor));
        ASSERT_GT(peer.seconds, 0);
        // Length: the tone lasts 2 s / speed, as long as ffmpeg's to within one of its windows.
        EXPECT_NEAR(ours.seconds, toneSeconds / factor, 0.03 * toneSeconds / factor);
        EXPECT_NEAR(ours.seconds, peer.seconds, 0.05);
        // Pitch: still 1 kHz (a plain resample would give 500 Hz or 2 kHz).
        EXPECT_NEAR(ours.hz, toneHz, 5);
        EXPECT_NEAR(ours.hz, peer.hz, 5);
        // Level: the same loudness as the tone and as ffmpeg's.
        EXPECT_NEAR(ours.rmsDb, source.rmsDb, 1);
        EXPECT_NEAR(ours.rmsDb, peer.rmsDb, 0.5);
    }
}

TEST(AudioTempo, RefusesFactorsItCannotPlayAndChainsSlowOnes) {
    for (double factor : {0.0, -1.0, std::nan(""), double(INFINITY), 101.0})
        EXPECT_EQ(AudioTempo::make(factor), nullptr) << factor;
    const Measure m = measure(ourTempo(tone(), 0.25)); // two halvings in a chain
    EXPECT_NEAR(m.seconds, toneSeconds * 4, 0.03 * toneSeconds * 4);
    EXPECT_NEAR(m.hz, toneHz, 5);
}

} // namespace

namespace {

// A decimal-comma locale made for this process (Debian's locales sources, compiled by
// localedef into a temporary folder that LOCPATH points at); none where they are missing.
bool useCommaLocale(const QTemporaryDir &dir) {
    QProcess def;
    def.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
    if (!def.waitForFinished(60000) || def.exitCode() != 0)
        return false;
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

} // namespace

// The application runs in the user's locale (Qt sets it from the environment): a speed written
// "1,500000" split the filter chain at its comma, so no tempo could be made in such a locale
// and the sound played at its own speed.
TEST(AudioTempo, SpeedsAreWrittenTheSameInADecimalCommaLocale) {
    QTemporaryDir dir;
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!useCommaLocale(dir))
        GTEST_SKIP() << "no de_DE locale could be made (Debian's locales package)";
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 1.5);
    EXPECT_STREQ(written, "1,5"); // the locale is in force
    const Measure m = measure(ourTempo(tone(), 1.5));
    std::setlocale(LC_NUMERIC, before.c_str());
    qunsetenv("LOCPATH");
    EXPECT_NEAR(m.seconds, toneSeconds / 1.5, 0.03 * toneSeconds / 1.5);
    EXPECT_NEAR(m.hz, toneHz, 5);
}
