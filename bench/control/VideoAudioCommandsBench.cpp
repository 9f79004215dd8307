// The video export and audio control commands over loopback, through the application's own
// wiring (ControlWiring) to a real editor in video mode:
// - "audioMix" with 100 audio clips and 50 video clips with their sound, one request at a time:
//   p50 and p95 (goal: 5 ms at p95), beside "ping" (the transport alone) in the same run, and
//   the command's own time on the main thread as the command log timed it;
// - "videoExport" of a blank 1080p video with annotations (PICTAVO_BENCH_EXPORT_SECONDS, 30 s by
//   default), in interleaved rounds: left alone, and with "videoExportStatus" polled at 20 Hz
//   over the socket meanwhile; the end of each is seen on the main thread (the export's record
//   stored), never through the socket. The figure is the median of the per-round ratios of
//   polled to unpolled (goal: at most 1.05, the polling lengthening the export by 5 % at most),
//   printed with every round's ratio; beside the wall times, the CPU time the process spent on
//   each export (steadier than wall time on a shared machine) and the time the status requests
//   took where they ran (the connection's thread: the command is answered off the main thread),
//   as the command log timed them.
// The media are made once by ffmpeg and kept in /tmp/pictavo-bench-video-audio-commands.
//   ./video_audio_commands_bench

#include "shared/RunBesideEventLoop.h"
#include "shared/Percentile.h"
#include "LoopbackClient.h"
#include "app/ControlWiring.h"
#include "control/commands/CommandLog.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"
#include "editor/video/VideoExports.h"
#include "foundation/Settings.h"
#include "shared/CachedMovie.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

using json = nlohmann::json;
using namespace pictavo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kAudioClips = 100;
constexpr int kClipSounds = 50;
std::uint16_t serverPort = 0;
std::string token; // the server's token, sent with every request as a client does

fs::path cacheDir() {
    return "/tmp/pictavo-bench-video-audio-commands";
}

// Sends one request line and reads its reply line, in blocks as a client does (a byte a recv
// would time tens of thousands of system calls for audioMix's long reply, not the command).
thread_local std::map<int, std::string> pending; // what came after a reply line, by socket

void closeClient(int fd) {
    pending.erase(fd);
    ::close(fd);
}

json roundTrip(int fd, json request) {
    request["token"] = token;
    const std::string out = request.dump() + "\n";
    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    std::string &buffer = pending[fd];
    std::size_t end = buffer.find('\n');
    char block[65536];
    while (end == std::string::npos) {
        const ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n <= 0)
            break;
        buffer.append(block, std::size_t(n));
        end = buffer.find('\n');
    }
    const std::string reply = buffer.substr(0, end);
    buffer.erase(0, end == std::string::npos ? buffer.size() : end + 1);
    return json::parse(reply, nullptr, false);
}

using pictavo::bench::percentile;

// The export's end as the main thread sees it: the time its record was stored.
std::atomic<bool> watching = false;
std::atomic<double> exportDoneAt = 0;
Clock::time_point epoch = Clock::now();
double now() {
    return std::chrono::duration<double>(Clock::now() - epoch).count();
}

std::string exportRefusal; // the reply of the last export that failed

// CPU seconds of the whole process so far, all threads.
double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The milliseconds and count of the status requests the command log holds.
std::pair<double, int> statusLoggedMs() {
    double ms = 0;
    int count = 0;
    for (const json &e : CommandLog::shared().entries())
        if (e.value("cmd", "") == "videoExportStatus") {
            ms += e.value("ms", 0.0);
            ++count;
        }
    return {ms, count};
}

double lastExportCpu = 0; // CPU seconds of the last timed export
double statusMs = 0;      // the status requests' own time during the polled exports
int statusCount = 0;

// Starts an export over `fd` and waits for its record; its wall time, or a negative number
// (the reply then in exportRefusal).
double timedExport(int fd, bool poll) {
    exportDoneAt = 0;
    // The log keeps its last few thousand entries: emptied, it holds this export's requests.
    if (poll)
        CommandLog::shared().clear();
    const double cpuStart = processCpu();
    const double start = now();
    const json started = roundTrip(fd, {{"cmd", "videoExport"}});
    if (started.value("ok", false) != true) {
        exportRefusal = started.dump();
        return -1;
    }
    // Watched from its start on: the command cleared the last export's record before replying.
    watching = true;
    while (exportDoneAt.load() == 0) {
        if (poll)
            roundTrip(fd, {{"cmd", "videoExportStatus"}});
        std::this_thread::sleep_for(std::chrono::milliseconds(poll ? 50 : 5));
    }
    const double done = exportDoneAt.load();
    lastExportCpu = processCpu() - cpuStart;
    if (poll) {
        const auto [ms, count] = statusLoggedMs();
        statusMs += ms;
        statusCount += count;
    }
    const json status = roundTrip(fd, {{"cmd", "videoExportStatus"}});
    if (status.value("ok", false) != true) {
        exportRefusal = status.dump();
        return -1;
    }
    return done - start;
}

std::optional<std::pair<double, double>> mixMs, pingMs;
std::optional<std::pair<double, double>> mixMainThreadMs; // the command alone, as the log timed it
int clipSoundsHeard = 0;
double addAudioSeconds = 0; // the 100 videoAddAudio of the setup, one after another

// Arg: 0 ping, 1 audioMix.
void BM_AudioMixOverTheSocket(benchmark::State &state) {
    const bool mix = state.range(0) == 1;
    const int fd = bench::connectLoopback(serverPort);
    static bool prepared = false;
    if (!prepared) {
        const fs::path tone = bench::cachedFfmpegOutput(
            cacheDir(), "tone.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=10"});
        const fs::path movie = bench::cachedFfmpegOutput(
            cacheDir(), "clip.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=10", "-f", "lavfi", "-i",
             "sine=frequency=500:duration=10", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
             "yuv420p", "-c:a", "aac", "-shortest"});
        if (tone.empty() || movie.empty()) {
            state.SkipWithError("ffmpeg could not make the media");
            return;
        }
        json r = roundTrip(fd, {{"cmd", "blankVideo"}, {"w", 1920}, {"h", 1080}, {"dur", 60}});
        if (r.value("ok", false) != true) {
            state.SkipWithError(("blankVideo: " + r.dump()).c_str());
            return;
        }
        const auto setupStart = Clock::now();
        for (int i = 0; i < kAudioClips; ++i)
            roundTrip(fd, {{"cmd", "videoAddAudio"},
                           {"path", tone.string()},
                           {"start", (i % 20) * 3.0},
                           {"volume", 0.2}});
        addAudioSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
        for (int i = 0; i < kClipSounds; ++i)
            roundTrip(fd, {{"cmd", "addVideoObject"},
                           {"path", movie.string()},
                           {"x", 100 + (i % 10) * 170},
                           {"y", 100 + (i / 10) * 180}});
        // The clips' sound is extracted once, then every clip has it.
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        do {
            r = roundTrip(fd, {{"cmd", "audioMix"}});
            clipSoundsHeard = 0;
            for (const json &c : r.value("clipAudio", json::array()))
                clipSoundsHeard += c.value("hasAudio", false) ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (clipSoundsHeard < kClipSounds && Clock::now() < deadline);
        if (r.value("audioClips", json::array()).size() != std::size_t(kAudioClips) ||
            clipSoundsHeard != kClipSounds) {
            state.SkipWithError(("the edit is not as asked: " +
                                 std::to_string(r.value("audioClips", json::array()).size()) +
                                 " audio clips, " + std::to_string(clipSoundsHeard) +
                                 " clip sounds")
                                    .c_str());
            return;
        }
        prepared = true;
    }
    const json request = mix ? json{{"cmd", "audioMix"}} : json{{"cmd", "ping"}};
    CommandLog::shared().clear();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const json reply = roundTrip(fd, request);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (reply.value("ok", false) != true) {
            state.SkipWithError(("refused: " + reply.dump()).c_str());
            break;
        }
    }
    closeClient(fd);
    if (ms.empty())
        return;
    (mix ? mixMs : pingMs) = std::pair{percentile(ms, 0.5), percentile(ms, 0.95)};
    if (mix) {
        std::vector<double> logged;
        for (const json &e : CommandLog::shared().entries())
            if (e.value("cmd", "") == "audioMix")
                logged.push_back(e.value("ms", 0.0));
        if (!logged.empty())
            mixMainThreadMs = std::pair{percentile(logged, 0.5), percentile(logged, 0.95)};
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["clipSounds"] = clipSoundsHeard;
    state.SetLabel(mix ? "audioMix" : "ping");
}
BENCHMARK(BM_AudioMixOverTheSocket)->Arg(1)->Arg(0)->Iterations(300)->UseRealTime();

double pollRatio = 0, unpolledMedian = 0, polledMedian = 0;
double cpuRatio = 0, unpolledCpuMedian = 0, polledCpuMedian = 0;
std::vector<double> roundRatios;
double exportSeconds = 30;

void BM_ExportPolledAt20Hz(benchmark::State &state) {
    if (const char *s = std::getenv("PICTAVO_BENCH_EXPORT_SECONDS"); s && std::atof(s) >= 1)
        exportSeconds = std::atof(s);
    int rounds = 3;
    if (const char *s = std::getenv("PICTAVO_BENCH_ROUNDS"); s && std::atoi(s) >= 1)
        rounds = std::atoi(s);
    const int fd = bench::connectLoopback(serverPort);
    // A video of its own: a blank 1080p canvas with a few annotations to draw on every frame.
    json r = roundTrip(fd, {{"cmd", "blankVideo"},
                            {"w", 1920},
                            {"h", 1080},
                            {"dur", exportSeconds},
                            {"newWindow", true}});
    if (r.value("ok", false) != true) {
        state.SkipWithError(("blankVideo: " + r.dump()).c_str());
        return;
    }
    for (int i = 0; i < 6; ++i)
        roundTrip(fd, {{"cmd", "addShape"},
                       {"shape", i % 2 ? "rect" : "arrow"},
                       {"x", 100 + i * 250},
                       {"y", 200 + i * 60},
                       {"w", 300},
                       {"h", 200}});
    std::vector<double> unpolled, polled, ratios, unpolledCpu, polledCpu, cpuRatios;
    for (auto _ : state) {
        // One untimed export first: the encoder's libraries and pages are warm for both.
        if (timedExport(fd, false) < 0) {
            state.SkipWithError(("the export failed: " + exportRefusal).c_str());
            return;
        }
        for (int k = 0; k < rounds; ++k) {
            // Turn about, which goes first alternating.
            const bool pollFirst = k % 2 == 1;
            const double a = timedExport(fd, pollFirst);
            const double cpuA = lastExportCpu;
            const double b = timedExport(fd, !pollFirst);
            const double cpuB = lastExportCpu;
            if (a < 0 || b < 0) {
                state.SkipWithError(("an export failed: " + exportRefusal).c_str());
                return;
            }
            const double quiet = pollFirst ? b : a, busy = pollFirst ? a : b;
            unpolled.push_back(quiet);
            polled.push_back(busy);
            ratios.push_back(busy / quiet);
            const double quietCpu = pollFirst ? cpuB : cpuA, busyCpu = pollFirst ? cpuA : cpuB;
            unpolledCpu.push_back(quietCpu);
            polledCpu.push_back(busyCpu);
            cpuRatios.push_back(busyCpu / quietCpu);
        }
        state.SetIterationTime(percentile(polled, 0.5));
    }
    closeClient(fd);
    unpolledMedian = percentile(unpolled, 0.5);
    polledMedian = percentile(polled, 0.5);
    pollRatio = percentile(ratios, 0.5);
    roundRatios = ratios;
    unpolledCpuMedian = percentile(unpolledCpu, 0.5);
    polledCpuMedian = percentile(polledCpu, 0.5);
    cpuRatio = percentile(cpuRatios, 0.5);
    state.counters["cpu_ratio"] = cpuRatio;
    state.counters["unpolled_s"] = unpolledMedian;
    state.counters["polled_s"] = polledMedian;
    state.counters["ratio"] = pollRatio;
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_ExportPolledAt20Hz)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = std::filesystem::temp_directory_path() / "pictavo-video-audio-bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "Desktop"); // where the exports are saved
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
    setenv("PICTAVO_CONTROL_PORT", "0", 1);
    QApplication app(argc, argv);
    ControlServer &server = ControlServer::shared();
    ControlWiring::startControlServer(server, Settings::shared());
    serverPort = server.waitUntilListening(5).value_or(0);
    token = ControlAuth::shared().token();
    if (!serverPort) {
        std::fprintf(stderr, "video_audio_commands_bench: the server did not start\n");
        return 1;
    }
    // The export's record, watched on the main thread where it is written.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (watching && VideoExports::status().value("done", false)) {
            exportDoneAt = now();
            watching = false;
        }
    });
    watch.start(2);
    benchmark::Initialize(&argc, argv);
    const int rc = pictavo::bench::runBesideEventLoop();
    if (mixMs)
        std::printf("audioMix with %d audio clips and %d clip sounds over the socket: p50 %.2f ms, "
                    "p95 %.2f ms (goal p95 <= 5 ms); ping p50 %.2f ms, p95 %.2f ms\n",
                    kAudioClips, clipSoundsHeard, mixMs->first, mixMs->second,
                    pingMs ? pingMs->first : 0.0, pingMs ? pingMs->second : 0.0);
    if (mixMainThreadMs)
        std::printf("  of which the command on the main thread (the command log's time): p50 "
                    "%.2f ms, p95 %.2f ms\n",
                    mixMainThreadMs->first, mixMainThreadMs->second);
    if (addAudioSeconds > 0)
        std::printf("the %d videoAddAudio of its setup: %.2f s\n", kAudioClips, addAudioSeconds);
    if (pollRatio > 0) {
        std::printf("a %.0f s video's export: %.2f s alone, %.2f s with videoExportStatus at "
                    "20 Hz: %.3f x, median of the per-round ratios (goal <= 1.05)\n",
                    exportSeconds, unpolledMedian, polledMedian, pollRatio);
        std::printf("  rounds:");
        for (const double r : roundRatios)
            std::printf(" %.3f", r);
        std::printf(" (min %.3f, max %.3f)\n",
                    *std::min_element(roundRatios.begin(), roundRatios.end()),
                    *std::max_element(roundRatios.begin(), roundRatios.end()));
        std::printf("  process CPU time: %.2f s alone, %.2f s polled: %.3f x (median of the "
                    "per-round ratios)\n",
                    unpolledCpuMedian, polledCpuMedian, cpuRatio);
        std::printf("  the %d status requests of the polled exports took %.1f ms in all (%.3f ms "
                    "each) where they ran, as the command log timed them\n",
                    statusCount, statusMs, statusCount ? statusMs / statusCount : 0.0);
    }
    benchmark::Shutdown();
    return rc;
}
