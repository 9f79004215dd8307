// Run: build/bench/media/media_analysis_bench (needs ffmpeg, espeak-ng and pocketsphinx from
// scripts/install-deps --bench). Each benchmark times our analysis and, in the same run, its
// peer on the same input, in interleaved rounds (PICTAVO_BENCH_ROUNDS, 5 by default; which goes
// first alternates), and reports "ratio", the median of the per-round ratios of ours over the
// peer's wall time (the target is at most 1.0, 1.0 and 1.1), with their least and greatest and
// the same ratio of CPU time (ours: this process's; the peer's: its process's), which a shared
// machine's load sways less:
//   sceneCuts over a 60 s 1080p H.264 movie        beside ffmpeg -vf scdet -f null -
//   detectSilences over a 10-minute WAV             beside ffmpeg -af silencedetect -f null -
//   transcription of one minute of speech           beside pocketsphinx_continuous -infile
// The inputs are made once in /tmp/pictavo-media-analysis-bench.
#include "media/Transcriber.h"
#include "media/VideoAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

using namespace pictavo;
namespace fs = std::filesystem;

const fs::path kFolder = "/tmp/pictavo-media-analysis-bench";

bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Wall and CPU seconds of one run.
struct Timing {
    double wall = -1, cpu = 0;
};

double seconds(const timeval &t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// CPU seconds of the children waited for so far.
double childrenCpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Timing timed(const QString &program, const QStringList &args) {
    const double cpu = childrenCpu();
    QElapsedTimer clock;
    clock.start();
    if (!run(program, args))
        return {};
    return {double(clock.nsecsElapsed()) / 1e9, childrenCpu() - cpu};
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

template <class Work> Timing timeOurs(Work work) {
    const double cpu = processCpu();
    QElapsedTimer clock;
    clock.start();
    work();
    return {double(clock.nsecsElapsed()) / 1e9, processCpu() - cpu};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<std::string> summaries; // printed after the table

// Runs ours and the peer in interleaved rounds, one untimed run of each first (the files are
// in the page cache and the libraries loaded for both), and reports the medians.
template <class Ours, class Peer>
void compare(benchmark::State &state, const char *name, Ours ours, Peer peer) {
    int rounds = 5;
    if (const char *s = std::getenv("PICTAVO_BENCH_ROUNDS"); s && std::atoi(s) >= 1)
        rounds = std::atoi(s);
    std::vector<double> oursWall, peerWall, ratios, cpuRatios;
    for (auto _ : state) {
        ours();
        if (peer().wall < 0) {
            state.SkipWithError("the peer failed");
            return;
        }
        for (int k = 0; k < rounds; ++k) {
            Timing a, b;
            if (k % 2 == 0) {
                a = timeOurs(ours);
                b = peer();
            } else {
                b = peer();
                a = timeOurs(ours);
            }
            if (b.wall <= 0 || b.cpu <= 0) {
                state.SkipWithError("the peer failed");
                return;
            }
            oursWall.push_back(a.wall);
            peerWall.push_back(b.wall);
            ratios.push_back(a.wall / b.wall);
            cpuRatios.push_back(a.cpu / b.cpu);
        }
        state.SetIterationTime(median(oursWall));
    }
    const double ratio = median(ratios), cpuRatio = median(cpuRatios);
    state.counters["ours_s"] = median(oursWall);
    state.counters["peer_s"] = median(peerWall);
    state.counters["ratio"] = ratio;
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["cpu_ratio"] = cpuRatio;
    std::string line = std::string(name) + ": ours " + std::to_string(median(oursWall)) +
                       " s, peer " + std::to_string(median(peerWall)) + " s, ratio " +
                       std::to_string(ratio) + " (rounds";
    for (const double r : ratios)
        line += " " + std::to_string(r);
    line += "), CPU ratio " + std::to_string(cpuRatio);
    summaries.push_back(line);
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
    compare(
        state, "sceneCuts",
        [&] {
            benchmark::DoNotOptimize(
                VideoAnalysis::sceneCuts(input("m.mp4").toStdString(), 0, 0));
        },
        [&] {
            return timed("ffmpeg",
                         {"-v", "error", "-i", input("m.mp4"), "-vf", "scdet", "-f", "null", "-"});
        });
}

void BM_DetectSilences10min(benchmark::State &state) {
    if (!ensure("long.wav", {"-f", "lavfi", "-i",
                             "sine=f=300:d=600,volume='if(lt(mod(t,7),2),0.001,1)':eval=frame",
                             "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le"})) {
        state.SkipWithError("ffmpeg could not make the sound");
        return;
    }
    compare(
        state, "detectSilences",
        [&] {
            benchmark::DoNotOptimize(Transcriber::detectSilences((kFolder / "long.wav"), 0.3));
        },
        [&] {
            return timed("ffmpeg", {"-v", "error", "-i", input("long.wav"), "-af",
                                    "silencedetect=noise=0.015:d=0.3", "-f", "null", "-"});
        });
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
    compare(
        state, "transcription",
        [&] {
            benchmark::DoNotOptimize(
                Transcriber::transcribeImpl(speech.string(), "en-US", 26, {}, {}, {}));
        },
        [&] {
            return timed("pocketsphinx_continuous",
                         {"-infile", input("speech.wav"), "-time", "yes", "-logfn", "/dev/null"});
        });
}

BENCHMARK(BM_SceneCuts1080p60s)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_DetectSilences10min)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TranscribeOneMinute)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const std::string &line : summaries)
        std::printf("%s\n", line.c_str());
    benchmark::Shutdown();
    return 0;
}
