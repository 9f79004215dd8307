// How far a recording's sound slides against its pictures, ours beside ffmpeg (x11grab for the
// screen, pulse for the sound, libx264 and AAC) recording the same screen and sound server.
//
// The screen shows a time code: the milliseconds of one steady clock, painted as 24 black or
// white blocks, over a moving picture that gives the encoder work. A private PulseAudio server
// plays a 30 ms beep at every whole second into a null sink, the default, whose monitor both
// recorders take. In the movie, each picture tells when it was painted and each beep comes one
// second after the one before. From the pictures the movie's time is mapped to the clock; beep
// k should then sit k seconds of clock after the first beep. How far it sits from there is the
// drift at beep k; reported: the largest over the recording (`drift_max_ms`) and the fitted
// slide from the first beep to the last (`drift_end_ms`). A constant offset between sound and
// pictures (the player's and the server's latency) is not drift and is not counted.
#include "capture/recording/ScreenRecording.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace pictavo;

namespace {

constexpr int codeBits = 24;
constexpr int blockSide = 40;
constexpr int soundRate = 48000;

int benchSeconds() {
    const int s = qEnvironmentVariableIntValue("PICTAVO_BENCH_SECONDS");
    return s > 0 ? s : 60;
}

std::chrono::steady_clock::time_point clockStart() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

QByteArray run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(600000);
    return p.readAllStandardOutput();
}

// A full-screen window: a scrolling picture with the clock's milliseconds painted as blocks
// along its top left, most significant bit first.
class TimeCodeDesktop : public QWidget {
public:
    TimeCodeDesktop() {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        auto *timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this] { update(); });
        timer->start(8);
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - clockStart())
                            .count();
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 238, 242));
        const int tick = int(ms / 16);
        for (int y = 2 * blockSide; y < height(); y += 22)
            for (int x = (tick * 3 + y) % 80; x < width(); x += 70)
                p.fillRect(x, y, 40 + (x * 7 + y) % 24, 12, QColor(40 + y % 120, 60, 90));
        for (int bit = 0; bit < codeBits; ++bit) {
            const bool one = (ms >> (codeBits - 1 - bit)) & 1;
            p.fillRect(bit * blockSide, 0, blockSide, blockSide, one ? Qt::white : Qt::black);
        }
    }
};

// A PulseAudio server of the benchmark's own with a null sink as its default, playing a beep
// at every whole second for the length of the recording and a little more.
class BeepingServer {
public:
    explicit BeepingServer(const QTemporaryDir &dir) {
        const QString socket = dir.filePath("native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_RUNTIME_DIR", dir.path());
        server_.setProcessEnvironment(env);
        server_.start("pulseaudio",
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-L",
                       "module-null-sink sink_name=beeps", "-L",
                       "module-native-protocol-unix socket=" + socket});
        server_.waitForStarted(5000);
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        for (int i = 0; i < 100 && !run("pactl", {"info"}).contains("Server String"); ++i)
            QTest::qWait(100);
        run("pactl", {"set-default-sink", "beeps"});
        const QString wav = dir.filePath("beeps.wav");
        run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QString("aevalsrc='if(lt(mod(t,1),0.03),0.5*sin(2*PI*1000*t),0)':s=%1:d=%2")
                           .arg(soundRate)
                           .arg(benchSeconds() + 10),
                       "-ac", "2", wav});
        player_.start("paplay", {"--device=beeps", wav});
        player_.waitForStarted(5000);
        QTest::qWait(500);
    }
    ~BeepingServer() {
        player_.kill();
        player_.waitForFinished();
        server_.kill();
        server_.waitForFinished();
        qunsetenv("PULSE_SERVER");
    }
    static QString monitor() { return QStringLiteral("beeps.monitor"); }

private:
    QProcess server_;
    QProcess player_;
};

struct Line {
    double intercept = 0;
    double slope = 0;
};

Line fit(const std::vector<double> &x, const std::vector<double> &y) {
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return {(sy - slope * sx) / n, slope};
}

// The pictures: movie time against the clock time each one shows. Pictures whose blocks are
// not clearly black or white (none should be) are left out.
Line pictureClock(const QString &movie, int *pictures) {
    std::vector<double> times;
    for (const QByteArray &line : run("ffprobe", {"-v", "error", "-select_streams", "v:0",
                                                  "-show_entries", "frame=pts_time", "-of",
                                                  "csv=p=0", movie})
                                      .split('\n'))
        if (!line.trimmed().isEmpty())
            times.push_back(line.trimmed().toDouble());
    const QByteArray strip = run(
        "ffmpeg", {"-v", "error", "-i", movie, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
                   QString("crop=%1:%2:0:0").arg(codeBits * blockSide).arg(blockSide), "-f",
                   "rawvideo", "-pix_fmt", "gray", "-"});
    const int frameBytes = codeBits * blockSide * blockSide;
    std::vector<double> movieTimes, clockTimes;
    for (std::size_t f = 0; f < times.size() && qsizetype((f + 1) * frameBytes) <= strip.size();
         ++f) {
        const auto *pixels = reinterpret_cast<const unsigned char *>(strip.constData()) +
                             f * std::size_t(frameBytes);
        long long ms = 0;
        bool clear = true;
        for (int bit = 0; bit < codeBits; ++bit) {
            const int centre = (blockSide / 2) * codeBits * blockSide + bit * blockSide +
                               blockSide / 2;
            const int v = pixels[centre];
            clear = clear && (v < 64 || v > 192);
            ms = ms * 2 + (v > 128 ? 1 : 0);
        }
        if (!clear)
            continue;
        movieTimes.push_back(times[f]);
        clockTimes.push_back(double(ms) / 1000.0);
    }
    *pictures = int(movieTimes.size());
    return fit(movieTimes, clockTimes);
}

// The beeps' onsets in movie time: the first loud sample after at least half a second of quiet.
std::vector<double> beepOnsets(const QString &movie) {
    const double start = run("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                         "stream=start_time", "-of", "csv=p=0", movie})
                             .trimmed()
                             .toDouble();
    const QByteArray pcm = run("ffmpeg", {"-v", "error", "-i", movie, "-map", "0:a:0", "-ac", "1",
                                          "-ar", QString::number(soundRate), "-f", "f32le", "-"});
    std::vector<float> samples(std::size_t(pcm.size()) / sizeof(float));
    std::memcpy(samples.data(), pcm.constData(), samples.size() * sizeof(float));
    std::vector<double> onsets;
    std::size_t quiet = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 0.1f) {
            if (quiet >= std::size_t(soundRate / 2))
                onsets.push_back(start + double(i) / soundRate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

void reportDrift(benchmark::State &state, const QString &movie) {
    int pictures = 0;
    const Line clock = pictureClock(movie, &pictures);
    const std::vector<double> onsets = beepOnsets(movie);
    state.counters["pictures"] = pictures;
    state.counters["beeps"] = double(onsets.size());
    if (pictures < 2 || onsets.size() < 2) {
        state.SkipWithError("the movie holds too few pictures or beeps to measure");
        return;
    }
    // Beep k against the first: it should be k seconds of clock later. The picture clock maps
    // movie time to clock time; the difference is the drift at beep k, in clock seconds.
    std::vector<double> index, drift;
    double worst = 0;
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        const double seconds = std::round((onsets[k] - onsets[0]) * clock.slope);
        const double d = (onsets[k] - onsets[0]) * clock.slope - seconds;
        index.push_back(seconds);
        drift.push_back(d);
        worst = std::max(worst, std::fabs(d));
    }
    if (qEnvironmentVariableIsSet("PICTAVO_DRIFT_DEBUG"))
        for (std::size_t k = 0; k < onsets.size(); ++k)
            std::fprintf(stderr, "beep %zu at %.4f s: %.0f s of clock, drift %.1f ms\n", k,
                         onsets[k], index[k], drift[k] * 1000.0);
    const Line slide = fit(index, drift);
    state.counters["drift_max_ms"] = worst * 1000.0;
    state.counters["drift_end_ms"] = slide.slope * index.back() * 1000.0;
    state.counters["clock_rate"] = clock.slope;
}

void BM_SoundDriftOurs(benchmark::State &state) {
    TimeCodeDesktop desktop;
    QTemporaryDir dir;
    BeepingServer server(dir);
    for (auto _ : state) {
        RecordingConfig config;
        config.sourcePixels = QGuiApplication::primaryScreen()->geometry();
        config.outputSize = config.sourcePixels.size();
        config.fps = 30;
        config.systemAudio = true;
        config.url = dir.filePath("ours.mov").toStdString();
        std::atomic<bool> done{false};
        RecordingEvents events;
        events.finished = [&] { done = true; };
        events.failed = [&](const std::string &) { done = true; };
        auto stream = ScreenRecording::start(config, events);
        QTest::qWait(benchSeconds() * 1000);
        stream->stop();
        while (!done)
            QTest::qWait(20);
        if (stream->soundUnavailable()) {
            state.SkipWithError("the sound server did not answer");
            return;
        }
    }
    reportDrift(state, dir.filePath("ours.mov"));
}

void BM_SoundDriftFfmpeg(benchmark::State &state) {
    TimeCodeDesktop desktop;
    QTemporaryDir dir;
    BeepingServer server(dir);
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-f", "x11grab", "-framerate", "30", "-video_size",
                      QString("%1x%2").arg(size.width()).arg(size.height()), "-i",
                      qEnvironmentVariable("DISPLAY") + "+0,0", "-f", "pulse", "-i",
                      BeepingServer::monitor(), "-t", QString::number(benchSeconds()), "-c:v",
                      "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p",
                      "-c:a", "aac", dir.filePath("peer.mov")});
        // The events handled here can include ffmpeg's end, after which waitForFinished
        // answers false: ask the state.
        while (ffmpeg.state() != QProcess::NotRunning && !ffmpeg.waitForFinished(50))
            QCoreApplication::processEvents();
    }
    reportDrift(state, dir.filePath("peer.mov"));
}

} // namespace

BENCHMARK(BM_SoundDriftOurs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SoundDriftFfmpeg)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

const pictavo::bench::BenchMain::Install benchMain({
    .afterApplication = [] { clockStart(); },
});
