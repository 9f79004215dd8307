// Run: build/bench/media/media_analysis_bench (needs ffmpeg, espeak-ng and pocketsphinx from
// scripts/install-deps --bench). Each benchmark times our analysis and, in the same run, its
// peer on the same input, and reports "peer_s" and "ratio" (ours over the peer's; the target is
// at most 1.0, 1.0 and 1.1):
//   sceneCuts over a 60 s 1080p H.264 movie        beside ffmpeg -vf scdet -f null -
//   detectSilences over a 10-minute WAV             beside ffmpeg -af silencedetect -f null -
//   transcription of one minute of speech           beside pocketsphinx_continuous -infile
// The inputs are made once in /tmp/pictavo-media-analysis-bench.
#include "media/Transcriber.h"
#include "media/VideoAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

using namespace pictavo;
namespace fs = std::filesystem;

const fs::path kFolder = "/tmp/pictavo-media-analysis-bench";

bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double timed(const QString &program, const QStringList &args) {
    QElapsedTimer clock;
    clock.start();
    if (!run(program, args))
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

QString input(const char *name) {
    return QString::fromStdString((kFolder / name).string());
}

// Makes the file with `args` (output last) unless it is there.
bool ensure(const char *name, QStringList args) {
    if (fs::exists(kFolder / name))
        return true;
    fs::create_directories(kFolder);
    args << input(name);
    return run("ffmpeg", QStringList{"-v", "error", "-y"} + args);
}

// Seconds of the last timed run of `work`.
template <class Work> double timeOurs(benchmark::State &state, Work work) {
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        work();
        seconds = double(clock.nsecsElapsed()) / 1e9;
    }
    return seconds;
}

void report(benchmark::State &state, double ours, double peer) {
    state.counters["peer_s"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}

void BM_SceneCuts1080p60s(benchmark::State &state) {
    if (!ensure("m.mp4",
                {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=20", "-f", "lavfi", "-i",
                 "color=c=navy:s=1920x1080:r=30:d=20", "-f", "lavfi", "-i",
                 "testsrc=s=1920x1080:r=30:d=20", "-filter_complex", "[0][1][2]concat=n=3:v=1:a=0",
                 "-c:v", "libx264", "-pix_fmt", "yuv420p"})) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    const double ours = timeOurs(state, [&] {
        benchmark::DoNotOptimize(VideoAnalysis::sceneCuts(input("m.mp4").toStdString(), 0, 0));
    });
    report(
        state, ours,
        timed("ffmpeg", {"-v", "error", "-i", input("m.mp4"), "-vf", "scdet", "-f", "null", "-"}));
}

void BM_DetectSilences10min(benchmark::State &state) {
    if (!ensure("long.wav", {"-f", "lavfi", "-i",
                             "sine=f=300:d=600,volume='if(lt(mod(t,7),2),0.001,1)':eval=frame",
                             "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le"})) {
        state.SkipWithError("ffmpeg could not make the sound");
        return;
    }
    const double ours = timeOurs(state, [&] {
        benchmark::DoNotOptimize(Transcriber::detectSilences((kFolder / "long.wav"), 0.3));
    });
    report(state, ours,
           timed("ffmpeg", {"-v", "error", "-i", input("long.wav"), "-af",
                            "silencedetect=noise=0.015:d=0.3", "-f", "null", "-"}));
}

void BM_TranscribeOneMinute(benchmark::State &state) {
    const fs::path speech = kFolder / "speech.wav";
    if (!fs::exists(speech)) {
        fs::create_directories(kFolder);
        QString text;
        for (int i = 0; i < 14; ++i)
            text += "the quick brown fox jumps over the lazy dog while the band plays on. ";
        if (!run("espeak-ng", {"-w", input("speech22.wav"), text}) ||
            !ensure("speech.wav", {"-i", input("speech22.wav"), "-ar", "16000", "-ac", "1", "-c:a",
                                   "pcm_s16le"})) {
            state.SkipWithError("espeak-ng or ffmpeg could not make the speech");
            return;
        }
    }
    const double ours = timeOurs(state, [&] {
        benchmark::DoNotOptimize(
            Transcriber::transcribeImpl(speech.string(), "en-US", 26, {}, {}, {}));
    });
    report(state, ours,
           timed("pocketsphinx_continuous",
                 {"-infile", input("speech.wav"), "-time", "yes", "-logfn", "/dev/null"}));
}

BENCHMARK(BM_SceneCuts1080p60s)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DetectSilences10min)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TranscribeOneMinute)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
