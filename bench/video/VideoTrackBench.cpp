// A video track playing a 1920x1080 30 fps H.264 movie (PICTAVO_BENCH_SECONDS long, default 60)
// under the event loop, and its exact frames at 50 random times beside ffmpeg's accurate seek.
//   xvfb-run -a ./bench_video_track
// Playback reports the frames whose picture was not the one due (more than one frame off, by
// the frame number drawn into each picture) and the 95th percentile of tick lateness (the
// time between ticks beyond 1/30 s; goal at most 4 ms). Beside them, why frames were off: the
// player's own count of frames two or more behind its clock because the one due was not
// decoded yet (late_decodes) or was decoded and let go (lost_in_queue), the ticks that found
// nothing decoded beyond the frame due (nothing_ahead), the off frames whose tick came more
// than half an interval late (off_after_late_tick), the off frames in the first second
// (off_first_second), and the processor time and run-queue wait of the decode threads and of
// the GUI thread over the playing (from /proc's schedstat). Exact frames report our seconds and the
// sum of ffmpeg's rtime (`ffmpeg -benchmark -ss t -i in.mp4 -frames:v 1 -f null -`) on the
// same times, and ours over ffmpeg's (goal at most 1.2).
#include "video/playback/HostClock.h"
#include "video/playback/MoviePlayer.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <random>

using namespace pictavo;

namespace {

int benchSeconds() {
    const int s = qEnvironmentVariableIntValue("PICTAVO_BENCH_SECONDS");
    return s > 0 ? s : 60;
}

// testsrc2 with a 64 x 64 block in its corner whose grey level is 8 × (frame number mod 30),
// and a keyframe every 250 frames.
const QString &movie() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("in.mp4");
        const QString graph =
            QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1[bg];"
                           "nullsrc=s=64x64:r=30:d=%1,format=gray,geq=lum='8*mod(N\\,30)'[tag];"
                           "[bg][tag]overlay=0:0,format=yuv420p")
                .arg(benchSeconds());
        QProcess ff;
        ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-filter_complex", graph,
                            "-c:v", "libx264", "-preset", "veryfast", "-g", "250", p});
        ff.waitForFinished(-1);
        return ff.exitCode() == 0 ? p : QString();
    }();
    return path;
}

int frameTag(const QImage &image) {
    return int(std::lround(qGray(image.pixel(32, 32)) / 8.0)) % 30;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Seconds on a processor and waiting for one, by thread name, of this process's threads now.
struct Scheduling {
    double run = 0, wait = 0;
};
std::map<QString, Scheduling> schedulingByThread() {
    std::map<QString, Scheduling> out;
    const QString tasks = QStringLiteral("/proc/self/task");
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + '/' + tid + "/comm"), stat(tasks + '/' + tid + "/schedstat");
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QString name =
            tid == self ? QStringLiteral("gui") : QString(comm.readAll()).trimmed();
        const QList<QByteArray> f = stat.readAll().split(' ');
        if (f.size() < 2)
            continue;
        out[name].run += f[0].toDouble() / 1e9;
        out[name].wait += f[1].toDouble() / 1e9;
    }
    return out;
}

void BM_Playback(benchmark::State &state) {
    if (movie().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    for (auto _ : state) {
        MoviePlayer *player = nullptr;
        VideoTrack track(
            movie().toStdString(),
            [&](const std::filesystem::path &file) {
                std::unique_ptr<TrackPlayer> made = MoviePlayer::make(file);
                player = static_cast<MoviePlayer *>(made.get());
                return made;
            },
            hostSeconds);
        bool shown = false;
        track.onFrame = [&](double, double, std::optional<QImage> image) {
            shown = image.has_value();
        };
        QElapsedTimer clock;
        clock.start();
        // As the editor does: ready, and the first frame shown, before play.
        while (!(track.isReady() && shown) && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::vector<double> lateness;
        long long frames = 0, offFrames = 0, missing = 0, offAfterLateTick = 0, offFirstSecond = 0;
        double last = -1;
        QElapsedTimer host;
        host.start();
        track.onFrame = [&](double t, double, std::optional<QImage> image) {
            const double now = host.nsecsElapsed() / 1e9;
            const bool lateTick = last >= 0 && now - last > 1.5 / 30;
            if (last >= 0)
                lateness.push_back(std::max(now - last - 1.0 / 30, 0.0) * 1000);
            last = now;
            ++frames;
            if (!image) {
                ++missing;
                return;
            }
            // The frame due at t, or the one before it.
            const int due = int(std::floor(t * 30 + 0.001)) % 30;
            const int got = frameTag(*image);
            if (got != due && got != (due + 29) % 30) {
                ++offFrames;
                if (lateTick)
                    ++offAfterLateTick;
                if (t < 1)
                    ++offFirstSecond;
            }
        };
        const std::map<QString, Scheduling> before = schedulingByThread();
        track.play();
        // Wait in an event loop as the application does: a loop spinning on processEvents
        // would take a core from the decoder and measure its own polling.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!track.isPlaying())
                loop.quit();
        });
        poll.start(100);
        loop.exec();
        const std::map<QString, Scheduling> after = schedulingByThread();
        const auto spent = [&](const QString &name) {
            Scheduling d;
            if (const auto a = after.find(name); a != after.end()) {
                d = a->second;
                if (const auto b = before.find(name); b != before.end()) {
                    d.run -= b->second.run;
                    d.wait -= b->second.wait;
                }
            }
            return d;
        };
        const Scheduling decode = spent(QStringLiteral("movie-decode"));
        const Scheduling gui = spent(QStringLiteral("gui"));
        const MoviePlayer::PlayingStats stats = player->playingStats();
        state.counters["late_decodes"] = double(stats.lateDecodes);
        state.counters["lost_in_queue"] = double(stats.lostInQueue);
        state.counters["nothing_ahead"] = double(stats.nothingAhead);
        state.counters["off_after_late_tick"] = double(offAfterLateTick);
        state.counters["off_first_second"] = double(offFirstSecond);
        state.counters["decode_cpu_s"] = decode.run;
        state.counters["decode_wait_s"] = decode.wait;
        state.counters["gui_wait_s"] = gui.wait;
        state.counters["frames"] = double(frames);
        state.counters["off_frames"] = double(offFrames);
        state.counters["no_picture"] = double(missing);
        state.counters["lateness_p95_ms"] = percentile(lateness, 0.95);
        state.counters["lateness_max_ms"] = percentile(lateness, 1.0);
    }
}
BENCHMARK(BM_Playback)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ExactFrames(benchmark::State &state) {
    if (movie().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    std::mt19937 random(50);
    std::uniform_real_distribution<double> at(0, benchSeconds() - 0.1);
    std::vector<double> times(50);
    for (double &t : times)
        t = at(random);
    for (auto _ : state) {
        VideoTrack track(movie().toStdString());
        while (!track.isReady())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QElapsedTimer ours;
        ours.start();
        for (double t : times)
            benchmark::DoNotOptimize(track.frameAccurate(t));
        const double oursSeconds = ours.nsecsElapsed() / 1e9;
        double theirs = 0;
        const QRegularExpression rtime(QStringLiteral("rtime=([0-9.]+)s"));
        for (double t : times) {
            QProcess ff;
            ff.setProcessChannelMode(QProcess::MergedChannels);
            ff.start("ffmpeg", {"-hide_banner", "-benchmark", "-ss", QString::number(t, 'f', 4),
                                "-i", movie(), "-frames:v", "1", "-f", "null", "-"});
            ff.waitForFinished(-1);
            const auto m = rtime.match(QString::fromUtf8(ff.readAll()));
            if (m.hasMatch())
                theirs += m.captured(1).toDouble();
        }
        state.counters["ours_s"] = oursSeconds;
        state.counters["ffmpeg_rtime_s"] = theirs;
        state.counters["ours_over_ffmpeg"] = theirs > 0 ? oursSeconds / theirs : 0;
    }
}
BENCHMARK(BM_ExactFrames)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
