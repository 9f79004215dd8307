// Reading every frame of a 1920x1080 30 fps H.264 movie (testsrc2, PICTAVO_BENCH_SECONDS long,
// default 60) through SequentialFrameReader in zero-copy mode, one frame(at) per frame as the
// export asks, beside `ffmpeg -threads 0 -i in.mp4 -pix_fmt bgra -f null -`: the same decode
// into the same pixel format with the same automatic decoder threads. Reported: wall seconds of
// each, frames, and ours over ffmpeg's (goal at most 1.1).
#include "video/sources/SequentialFrameReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace pictavo;

namespace {

int benchSeconds() {
    const int s = qEnvironmentVariableIntValue("PICTAVO_BENCH_SECONDS");
    return s > 0 ? s : 60;
}

const QString &movie() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("in.mp4");
        QProcess ff;
        ff.start("ffmpeg",
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QString("testsrc2=size=1920x1080:rate=30:duration=%1").arg(benchSeconds()),
                  "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-colorspace",
                  "bt709", p});
        if (!ff.waitForFinished(-1) || ff.exitCode() != 0)
            std::abort();
        return p;
    }();
    return path;
}

double ffmpegSeconds() {
    QElapsedTimer t;
    t.start();
    QProcess ff;
    ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-threads", "0", "-i", movie(),
                        "-pix_fmt", "bgra", "-f", "null", "-"});
    ff.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

void BM_SequentialFrameReaderZeroCopy(benchmark::State &state) {
    const int frames = benchSeconds() * 30;
    const std::string path = movie().toStdString(); // made before the clock starts
    double ours = 0, theirs = 0;
    long long read = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto reader = SequentialFrameReader::make(path, 0, benchSeconds());
        if (!reader) {
            state.SkipWithError("no reader");
            return;
        }
        reader->zeroCopy = true;
        qint64 last = 0;
        read = 0;
        for (int i = 0; i < frames; ++i) {
            const auto image = reader->frame(i / 30.0);
            if (image && image->cacheKey() != last) {
                last = image->cacheKey();
                ++read;
                benchmark::DoNotOptimize(image->constBits());
            }
        }
        ours = t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        theirs = ffmpegSeconds();
        state.ResumeTiming();
    }
    state.counters["ours_s"] = ours;
    state.counters["ffmpeg_s"] = theirs;
    state.counters["frames"] = double(read);
    state.counters["ours_over_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_SequentialFrameReaderZeroCopy)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
