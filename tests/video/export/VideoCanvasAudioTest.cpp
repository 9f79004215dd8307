// The exported movie's sound: the base cut like the picture, its envelope mapped through the
// cuts, the clips placed with their fades, the picture copied untouched, and the mix report
// measured on exactly what the export writes (checked against ffmpeg's own readers).
#include "AudioMixFixtures.h"
#include "foundation/Localization.h"
#include "platform/AudioReader.h"
#include "platform/Dispatch.h"
#include "video/export/VideoCanvasExport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

using Segment = AudioMixer::Segment;
using Base = VideoCanvasExport::BaseSound;

// The base of the cut checks: trims 1–9, removed (3, 4) and (0.5, 1.5).
Base cutBase(const char *file = "base.mov") {
    Base b;
    b.path = mixFixture(file);
    b.timeline.duration = 10;
    b.timeline.trimIn = 1;
    b.timeline.trimOut = 9;
    b.timeline.removeRange(3, 4);
    b.timeline.removeRange(0.5, 1.5);
    return b;
}

AudioClip clip(const char *file, double start, double duration, double srcIn = 0,
               double volume = 1) {
    AudioClip c;
    c.path = qpath(mixFixture(file));
    c.start = start;
    c.duration = duration;
    c.srcIn = srcIn;
    c.volume = volume;
    return c;
}

std::vector<float> readMix(const AudioMixer &mixer,
                           const std::vector<AudioMixer::InputParameters> &p, double start,
                           double end) {
    const auto reader = mixer.read(p, start, end);
    std::vector<float> all(std::size_t(reader->framesLeft()) * 2);
    all.resize(reader->read(all.data(), all.size() / 2) * 2);
    return all;
}

// Stereo float samples as a 48 kHz WAV file, for ffmpeg to read.
void writeFloatWav(const QString &path, const std::vector<float> &samples) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char *>(&v), 2); };
    const std::uint32_t bytes = std::uint32_t(samples.size() * 4);
    f.write("RIFF");
    u32(36 + bytes);
    f.write("WAVEfmt ");
    u32(16), u16(3), u16(2), u32(48000), u32(48000 * 8), u16(8), u16(32);
    f.write("data");
    u32(bytes);
    f.write(reinterpret_cast<const char *>(samples.data()), bytes);
}

// ffmpeg's "Overall" astats value named `key` (for example "Peak level dB").
double astatsOverall(const QString &file, const QString &key) {
    const QString out = runTool("ffmpeg",
                                {"-v", "info", "-nostats", "-i", file, "-af",
                                 "astats=measure_perchannel=none", "-f", "null", "-"},
                                true);
    const QRegularExpression re(QRegularExpression::escape(key) + ": (-?[0-9.inf]+)");
    const auto m = re.match(out);
    EXPECT_TRUE(m.hasMatch()) << out.toStdString();
    return m.captured(1).toDouble();
}

double audioStreamDuration(const QString &file) {
    return runTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                               "stream=duration", "-of", "csv=p=0", file})
        .trimmed()
        .toDouble();
}

} // namespace

TEST(VideoCanvasAudio, BaseSoundIsCutLikeThePictureAndShortPiecesCloseUp) {
    const struct {
        std::vector<std::pair<double, double>> removed;
        std::vector<Segment> expected;
    } cases[] = {
        // The ranges sorted; 1.0–1.5 removed, so the first piece starts at 1.5.
        {{{3, 4}, {0.5, 1.5}}, {{1.5, 1.5, 0}, {4, 5, 1.5}}},
        // A kept piece of 0.005 s is left out and the next closes up to 0.
        {{{1.005, 3}}, {{3, 6, 0}}},
        // A range past trimOut is not collected; the rest runs to trimOut.
        {{{9.5, 9.8}}, {{1, 8, 0}}},
        // Nothing kept at all.
        {{{0, 10}}, {}},
    };
    for (const auto &c : cases) {
        Base b = cutBase();
        b.timeline.removedRanges.clear();
        for (const auto &[s, e] : c.removed)
            b.timeline.removedRanges.push_back({s, e});
        AudioMixer mixer;
        const auto p = VideoCanvasExport::addAudioTracks(mixer, b, 1, 8, {});
        ASSERT_EQ(mixer.trackCount(), 1);
        const auto &got = mixer.segments(0);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].sourceStart, c.expected[i].sourceStart, 1e-9) << i;
            EXPECT_NEAR(got[i].duration, c.expected[i].duration, 1e-9) << i;
            EXPECT_NEAR(got[i].at, c.expected[i].at, 1e-9) << i;
        }
        EXPECT_TRUE(p.empty()) << "volume 1 needs no gain";
    }
}

TEST(VideoCanvasAudio, MuxedMovieCopiesThePictureAndCarriesTheCutSound) {
    const QString dir = qpath(mixFixture("")), picture = qpath(mixFixture("picture.mov"));
    const QString out = dir + "muxed-cuts.mov";
    VideoCanvasExport::muxAudio(picture.toStdString(), out.toStdString(), cutBase(), 1, 6.5, {});

    EXPECT_NEAR(audioStreamDuration(out), 6.5, 0.03);
    const QString codec =
        runTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", out});
    EXPECT_EQ(codec.trimmed(), "aac,48000,2");

    // The tone sounds at 0–0.5 s and 1.5–2.0 s of the movie, silence elsewhere.
    const QString detect = runTool(
        "ffmpeg", {"-nostats", "-i", out, "-af", "silencedetect=n=-50dB:d=0.2", "-f", "null", "-"},
        true);
    QList<double> starts, ends;
    const QRegularExpression re("silence_(start|end): (-?[0-9.]+)");
    for (auto it = re.globalMatch(detect); it.hasNext();) {
        const auto m = it.next();
        (m.captured(1) == "start" ? starts : ends).push_back(m.captured(2).toDouble());
    }
    ASSERT_GE(starts.size(), 2) << detect.toStdString();
    ASSERT_GE(ends.size(), 1) << detect.toStdString();
    EXPECT_NEAR(starts[0], 0.5, 0.03);
    EXPECT_NEAR(ends[0], 1.5, 0.03);
    EXPECT_NEAR(starts[1], 2.0, 0.03);

    // The picture, frame for frame, is the one the frame loop wrote.
    const auto md5 = [](const QString &file) {
        QString s = runTool("ffmpeg", {"-v", "error", "-i", file, "-an", "-f", "framemd5", "-"});
        s.remove(QRegularExpression("^#.*\n", QRegularExpression::MultilineOption));
        return s;
    };
    const QString before = md5(picture);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(md5(out), before);
}

TEST(VideoCanvasAudio, WithoutAnySoundTheMovieHasNoAudioStream) {
    const QString dir = qpath(mixFixture("")), picture = qpath(mixFixture("picture.mov"));
    // A muted, GIF or blank base, and a movie without sound, add no base track.
    Base muted = cutBase(), gif = cutBase(), blank = cutBase(), silent = cutBase("picture.mov");
    muted.baseMuted = true;
    gif.isGIF = true;
    blank.isBlank = true;
    for (const Base *b : {&muted, &gif, &blank, &silent}) {
        AudioMixer mixer;
        VideoCanvasExport::addAudioTracks(mixer, *b, 1, 6.5, {});
        EXPECT_EQ(mixer.trackCount(), 0);
    }
    const QString out = dir + "muxed-silent.mov";
    VideoCanvasExport::muxAudio(picture.toStdString(), out.toStdString(), muted, 1, 6.5, {});
    EXPECT_EQ(runTool("ffprobe",
                      {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", out})
                  .trimmed(),
              "video");
}

TEST(VideoCanvasAudio, EnvelopeFollowsTheMappedRampInTheWrittenMovie) {
    Base b = cutBase("tone.wav");
    b.volume.points = {{2, 0.2}, {6, 1.0}};
    // Output time of source 2 is 0.5 (0.5 s removed before it), of source 6 is 3.5.
    const QString out = qpath(mixFixture("")) + "muxed-envelope.mov";
    VideoCanvasExport::muxAudio(mixFixture("picture.mov"), out.toStdString(), b, 1, 6.5, {});
    const QString stats =
        runTool("ffmpeg", {"-v", "error", "-i", out, "-af",
                           "asetnsamples=n=4800,astats=metadata=1:reset=1,ametadata=print:key="
                           "lavfi.astats.Overall.RMS_level:file=-",
                           "-f", "null", "-"});
    const QRegularExpression re("pts_time:([0-9.]+)\\s*\\n\\S*RMS_level=(-?[0-9.]+)");
    int checked = 0;
    for (auto it = re.globalMatch(stats); it.hasNext();) {
        const auto m = it.next();
        const double t = m.captured(1).toDouble(), mid = t + 0.05;
        if (mid > 6.3)
            break;
        const double gain = mid < 0.5 ? 0.2 : mid > 3.5 ? 1.0 : 0.2 + 0.8 * (mid - 0.5) / 3.0;
        const double expected = 20 * std::log10(0.5 / std::sqrt(2.0) * gain);
        EXPECT_NEAR(m.captured(2).toDouble(), expected, 0.5) << "at " << t;
        ++checked;
    }
    EXPECT_GE(checked, 60) << stats.toStdString();
}

TEST(VideoCanvasAudio, EnvelopePointsMapThroughTheCuts) {
    const struct {
        std::vector<std::vector<double>> points;
        double baseVolume;
        bool hasParameters;
        double volume;
        std::vector<AudioMixer::Ramp> ramps;
    } cases[] = {
        {{{2, 0.2}, {6, 1.0}}, 1, true, 0.2, {{0.5, 3.0, 0.2, 1.0}}},
        // One point: as no envelope, baseVolume applies.
        {{{2, 0.2}}, 0.5, true, 0.5, {}},
        {{{2, 0.2}}, 1, false, 1, {}},
        // A point before trimIn maps to 0.
        {{{0, 0}, {2, 1}}, 1, true, 0, {{0, 0.5, 0, 1}}},
        // Both points in the removed 3–4: the same output time, no ramp; baseVolume ignored.
        {{{3.2, 0.1}, {3.8, 0.9}}, 0.5, true, 0.1, {}},
        // A point with a gain that is no number is stepped over.
        {{{2, 0.2}, {4, NAN}, {6, 1.0}}, 1, true, 0.2, {}},
    };
    for (const auto &c : cases) {
        Base b = cutBase("tone.wav");
        b.volume.points = c.points;
        b.volume.baseVolume = c.baseVolume;
        AudioMixer mixer;
        const auto p = VideoCanvasExport::addAudioTracks(mixer, b, 1, 6.5, {});
        ASSERT_EQ(p.size(), c.hasParameters ? 1u : 0u);
        if (!c.hasParameters)
            continue;
        EXPECT_EQ(p[0].track, 0);
        EXPECT_DOUBLE_EQ(p[0].volume, c.volume);
        ASSERT_EQ(p[0].ramps.size(), c.ramps.size());
        for (std::size_t i = 0; i < c.ramps.size(); ++i) {
            EXPECT_NEAR(p[0].ramps[i].start, c.ramps[i].start, 1e-9);
            EXPECT_NEAR(p[0].ramps[i].duration, c.ramps[i].duration, 1e-9);
            EXPECT_DOUBLE_EQ(p[0].ramps[i].from, c.ramps[i].from);
            EXPECT_DOUBLE_EQ(p[0].ramps[i].to, c.ramps[i].to);
        }
    }
}

TEST(VideoCanvasAudio, ClipsArePlacedTrimmedAndFadedLinearly) {
    Base none;
    none.baseMuted = true;
    // start −2, srcIn 1, duration 5: source 3–6 s from output 0.
    AudioMixer mixer;
    const auto p =
        VideoCanvasExport::addAudioTracks(mixer, none, 0, 10, {clip("steps.wav", -2, 5, 1)});
    ASSERT_EQ(mixer.trackCount(), 1);
    ASSERT_EQ(mixer.segments(0).size(), 1u);
    EXPECT_DOUBLE_EQ(mixer.segments(0)[0].sourceStart, 3);
    EXPECT_DOUBLE_EQ(mixer.segments(0)[0].duration, 3);
    EXPECT_DOUBLE_EQ(mixer.segments(0)[0].at, 0);
    // Volume 1 without fades still gets its own parameters.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].ramps.empty());

    // What sounds at 0 s is the file at 3 s, sample for sample, and nothing after 3 s.
    const std::vector<float> mix = readMix(mixer, p, 0, 3.5);
    auto source = AudioReader::open(mixFixture("steps.wav"));
    ASSERT_TRUE(source && source->seek(3));
    std::vector<float> expected(48000 * 2 * 3);
    ASSERT_EQ(source->read(expected.data(), 48000 * 3), 48000u * 3);
    ASSERT_EQ(mix.size(), std::size_t(48000 * 2 * 3.5));
    for (std::size_t i = 0; i < expected.size(); i += 97)
        ASSERT_FLOAT_EQ(mix[i], expected[i]) << i;
    for (std::size_t i = expected.size(); i < mix.size(); ++i)
        ASSERT_EQ(mix[i], 0.0f) << i;

    // Fades of 3 s on 4 s of clip overlap and keep their slopes.
    AudioClip faded = clip("tone.wav", 1, 4, 0, 0.8);
    faded.fadeIn = 3;
    faded.fadeOut = 3;
    AudioMixer fadeMixer;
    const auto fp = VideoCanvasExport::addAudioTracks(fadeMixer, none, 0, 10, {faded});
    ASSERT_EQ(fp.size(), 1u);
    const struct {
        double t, gain;
    } gains[] = {{0.5, 0.8}, {1, 0}, {2.5, 0.4}, {4.5, 0.8 * 0.5 / 3}, {5, 0}};
    for (const auto &g : gains)
        EXPECT_NEAR(fp[0].gainAt(g.t), g.gain, 1e-9) << g.t;

    // A clip ending within 0.02 s of dur is left out (its empty track stays); one 0.03 s in
    // is kept.
    for (const auto &[start, kept] : {std::pair{9.985, false}, std::pair{9.97, true}}) {
        AudioMixer m;
        const auto cp =
            VideoCanvasExport::addAudioTracks(m, none, 0, 10, {clip("tone.wav", start, 5)});
        ASSERT_EQ(m.trackCount(), 1);
        EXPECT_EQ(!m.segments(0).empty(), kept) << start;
        EXPECT_EQ(cp.size(), kept ? 1u : 0u) << start;
    }
}

TEST(VideoCanvasAudio, ReportMatchesFfmpegOnTheSameMix) {
    Base b = cutBase("tone.wav");
    b.volume.points = {{2, 0.2}, {6, 1.0}};
    AudioClip c = clip("steps.wav", 2, 3, 0.5, 0.7);
    c.fadeIn = 0.5;
    const double duration = VideoCanvasExport::audioDuration(b.timeline);
    ASSERT_DOUBLE_EQ(duration, 6.5);

    const auto analysis = VideoCanvasExport::analyzeAudioNow(b, {c}, 0.25, -1);
    ASSERT_TRUE(analysis.report) << analysis.error;
    const auto &r = *analysis.report;
    EXPECT_EQ(r["ok"], true);
    EXPECT_DOUBLE_EQ(r["from"].get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(r["to"].get<double>(), 6.5);
    EXPECT_EQ(r["sources"], 2);

    AudioMixer mixer;
    const auto p = VideoCanvasExport::addAudioTracks(mixer, b, 1, duration, {c});
    const QString wav = qpath(mixFixture("")) + "report-mix.wav";
    writeFloatWav(wav, readMix(mixer, p, 0.25, 6.5));
    EXPECT_NEAR(r["peakDb"].get<double>(), astatsOverall(wav, "Peak level dB"), 0.1);
    EXPECT_NEAR(r["rmsDb"].get<double>(), astatsOverall(wav, "RMS level dB"), 0.1);
    EXPECT_GE(r["peakAt"].get<double>(), 0.25);
    EXPECT_LE(r["peakAt"].get<double>(), 6.5);
}

TEST(VideoCanvasAudio, ReportsSilenceTouchingAndExceedingFullScale) {
    Base none;
    none.baseMuted = true;
    none.timeline.trimOut = 2;
    const auto report = [&](const char *file) {
        const auto a = VideoCanvasExport::analyzeAudioNow(none, {clip(file, 0, 2)}, 0, -1);
        EXPECT_TRUE(a.report) << a.error;
        return a.report.value_or(nlohmann::ordered_json::object());
    };
    const auto silence = report("zeros.wav");
    EXPECT_EQ(silence["peak"], 0.0);
    EXPECT_EQ(silence["peakDb"], -120.0);
    EXPECT_EQ(silence["rmsDb"], -120.0);
    EXPECT_EQ(silence["clipPercent"], 0.0);
    EXPECT_FALSE(silence.contains("gainToPeakMinus1dB"));
    EXPECT_FALSE(silence.contains("note"));

    // Constant levels written as float, so nothing rounds them on the way: 0.995, and 1.2 as
    // the float just below it (1.2 itself is no float), whose gain 0.7425… rounds up.
    const QString dir = qpath(mixFixture(""));
    writeFloatWav(dir + "loud995.wav", std::vector<float>(96000 * 2, 0.995f));
    writeFloatWav(dir + "loud12.wav", std::vector<float>(96000 * 2, std::nextafter(1.2f, 0.0f)));
    const auto touch = report("loud995.wav");
    EXPECT_DOUBLE_EQ(touch["clipPercent"].get<double>(), 100);
    EXPECT_NEAR(touch["peak"].get<double>(), 0.995, 1e-6);
    EXPECT_TRUE(touch["note"].get<std::string>().starts_with("peaks touch full scale"));

    const auto over = report("loud12.wav");
    EXPECT_DOUBLE_EQ(over["gainToPeakMinus1dB"].get<double>(), 0.743);
    EXPECT_TRUE(over["note"].get<std::string>().starts_with("the mix exceeds full scale"));

    // No track at all: a silent report, not an error.
    const auto empty = VideoCanvasExport::analyzeAudioNow(none, {}, 0, -1);
    ASSERT_TRUE(empty.report);
    EXPECT_EQ((*empty.report)["silent"], true);
    EXPECT_EQ((*empty.report)["sources"], 0);
}

// An audio clip whose file cannot be read fails the measuring and the export, naming the
// file, where it used to be left out: the mix then measured as "silent", the movie written
// without that sound.
TEST(VideoCanvasAudio, AClipThatCannotBeReadIsAFailureNamingItNotSilence) {
    const QString dir = qpath(mixFixture(""));
    Base none;
    none.baseMuted = true;
    none.timeline.trimOut = 2;
    AudioClip gone = clip("tone.wav", 0, 2);
    gone.path = dir + "gone.wav";
    const struct {
        const char *what;
        std::vector<AudioClip> clips;
    } cases[] = {{"alone", {gone}}, {"beside a readable clip", {clip("tone.wav", 0, 2), gone}}};
    for (const auto &c : cases) {
        const auto a = VideoCanvasExport::analyzeAudioNow(none, c.clips, 0, -1);
        EXPECT_FALSE(a.report) << c.what << ": " << (a.report ? a.report->dump() : "");
        EXPECT_EQ(a.error, LE(QString::fromUtf8("音声を読み込めませんでした: %@"),
                              QStringLiteral("gone.wav"))
                               .toStdString())
            << c.what;

        const QString out = dir + "muxed-gone.mov";
        try {
            VideoCanvasExport::muxAudio(mixFixture("picture.mov"), out.toStdString(), none, 0, 2,
                                        c.clips);
            ADD_FAILURE() << c.what << ": the export went on without the clip's sound";
        } catch (const VideoCanvasExport::Fail &e) {
            EXPECT_EQ(e.localizedDescription().toStdString(), a.error);
            EXPECT_NE(std::string(e.what()).find(gone.path.toStdString()), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

TEST(VideoCanvasAudio, AnalysisRangesAreHeldToTheOutput) {
    const Base b = cutBase("tone.wav");
    const auto empty = VideoCanvasExport::analyzeAudioNow(b, {}, 3, 3.05);
    EXPECT_FALSE(empty.report);
    EXPECT_EQ(empty.error, "range is empty (output duration 6.5s)");
    const auto past = VideoCanvasExport::analyzeAudioNow(b, {}, 7, -1);
    EXPECT_EQ(past.error, "range is empty (output duration 6.5s)");
    const auto whole = VideoCanvasExport::analyzeAudioNow(b, {}, -4, 100);
    ASSERT_TRUE(whole.report);
    EXPECT_EQ((*whole.report)["from"], 0.0);
    EXPECT_EQ((*whole.report)["to"], 6.5);
}

TEST(VideoCanvasAudio, AnHourOfMixIsMeasuredWithoutStallingTheMainThread) {
    // An hour of output: a 10 s file and then silence, all of it summed and measured.
    Base b;
    b.path = mixFixture("tone.wav");
    b.timeline.duration = 3600;
    b.timeline.trimOut = 3600;
    const auto measuredHere = [] { return VideoCanvasExport::samplesMeasuredOnThisThread(); };
    const std::uint64_t before = measuredHere();
    std::optional<VideoCanvasExport::Analysis> result;
    int turnsBeforeResult = 0;
    QEventLoop loop;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] { turnsBeforeResult += result ? 0 : 1; });
    turning.start(0);
    VideoCanvasExport::analyzeAudio(b, {}, 0, -1, [&](VideoCanvasExport::Analysis a) {
        EXPECT_TRUE(Dispatch::isMainThread());
        result = std::move(a);
        loop.quit();
    });
    EXPECT_FALSE(result) << "the analysis answers later, through the event loop";
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    turning.stop();
    ASSERT_TRUE(result && result->report) << (result ? result->error : "timed out");
    EXPECT_DOUBLE_EQ((*result->report)["to"].get<double>(), 3600);
    EXPECT_NEAR((*result->report)["peak"].get<double>(), 0.5, 0.001);
    // The hour's samples were measured on another thread while this one served its loop.
    EXPECT_EQ(measuredHere(), before) << "samples measured on the main thread";
    EXPECT_GT(turnsBeforeResult, 0);
    // The count counts: the same measure asked on this thread shows here, every sample of the
    // stereo mix.
    const auto now = VideoCanvasExport::analyzeAudioNow(b, {}, 0, 10);
    ASSERT_TRUE(now.report) << now.error;
    EXPECT_EQ(measuredHere() - before, std::uint64_t(10 * AudioMixer::sampleRate) * 2);
}
