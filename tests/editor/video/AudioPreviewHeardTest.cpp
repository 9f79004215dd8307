#include "editor/video/AudioPreview.h"
#include "editor/video/AudioPreviewEngine.h"
#include "video/playback/HostClock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

constexpr int rate = 48000;

// Mono power of interleaved stereo float samples per 100 ms window, in dB.
std::vector<double> windowsDb(const std::vector<float> &s, std::size_t from) {
    const std::size_t w = rate / 10;
    std::vector<double> out;
    for (std::size_t i = from; i + w * 2 <= s.size() / 2; i += w) {
        double sum = 0;
        for (std::size_t f = i; f < i + w; ++f)
            sum += double(s[f * 2]) * s[f * 2] + double(s[f * 2 + 1]) * s[f * 2 + 1];
        out.push_back(10 * std::log10(sum / (2 * w) + 1e-12));
    }
    return out;
}

// Whether the 100 ms window `i` after `from` holds a run of 5 ms or more of silence: a gap
// where the sound server or the recorder was not scheduled in time on a busy machine.
bool hasDropout(const std::vector<float> &s, std::size_t from, std::size_t i) {
    const std::size_t w = rate / 10, run = rate / 200;
    std::size_t quiet = 0;
    for (std::size_t f = from + i * w; f < from + (i + 1) * w && f < s.size() / 2; ++f) {
        quiet = std::abs(s[f * 2]) < 1e-5f && std::abs(s[f * 2 + 1]) < 1e-5f ? quiet + 1 : 0;
        if (quiet >= run)
            return true;
    }
    return false;
}

// Frame of the first sample louder than `level` at or after `from`.
std::optional<std::size_t> onset(const std::vector<float> &s, std::size_t from, float level) {
    for (std::size_t f = from; f < s.size() / 2; ++f)
        if (std::abs(s[f * 2]) > level || std::abs(s[f * 2 + 1]) > level)
            return f;
    return std::nullopt;
}

std::vector<float> readFloats(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    std::vector<float> out(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

bool run(const QString &program, const QStringList &args, int ms = 60000) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Ten seconds of preview of three clips played into a private PulseAudio null sink, recorded
// from its monitor, against ffmpeg's mix of the same clips. Runs in a process of its own: the
// sound server must be chosen before Qt first looks for a device.
TEST(AudioPreviewHeard, ThreeClipsSoundAsFfmpegMixesThem) {
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("rt"));
    QDir().mkpath(runtime + "/pulse");
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("PULSE_RUNTIME_PATH", (runtime + "/pulse").toUtf8());
    qputenv("PULSE_SERVER", ("unix:" + runtime + "/pulse/native").toUtf8());
    if (!run("pulseaudio",
             {"-n", "--daemonize=yes", "--exit-idle-time=-1", "--use-pid-file=yes", "-L",
              "module-native-protocol-unix", "-L",
              "module-null-sink sink_name=heard rate=48000 channels=2", "--log-target=syslog"},
             20000))
        GTEST_SKIP() << "no PulseAudio server could start here";
    struct Stop {
        ~Stop() { QProcess::execute("pactl", {"exit"}); }
    } stop;
    run("pactl", {"set-default-sink", "heard"});

    struct Clip {
        double freq, start, duration, fadeIn, fadeOut, volume;
    };
    // The first starts without a fade, so that the alignment on it is sharp.
    const Clip clips[] = {{440, 0.5, 2.0, 0.0, 0.5, 0.8},
                          {660, 3.2, 2.5, 0.0, 0.4, 0.5},
                          {880, 6.5, 2.0, 0.5, 0.0, 1.0}};
    std::vector<AudioClip> audio;
    QStringList mixArgs{"-loglevel", "error", "-y"};
    QString graph;
    for (std::size_t i = 0; i < 3; ++i) {
        const Clip &c = clips[i];
        const QString path = dir.filePath(QString("c%1.wav").arg(i));
        if (!run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            QString("sine=frequency=%1:sample_rate=48000:duration=%2")
                                .arg(c.freq)
                                .arg(c.duration),
                            "-ac", "2", path}))
            GTEST_SKIP() << "ffmpeg is missing";
        AudioClip a;
        a.path = path;
        a.start = c.start;
        a.duration = c.duration;
        a.fadeIn = c.fadeIn;
        a.fadeOut = c.fadeOut;
        a.volume = c.volume;
        audio.push_back(a);
        mixArgs << "-i" << path;
        const int ms = int(std::lround(c.start * 1000));
        graph += QString("[%1]afade=t=in:d=%2,afade=t=out:st=%3:d=%4,volume=%5,adelay=%6|%6[a%1];")
                     .arg(i)
                     .arg(std::max(c.fadeIn, 0.001))
                     .arg(c.duration - std::max(c.fadeOut, 0.001))
                     .arg(std::max(c.fadeOut, 0.001))
                     .arg(c.volume)
                     .arg(ms);
    }
    graph += "[a0][a1][a2]amix=inputs=3:normalize=0:duration=longest";
    const QString reference = dir.filePath("reference.raw");
    ASSERT_TRUE(run("ffmpeg", mixArgs + QStringList{"-filter_complex", graph, "-f", "f32le", "-ar",
                                                    "48000", "-ac", "2", reference}));

    const QString recorded = dir.filePath("recorded.raw");
    QProcess parec;
    parec.start("parec",
                {"-d", "heard.monitor", "--format=float32le", "--rate=48000", "--channels=2",
                 "--raw", "--latency-msec=20", "--file-format=raw", recorded});
    if (!parec.waitForStarted(5000))
        GTEST_SKIP() << "parec did not start";
    QTest::qWait(300);

    // The playhead of the first frame tick at which each clip was due: the preview starts a clip
    // on that tick, however late a busy machine let it come.
    std::optional<double> firstTick[3];
    {
        AudioPreviewEngine engine;
        if (!engine.hasDevice())
            GTEST_SKIP() << "Qt found no sound device on the private server";
        // The editor makes its engine on entering video mode, long before anything plays: the
        // stream settles first.
        QTest::qWait(1000);
        AudioPreview preview([&](const fs::path &p) { return engine.open(p); }, hostSeconds);
        QStringList paths;
        std::vector<QString> files;
        for (const AudioClip &a : audio)
            files.push_back(a.path);
        preview.setAudioClipFiles(files, true);
        AudioPreview::Snapshot model;
        model.audioClips = audio;
        const double t0 = hostSeconds();
        while (hostSeconds() - t0 < 10) {
            const double x = hostSeconds() - t0;
            preview.sync(model, x, true);
            for (std::size_t k = 0; k < 3; ++k)
                if (!firstTick[k] && x >= clips[k].start && x < clips[k].start + clips[k].duration)
                    firstTick[k] = x;
            QTest::qWait(33);
        }
        preview.pauseAll();
        QTest::qWait(400);
    }
    parec.terminate();
    parec.waitForFinished(5000);

    const std::vector<float> ref = readFloats(reference);
    const std::vector<float> rec = readFloats(recorded);
    const auto refOn = onset(ref, 0, 0.002f);
    const auto recOn = onset(rec, 0, 0.002f);
    ASSERT_TRUE(refOn && recOn) << "nothing was heard";
    ASSERT_GT(rec.size() / 2, *recOn + std::size_t(8.5 * rate)) << "the recording is too short";

    // The loudness of every 100 ms window, away from the clips' edges and steep ramps (the
    // players' gain moves once a frame, a ramp's in steps of 33 ms).
    const std::vector<double> a = windowsDb(ref, *refOn), b = windowsDb(rec, *recOn);
    // A window the mix fills but the recording has a gap in says the machine was busy, not
    // that the level is wrong: such windows are left out, and may not be many.
    int compared = 0, gaps = 0;
    for (std::size_t i = 1; i + 1 < std::min(a.size(), b.size()) && i < 95; ++i) {
        if (a[i] < -40 || std::abs(a[i - 1] - a[i]) > 1.5 || std::abs(a[i + 1] - a[i]) > 1.5)
            continue;
        if (!hasDropout(ref, *refOn, i) && hasDropout(rec, *recOn, i)) {
            ++gaps;
            continue;
        }
        EXPECT_NEAR(b[i], a[i], 1.0) << "window at " << (i / 10.0) << " s after the first onset";
        ++compared;
    }
    EXPECT_GT(compared, 30) << gaps << " windows with a gap in the recording";

    // Every later clip begins where it should after the first: as far after it in the heard
    // samples as the ticks that started the two lay apart on the playhead. The ticks' own
    // lateness (the test's loop on a busy machine) cancels out; what is left is the path from the
    // tick to the sink.
    ASSERT_TRUE(firstTick[0] && firstTick[1] && firstTick[2]) << "a clip's time never came";
    for (int k = 1; k < 3; ++k) {
        const std::size_t gapEnd = std::size_t((*firstTick[k] - *firstTick[0]) * rate);
        const auto h = onset(rec, *recOn + gapEnd - rate / 5, 0.002f);
        ASSERT_TRUE(h) << "clip " << k;
        const double drift = double(*h - *recOn) / rate - (*firstTick[k] - *firstTick[0]);
        // A clip's first samples reach the sink with the next period the mixer and the sound
        // server take after its tick: up to two ticks late, never more.
        EXPECT_LT(std::abs(drift), 2.0 / 30) << "clip " << k << " is off by " << drift << " s";
    }
}

} // namespace
} // namespace pictavo::test
