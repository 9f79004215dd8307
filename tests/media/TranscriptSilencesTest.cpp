/*
 * Checks the pauses that Transcriber::detectSilences finds in WAV files written for each test. The
 * simple cases join generated tones and silence with tone and operator+, so the right answer is
 * known from the lengths. The last test uses synthetic speech, works out the loudness threshold on
 * its own from the samples, and hands it to FFmpeg's silencedetect so that both detectors judge by
 * the same level.
 */
#include "media/SpeechAudio.h"
#include "media/Transcriber.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace pictavo {
namespace {

// Rounds to the nearest sample value, which matters at low levels: an amplitude of 0.005 peaks at
// only about 164. An amplitude of 0 gives digital silence.
std::vector<std::int16_t> tone(double seconds, double amplitude, double hz = 440) {
    std::vector<std::int16_t> out(std::size_t(seconds * SpeechAudio::sampleRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::int16_t(std::lround(
            32767 * amplitude * std::sin(2 * M_PI * hz * double(i) / SpeechAudio::sampleRate)));
    return out;
}

// Joins two stretches of sound end to end. The left side is taken by value, so it can be extended
// and handed back while the caller's own vector stays as it was, and longer chains read from left
// to right.
std::vector<std::int16_t> operator+(std::vector<std::int16_t> a,
                                    const std::vector<std::int16_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TranscriptSilencesTest, QuietStartThenSoundIsOnePause) {
    QTemporaryDir dir;
    const std::filesystem::path wav = dir.filePath("quiet.wav").toStdString();
    // 2 s at 1 % of the loud part's level (below the 1.5 % threshold), then 1 s of sound.
    ASSERT_TRUE(SpeechAudio::writeSpeechWav(wav, tone(2, 0.005) + tone(1, 0.5)));
    // The second argument is the shortest pause to report, in seconds.
    const auto pauses = Transcriber::detectSilences(wav, 0.3);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].t0, 0.0);
    EXPECT_EQ(pauses[0].t1, 2.0);
    // Pauses share the segment type with spoken lines; an empty text and an absent confidence are
    // what set them apart.
    EXPECT_TRUE(pauses[0].text.empty());
    EXPECT_FALSE(pauses[0].conf);
}

TEST(TranscriptSilencesTest, NothingToFindGivesNoPauses) {
    QTemporaryDir dir;
    const std::filesystem::path zeros = dir.filePath("zeros.wav").toStdString();
    // 32000 samples are 2 s. Although wholly silent, the file reports no pause.
    ASSERT_TRUE(SpeechAudio::writeSpeechWav(zeros, std::vector<std::int16_t>(32000, 0)));
    EXPECT_TRUE(Transcriber::detectSilences(zeros, 0.3).empty());
    // A pause shorter than the minimum is no pause; a missing file is no error.
    const std::filesystem::path shortGap = dir.filePath("short.wav").toStdString();
    // The gap of 0.2 s is as silent as can be, so only the minimum of 0.3 s keeps it out.
    ASSERT_TRUE(SpeechAudio::writeSpeechWav(shortGap, tone(1, 0.5) + tone(0.2, 0) + tone(1, 0.5)));
    EXPECT_TRUE(Transcriber::detectSilences(shortGap, 0.3).empty());
    EXPECT_TRUE(Transcriber::detectSilences(dir.filePath("none.wav").toStdString(), 0.3).empty());
}

// Speech with pauses of known lengths, measured by FFmpeg's own silence detector at the same
// level: the pauses agree within 0.05 s.
TEST(TranscriptSilencesTest, AgreesWithFfmpegSilenceDetect) {
    for (const char *tool : {"espeak-ng", "sox", "ffmpeg"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps --test)";
    QTemporaryDir dir;
    const QString a = dir.filePath("a.wav"), b = dir.filePath("b.wav"), out = dir.filePath("s.wav");
    ASSERT_EQ(QProcess::execute("espeak-ng", {"-w", a, "hello there"}), 0);
    ASSERT_EQ(QProcess::execute("espeak-ng", {"-w", b, "good morning everybody"}), 0);
    // 0.8 s before, 1.2 s between, 0.5 s after; 16 kHz mono 16-bit.
    ASSERT_EQ(QProcess::execute("sh", {"-c", QString("sox %1 -r 16000 %1.p.wav pad 0.8 1.2 && "
                                                     "sox %2 -r 16000 %2.p.wav pad 0 0.5 && "
                                                     "sox %1.p.wav %2.p.wav -b 16 %3")
                                                 .arg(a, b, out)}),
              0);
    const std::filesystem::path wav = out.toStdString();
    // The same 0.3 s minimum is given to silencedetect below; with different minimums the two
    // lists could differ in length.
    const auto ours = Transcriber::detectSilences(wav, 0.3);

    // Our threshold as an amplitude ratio: 1.5 % of the loudest window's RMS.
    const auto samples = SpeechAudio::readSpeechWav(wav);
    ASSERT_TRUE(samples);
    double loudest = 0;
    // A twentieth of a second: 800 samples at 16 kHz.
    const std::size_t window = SpeechAudio::sampleRate / 20;
    // Only whole windows count; samples left over at the end of the file are not measured.
    for (std::size_t w = 0; (w + 1) * window <= samples->size(); ++w) {
        double sum = 0;
        // Samples are scaled to the range -1 to 1 first, so the RMS is a ratio that silencedetect
        // can take as its noise level.
        for (std::size_t i = w * window; i < (w + 1) * window; ++i)
            sum += double((*samples)[i]) * (*samples)[i] / (32768.0 * 32768.0);
        loudest = std::max(loudest, std::sqrt(sum / double(window)));
    }
    // The floor of 0.0008 takes over when the loudest window is below about 0.053. A loudest
    // window of 0.2 gives 0.003 instead.
    const double threshold = std::max(0.015 * loudest, 0.0008);
    QProcess ffmpeg;
    // The detector reports through FFmpeg's log on standard error, so the usual "-v error" is left
    // out here: it would hide the very lines the test reads.
    ffmpeg.start("ffmpeg",
                 {"-hide_banner", "-nostats", "-i", out, "-af",
                  QString("silencedetect=noise=%1:d=0.3").arg(threshold), "-f", "null", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
    std::vector<double> starts, ends;
    // FFmpeg may place the first start slightly before zero, which is why the pattern allows a
    // minus sign and the value is raised to 0.
    for (const auto &m : QRegularExpression("silence_start: ([-0-9.e]+)").globalMatch(log))
        starts.push_back(std::max(0.0, m.captured(1).toDouble()));
    for (const auto &m : QRegularExpression("silence_end: ([-0-9.e]+)").globalMatch(log))
        ends.push_back(m.captured(1).toDouble());
    // FFmpeg leaves a pause that runs to the end open.
    if (ends.size() + 1 == starts.size())
        ends.push_back(double(samples->size()) / SpeechAudio::sampleRate);
    // One pause before the speech, one between the phrases and one after them.
    ASSERT_EQ(starts.size(), 3u) << log.toStdString();
    // The loop below indexes ours and starts together, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(ours.size(), starts.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i].t0, starts[i], 0.05) << i;
        EXPECT_NEAR(ours[i].t1, ends[i], 0.05) << i;
    }
}

} // namespace
} // namespace pictavo
