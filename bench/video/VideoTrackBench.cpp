// A video track playing a 1920x1080 30 fps H.264 movie (PICTAVO_BENCH_SECONDS long, default 60)
// under the event loop, and its exact frames at 50 random times beside ffmpeg's accurate seek.
//   xvfb-run -a ./bench_video_track
// Playback reports the frames whose picture was not the one due (more than one frame off, by
// the frame number drawn into each picture) and the 95th percentile of tick lateness (the
// time between ticks beyond 1/30 s; goal at most 4 ms). Exact frames report our seconds and the
// sum of ffmpeg's rtime (`ffmpeg -benchmark -ss t -i in.mp4 -frames:v 1 -f null -`) on the
// same times, and ours over ffmpeg's (goal at most 1.2).
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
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

void BM_Playback(benchmark::State &state) {
    if (movie().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    for (auto _ : state) {
        VideoTrack track(movie().toStdString());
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
        long long frames = 0, offFrames = 0, missing = 0;
        double last = -1;
        QElapsedTimer host;
        host.start();
        track.onFrame = [&](double t, double, std::optional<QImage> image) {
            const double now = host.nsecsElapsed() / 1e9;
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
            if (got != due && got != (due + 29) % 30)
                ++offFrames;
        };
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
