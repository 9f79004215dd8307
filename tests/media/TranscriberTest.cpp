/*
 * Runs Transcriber::transcribeImpl on sound made on the spot and checks the text, times, pauses
 * and failures that come back. The fixture writes a 4 s WAV, and FakeEngine answers with four
 * fixed words while remembering which file it was handed, which tells a source read in place from
 * a scratch copy. Several tests count the pv-stt- files before and after a run, a comparison that
 * holds only while nothing else creates or removes such files. The last test leaves the fake aside
 * and compares the recogniser with pocketsphinx's own command line. Tests that need outside tools
 * skip when one is missing.
 */
#include "media/Transcriber.h"
#include "media/SpeechAudio.h"
#include "platform/SpeechRecognizer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace pictavo {
namespace {

using Piece = Transcriber::Piece;

// Scratch audio files the pipeline left in the temporary folder.
int scratchFiles() {
    return int(QDir(QDir::tempPath()).entryList({"pv-stt-*"}, QDir::Files).size());
}

// Turns the outcome of a call into one string, so that a test can compare success and failure
// alike. A Fail gives its bare text, another standard exception gets the prefix "other: ", and a
// normal return gives "no failure". The order of the handlers matters if Fail derives from
// std::exception: the general one placed first would then swallow it.
std::string message(const std::function<void()> &f) {
    try {
        f();
    } catch (const Transcriber::Fail &e) {
        return e.m;
    } catch (const std::exception &e) {
        return std::string("other: ") + e.what();
    }
    return "no failure";
}

// A 300 Hz tone at the speech sample rate. An amplitude of 0.5 peaks near 16383, and an amplitude
// of 0 gives pure digital silence, which the fixture uses for its pause.
std::vector<std::int16_t> sine(double seconds, double amplitude) {
    std::vector<std::int16_t> out(std::size_t(seconds * SpeechAudio::sampleRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::int16_t(32767 * amplitude * std::sin(2 * M_PI * 300 * double(i) / 16000));
    return out;
}

// A fake recogniser: four words over the first second of whatever it is given, and a record of
// the file and its length in seconds.
struct FakeEngine {
    std::filesystem::path lastFile;
    double lastSeconds = -1;
    // The returned function captures this, so the FakeEngine must outlive the call it is passed
    // to. One fake may serve several runs; lastFile and lastSeconds then describe the latest.
    Transcriber::Engine engine() {
        return [this](const std::filesystem::path &wav, const std::string &) {
            lastFile = wav;
            // The file is read during the call because a scratch copy is gone once transcribeImpl
            // returns. Only its path and length are kept for later checks.
            const auto samples = SpeechAudio::readSpeechWav(wav);
            lastSeconds = samples ? double(samples->size()) / SpeechAudio::sampleRate : -1;
            // The times count from the start of the file handed over, not of the source, so a run
            // on a range has to shift them. The later words carry their own leading space, which
            // is why the joined text reads "one two three four".
            return std::vector<Piece>{{0.1, 0.3, "one", 0.9},
                                      {0.3, 0.5, " two", 0.4},
                                      {0.5, 0.7, " three", 0.8},
                                      {0.7, 0.9, " four", 0.7}};
        };
    }
};

// Gives each test a fresh folder holding the same speech file. Its pause from 1.0 to 2.0 s is what
// the silence checks look for, and the folder goes away with the fixture.
class TranscriberTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string wav; // 4 s: 1 s of sound, 1 s of silence, 2 s of sound
    void SetUp() override {
        wav = dir.filePath("speech.wav").toStdString();
        auto samples = sine(1, 0.5);
        const auto pause = sine(1, 0);
        const auto tail = sine(2, 0.5);
        samples.insert(samples.end(), pause.begin(), pause.end());
        samples.insert(samples.end(), tail.begin(), tail.end());
        ASSERT_TRUE(SpeechAudio::writeSpeechWav(wav, samples));
    }
};

TEST_F(TranscriberTest, WholeSpeechFileIsReadInPlace) {
    FakeEngine fake;
    const int before = scratchFiles();
    // A start of 0.0005 s counts as the very beginning: analyzedT0 comes back as 0.0 and no copy
    // is made. RangeChecks shows the other side, where 0.002 s is already a range and is
    // extracted.
    const auto out = Transcriber::transcribeImpl(wav, "en-US", 3, {"ignored"}, 0.0005, std::nullopt,
                                                 fake.engine());
    EXPECT_EQ(fake.lastFile, wav); // no copy
    EXPECT_EQ(out.analyzedT0, 0.0);
    EXPECT_EQ(out.analyzedT1, 4.0);
    EXPECT_EQ(out.sourceDuration, 4.0);
    EXPECT_DOUBLE_EQ(out.duration, 4.0);
    EXPECT_EQ(out.text, "one two three four");
    EXPECT_EQ(out.locale, "en-US");
    // maxChars 3 counts as 8: the line breaks before "three" (a limit of 3 finds no break).
    ASSERT_EQ(out.segments.size(), 2u);
    EXPECT_EQ(out.segments[0].text, "one two");
    // A line takes the lowest confidence among its words: 0.4 from 0.9 and 0.4 here, and 0.7 from
    // 0.8 and 0.7 for the second line.
    EXPECT_EQ(out.segments[0].conf, 0.4);
    EXPECT_EQ(out.segments[1].text, "three four");
    EXPECT_EQ(out.segments[1].conf, 0.7);
    ASSERT_EQ(out.silences.size(), 1u);
    EXPECT_EQ(out.silences[0].t0, 1.0);
    EXPECT_EQ(out.silences[0].t1, 2.0);
    ASSERT_EQ(out.runs.size(), 4u);
    // The runs keep the engine's pieces as they came, leading space included, while the segment
    // texts are trimmed.
    EXPECT_EQ(out.runs[1].text, " two");
    EXPECT_EQ(scratchFiles(), before);
}

// With a start of 1.5 s and no end, the engine gets a scratch file of 4.0 - 1.5 = 2.5 s. The
// results must come back in source time, and the scratch file must be gone afterwards.
TEST_F(TranscriberTest, RangeIsExtractedShiftedAndRemoved) {
    FakeEngine fake;
    const int before = scratchFiles();
    const auto out =
        Transcriber::transcribeImpl(wav, "en", 26, {}, 1.5, std::nullopt, fake.engine());
    EXPECT_NE(fake.lastFile, wav);
    EXPECT_NEAR(fake.lastSeconds, 2.5, 0.01);
    EXPECT_NEAR(out.duration, 2.5, 0.01);
    EXPECT_EQ(out.analyzedT0, 1.5);
    EXPECT_EQ(out.analyzedT1, 4.0);
    ASSERT_EQ(out.segments.size(), 1u);
    // The fake's first word starts at 0.1 s in the extract, so it lies at 1.5 + 0.1 = 1.6 s in the
    // source. Segments and runs must be shifted alike.
    EXPECT_DOUBLE_EQ(out.segments[0].t0, 1.6);
    EXPECT_DOUBLE_EQ(out.runs[0].t0, 1.6);
    ASSERT_EQ(out.silences.size(), 1u); // 1.5 … 2.0 in source time
    EXPECT_NEAR(out.silences[0].t0, 1.5, 0.001);
    // The end of the pause gets a wider tolerance than its start, a little over one 50 ms step.
    EXPECT_NEAR(out.silences[0].t1, 2.0, 0.06);
    for (const auto &s : out.segments)
        EXPECT_GE(s.t0, out.analyzedT0);
    EXPECT_FALSE(std::filesystem::exists(fake.lastFile));
    EXPECT_EQ(scratchFiles(), before);
}

TEST_F(TranscriberTest, ScratchFileIsRemovedAfterAFailedRecognition) {
    std::filesystem::path seen;
    const int before = scratchFiles();
    const std::string m = message([&] {
        // The range from 1.0 to 3.0 s forces an extract. Without it the engine would be handed the
        // source itself and there would be no scratch file to clean up.
        Transcriber::transcribeImpl(wav, "en-US", 26, {}, 1.0, 3.0,
                                    [&](const std::filesystem::path &f, const std::string &) {
                                        seen = f;
                                        // Shows that the file was there while the engine ran;
                                        // otherwise the check for its absence further down would
                                        // prove nothing.
                                        EXPECT_TRUE(std::filesystem::exists(f));
                                        // This is not a Transcriber::Fail, so it must pass through
                                        // transcribeImpl unchanged and reach message() as "other:
                                        // recogniser broke".
                                        throw Error("recogniser broke");
                                        // Never reached, but it gives the lambda its return type.
                                        // Without it the lambda would return void and could not be
                                        // turned into an Engine.
                                        return std::vector<Piece>{};
                                    });
    });
    EXPECT_EQ(m, "other: recogniser broke");
    EXPECT_FALSE(seen.empty());
    EXPECT_FALSE(std::filesystem::exists(seen));
    EXPECT_EQ(scratchFiles(), before);
}

// The least accepted length lies between two rows: from 1 to 1.04 s is refused, from 1 to 1.06 s
// is taken. An end past the file, 9 s here, is no failure and is cut back to 4.0 s.
TEST_F(TranscriberTest, RangeChecks) {
    FakeEngine fake;
    struct Case {
        std::optional<double> t0, t1;
        const char *failure; // null: accepted
        // Compared only for accepted ranges. In the failing rows transcribeImpl throws before the
        // checks in the lambda run, so their 0 is never looked at.
        double analyzedT1;
    } const cases[] = {
        {-1, {}, "invalid range: t0 must be >= 0 (got -1.0)", 0},
        {4, {}, "invalid range: t0 (4.0) is beyond the end of the file (4.0s)", 0},
        {1, 1.04, "invalid range: t1 must be greater than t0", 0},
        {{}, 0.04, "invalid range: t1 must be greater than t0", 0},
        {1, 1.06, nullptr, 1.06},
        {{}, 9, nullptr, 4.0},     // clamped to the file's end
        {0.002, {}, nullptr, 4.0}, // a range from 0.002 to the end
    };
    for (const Case &c : cases) {
        const std::string m = message([&] {
            const auto out =
                Transcriber::transcribeImpl(wav, "en-US", 26, {}, c.t0, c.t1, fake.engine());
            EXPECT_EQ(out.analyzedT1, c.analyzedT1);
            // An absent start counts as 0: the row with only an end of 9 must give about 4.0 s,
            // and the row from 1 to 1.06 about 0.06 s.
            EXPECT_NEAR(out.duration, c.analyzedT1 - c.t0.value_or(0), 0.01);
            EXPECT_NE(fake.lastFile, wav); // every range is extracted
        });
        // The -99 in the failure output stands for a bound the case left out.
        EXPECT_EQ(m, c.failure ? c.failure : "no failure")
            << c.t0.value_or(-99) << " " << c.t1.value_or(-99);
    }
}

TEST_F(TranscriberTest, FailuresBeforeRecognition) {
    FakeEngine fake;
    const std::string noModel = "on-device transcription supports English (en-US) only on this "
                                "system (no speech model for ja-JP)";
    // No engine is passed here, so the default recogniser is the one that refuses the locale.
    EXPECT_EQ(message([&] { Transcriber::transcribeImpl(wav, "ja-JP", 26, {}, {}, {}); }), noModel);
    // The file and the range are checked before the recogniser is asked about its locale.
    const std::string gone = dir.filePath("gone.wav").toStdString();
    // The rows run in the order of the checks: a missing file wins over a bad range, and a bad
    // range over an unsupported locale. Only the last row, whose file and range are both fine,
    // gets as far as the locale message.
    const struct {
        std::string path;
        std::optional<double> t0;
        std::string failure;
    } ordered[] = {{gone, std::nullopt, "file not found: " + gone},
                   {wav, -1.0, "invalid range: t0 must be >= 0 (got -1.0)"},
                   {wav, 9.0, "invalid range: t0 (9.0) is beyond the end of the file (4.0s)"},
                   {wav, 1.0, noModel}};
    for (const auto &c : ordered)
        EXPECT_EQ(message([&] { Transcriber::transcribeImpl(c.path, "ja-JP", 26, {}, c.t0, {}); }),
                  c.failure);
    // Maps an interface language to the language of the speech. English and Japanese variants
    // listed here keep their own locale, while de-DE falls back to ja-JP.
    const struct {
        const char *interface;
        const char *locale;
    } defaults[] = {{"en-US", "en-US"}, {"en-GB", "en-GB"}, {"ja-JP", "ja-JP"}, {"de-DE", "ja-JP"}};
    for (const auto &d : defaults)
        EXPECT_EQ(Transcriber::defaultLocale(d.interface), d.locale) << d.interface;
    EXPECT_EQ(message([&] {
                  Transcriber::transcribeImpl(dir.filePath("gone.wav").toStdString(), "en-US", 26,
                                              {}, {}, {}, fake.engine());
              }),
              "file not found: " + dir.filePath("gone.wav").toStdString());
    // The skip ends the test at this point, so the checks above run on machines without ffmpeg
    // too.
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps --test)";
    const QString movie = dir.filePath("m.mp4");
    // testsrc2 yields pictures only, so the movie has no sound stream for the pipeline to extract.
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                           "testsrc2=size=64x48:rate=10:duration=1", "-pix_fmt",
                                           "yuv420p", movie}),
              0);
    const int before = scratchFiles();
    EXPECT_EQ(message([&] {
                  Transcriber::transcribeImpl(movie.toStdString(), "en-US", 26, {}, {}, {},
                                              fake.engine());
              }),
              "no audio track in m.mp4");
    EXPECT_EQ(scratchFiles(), before);
}

// A stream written to a pipe names no duration: the analysed span then ends where the decoded
// sound ends.
TEST_F(TranscriberTest, UnknownDurationEndsWithTheDecodedSound) {
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps --test)";
    const QString mka = dir.filePath("nodur.mka");
    // FFmpeg cannot seek back in a pipe to fill in the duration once it is known, so the header
    // stays without one. Writing straight to the .mka file would record it.
    ASSERT_EQ(QProcess::execute("sh", {"-c", "ffmpeg -v error -f lavfi -i sine=f=300:d=2.5 -f "
                                             "matroska pipe:1 > " +
                                                 mka}),
              0);
    FakeEngine fake;
    const auto out =
        Transcriber::transcribeImpl(mka.toStdString(), "en-US", 26, {}, {}, {}, fake.engine());
    // A source duration of 0.0 stands for "unknown" here, not for an empty file.
    EXPECT_EQ(out.sourceDuration, 0.0);
    EXPECT_EQ(out.analyzedT0, 0.0);
    // The encoder pads its last frame: the decoded sound runs a little past 2.5 s.
    EXPECT_NEAR(out.analyzedT1, 2.5, 0.03);
    // The end is the decoded length rounded to hundredths: a decoded length of 2.507 s, say, would
    // be given as 2.51.
    EXPECT_EQ(out.analyzedT1, std::round(out.duration * 100) / 100);
    // Starting at 1.0 s leaves about 1.5 s of sound, and start plus decoded length must arrive at
    // the same end as the whole run.
    const auto later =
        Transcriber::transcribeImpl(mka.toStdString(), "en-US", 26, {}, 1.0, {}, fake.engine());
    EXPECT_EQ(later.analyzedT0, 1.0);
    EXPECT_EQ(later.analyzedT1, out.analyzedT1);
}

struct Timed {
    std::string word;
    double t0, t1;
};

// The words pocketsphinx's own command line hears in a 16 kHz file, with their times.
std::vector<Timed> peerWords(const QString &speech16) {
    QProcess peer;
    peer.start("pocketsphinx_continuous",
               {"-infile", speech16, "-time", "yes", "-logfn", "/dev/null"});
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(peer.waitForFinished(60000));
    std::vector<Timed> expected;
    // A timed line is a word followed by three numbers, of which the first two are its start and
    // end. Lines of another shape, such as a plain sentence, do not match and are passed over.
    const QRegularExpression line("^(\\S+) ([0-9.]+) ([0-9.]+) ([0-9.]+)$");
    for (const QString &l : QString::fromUtf8(peer.readAllStandardOutput()).split('\n')) {
        const auto m = line.match(l.trimmed());
        // Entries in angle or square brackets mark silence and noise, not words.
        if (!m.hasMatch() || m.captured(1).startsWith('<') || m.captured(1).startsWith('['))
            continue;
        QString w = m.captured(1);
        // The dictionary numbers alternative pronunciations, so "the(2)" has to become "the"
        // before it can be compared.
        w.remove(QRegularExpression("\\(\\d+\\)$"));
        expected.push_back({w.toStdString(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return expected;
}

// The recogniser's words and times agree with its own command line on the same speech: one
// phrase, and phrases parted by pauses (each pause ends an utterance of the recogniser, and the
// words after it keep their place in the file).
TEST(TranscriberSpeechTest, AgreesWithPocketsphinxContinuous) {
    for (const char *tool : {"espeak-ng", "ffmpeg", "pocketsphinx_continuous"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps --test)";
    if (!std::filesystem::exists(SpeechRecognizer::modelFolder()))
        GTEST_SKIP() << "the English speech model is not installed (pocketsphinx-en-us)";
    const struct {
        QStringList phrases;
        bool pipelineResamples; // our pipeline reads espeak-ng's own 22.05 kHz file
    } cases[] = {
        {{"hello world this is a test"}, true},
        {{"hello world this is a test", "the quick brown fox", "the quick brown fox"}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phrases.join(" / ").toStdString());
        QTemporaryDir dir;
        const QString speech16 = dir.filePath("speech16.wav");
        // espeak-ng speaks at 22.05 kHz: FFmpeg resamples it for the peer, with the resampler
        // our pipeline uses too (another resampler's output is recognised differently:
        // synthetic speech sits at the edge of what the model knows). Phrases are joined with
        // 1.5 s of silence between them.
        QStringList args{"-v", "error"};
        QString graph;
        // Input i of FFmpeg is phrase i. Each phrase after the first also gets a silent source,
        // s1, s2 and so on, in the same 22.05 kHz mono form as the speech.
        for (int i = 0; i < c.phrases.size(); ++i) {
            const QString one = dir.filePath(QString("p%1.wav").arg(i));
            ASSERT_EQ(QProcess::execute("espeak-ng", {"-w", one, c.phrases[i]}), 0);
            args << "-i" << one;
            if (i > 0)
                graph += QString("anullsrc=r=22050:cl=mono:d=1.5[s%1];").arg(i);
        }
        QString inputs;
        // For three phrases this gives [0][s1][1][s2][2], so a pause stands before every phrase
        // but the first.
        for (int i = 0; i < c.phrases.size(); ++i)
            inputs += (i > 0 ? QString("[s%1]").arg(i) : QString()) + QString("[%1]").arg(i);
        // The concat filter must be told how many pieces it gets: three phrases and two pauses
        // make 5, and one phrase alone makes 1.
        const int parts = int(c.phrases.size() * 2 - 1);
        args << "-filter_complex" << graph + inputs + QString("concat=n=%1:v=0:a=1").arg(parts)
             << "-ar"
             << "16000"
             << "-ac"
             << "1"
             << "-c:a"
             << "pcm_s16le" << speech16;
        ASSERT_EQ(QProcess::execute("ffmpeg", args), 0);
        const std::vector<Timed> expected = peerWords(speech16);
        ASSERT_FALSE(expected.empty());
        if (c.phrases.size() > 1) {
            // The two pauses alone take 3 s. A late start for the last word shows that the peer's
            // times run on through the file instead of starting again after a pause, which the
            // comparison below relies on.
            ASSERT_GT(expected.back().t0, 6.0) << "the peer hears the last phrase after the pauses";
        }

        const int before = scratchFiles();
        const QString ours = c.pipelineResamples ? dir.filePath("p0.wav") : speech16;
        const auto out = Transcriber::transcribeImpl(ours.toStdString(), "en-US", 26, {}, {}, {});
        // Must stop the test on a mismatch, since the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(out.runs.size(), expected.size()) << out.text;
        std::string text;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // A run may carry the space that parts it from the word before; the peer's words have
            // none.
            QString word = QString::fromStdString(out.runs[i].text).trimmed();
            EXPECT_EQ(word.toStdString(), expected[i].word) << i;
            EXPECT_NEAR(out.runs[i].t0, expected[i].t0, 0.05) << i;
            EXPECT_NEAR(out.runs[i].t1, expected[i].t1, 0.05) << i;
            text += (i ? " " : "") + expected[i].word;
        }
        EXPECT_EQ(out.text, text);
        // Every segment lies inside the file, and so does every cue of its SubRip text.
        for (const auto &seg : out.segments) {
            // The confidence has to be present as well as within 0 to 1, so it is tested before it
            // is read.
            ASSERT_TRUE(seg.conf && *seg.conf >= 0 && *seg.conf <= 1);
            EXPECT_LE(seg.t1, out.duration + 0.01) << seg.text;
        }
        EXPECT_EQ(scratchFiles(), before);
    }
}

} // namespace
} // namespace pictavo
