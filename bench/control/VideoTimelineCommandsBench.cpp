// The video timeline's read and seek commands over loopback, through the application's own
// wiring (ControlWiring) to a real editor in video mode on a 10-minute 1920x1080 H.264 movie
// opened by "openVideo":
// - "videoSeek": 200 seeks spread over the movie, one request at a time, the round trip p50 and
//   p95 (goal: 33 ms at p95). Every reply must come after its frame was asked for: the track's
//   frame callback for the seek's time is watched on the main thread, and a seek whose callback
//   had not run (or had asked no frame) by the time its reply was read counts as "early";
// - "timelineRows" on that movie with 500 annotations and 100 audio clips, p50 and p95 (goal:
//   16 ms at p95);
// beside "ping" over the same socket in the same run (the transport alone).
// The movie is made once by ffmpeg and kept in /tmp/pictavo-bench-video-scrub (the scrub
// benchmark's, PICTAVO_BENCH_MOVIE_SECONDS makes a shorter one for a quick look), the sound in
// /tmp/pictavo-bench-timeline-commands.
//   ./video_timeline_commands_bench

#include "shared/RunBesideEventLoop.h"
#include "LoopbackClient.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/commands/CommandLog.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"
#include "editor/video/LiveObjectFrames.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Settings.h"
#include "shared/CachedMovie.h"
#include "shared/Percentile.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QMetaObject>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using json = nlohmann::json;
using namespace pictavo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pictavo::bench::percentile;

constexpr int kSeeks = 200;
constexpr int kReads = 200;
constexpr int kAnnotations = 500;
constexpr int kAudioClips = 100;

std::uint16_t serverPort = 0;
std::string token;

double movieSeconds() {
    return pictavo::bench::movieSecondsFromEnvironment(600);
}

// The scrub benchmark's movie: the same name and arguments, so either benchmark makes it once.
fs::path movie() {
    const double s = movieSeconds();
    return pictavo::bench::cachedFfmpegOutput(
        "/tmp/pictavo-bench-video-scrub", "m" + std::to_string(int(s)) + ".mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=" + std::to_string(int(s)),
         "-c:v", "libx264", "-preset", "ultrafast", "-g", "60", "-pix_fmt", "yuv420p"});
}

// One request line out, its reply line in, read in blocks as a client does.
class Client {
public:
    explicit Client(std::uint16_t port) : fd_(bench::connectLoopback(port)) {}
    ~Client() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    json roundTrip(json request) {
        return json::parse(exchange(std::move(request)), nullptr, false);
    }
    // The reply line as it came, unparsed: what the round trip is timed to.
    std::string exchange(json request) {
        request["token"] = token;
        const std::string out = request.dump() + "\n";
        ::send(fd_, out.data(), out.size(), MSG_NOSIGNAL);
        std::size_t end = buffer_.find('\n');
        char block[65536];
        while (end == std::string::npos) {
            const ssize_t n = ::recv(fd_, block, sizeof block, 0);
            if (n <= 0)
                break;
            buffer_.append(block, std::size_t(n));
            end = buffer_.find('\n');
        }
        std::string reply = buffer_.substr(0, end);
        buffer_.erase(0, end == std::string::npos ? buffer_.size() : end + 1);
        return reply;
    }

private:
    int fd_;
    std::string buffer_;
};

// Runs `work` on the main thread and waits for it.
void onMain(const std::function<void()> &work) {
    QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
}

// The frames the track asked for, seen from its frame callback on the main thread: the output
// time, when the callback ran, and whether it asked a video object's frame or had the base's.
struct FrameAsk {
    double t = 0;
    Clock::time_point at;
    bool asked = false;
};
std::mutex asksMutex;
std::vector<FrameAsk> asks;

// Wraps the current editor's frame callback (main thread); false without an editor in video
// mode.
bool watchFrameAsks() {
    AnnotationEditor *ed = AnnotationEditor::debugCurrent();
    VideoTrack *track = ed ? ed->videoMode().track() : nullptr;
    if (!track)
        return false;
    LiveObjectFrames *live = &ed->videoMode().liveFrames();
    auto original = track->onFrame;
    track->onFrame = [original, live](double t, double source, std::optional<QImage> image) {
        const int before = live->fetches();
        const bool hasImage = image && !image->isNull();
        if (original)
            original(t, source, std::move(image));
        const std::lock_guard lock(asksMutex);
        asks.push_back({t, Clock::now(), hasImage || live->fetches() > before});
    };
    return true;
}

// Whether the frame at `t` was asked for at or before `by`.
bool askedBy(double t, Clock::time_point by) {
    const std::lock_guard lock(asksMutex);
    for (const FrameAsk &a : asks)
        if (a.asked && a.at <= by && std::abs(a.t - t) < 0.5 / 30)
            return true;
    return false;
}

std::string setUpError;
bool setUpDone = false;
int rowsShown = 0;

// The movie opened, 500 annotations and 100 audio clips added; the error text when not.
void setUp(Client &c) {
    if (setUpDone || !setUpError.empty())
        return;
    const fs::path m = movie();
    const fs::path tone =
        bench::cachedFfmpegOutput("/tmp/pictavo-bench-timeline-commands", "tone.wav",
                                  {"-f", "lavfi", "-i", "sine=frequency=440:duration=20"});
    if (m.empty() || tone.empty()) {
        setUpError = "ffmpeg could not make the media";
        return;
    }
    json r = c.roundTrip({{"cmd", "openVideo"}, {"path", m.string()}});
    if (r.value("ok", false) != true) {
        setUpError = "openVideo: " + r.dump();
        return;
    }
    bool watching = false;
    onMain([&] { watching = watchFrameAsks(); });
    if (!watching) {
        setUpError = "no editor in video mode after openVideo";
        return;
    }
    setUpDone = true;
}

bool addRows(Client &c) {
    static bool added = false;
    if (added)
        return true;
    const fs::path tone = "/tmp/pictavo-bench-timeline-commands/tone.wav";
    for (int i = 0; i < kAnnotations; ++i) {
        const json r = c.roundTrip({{"cmd", "addShape"},
                                    {"shape", i % 2 ? "rect" : "arrow"},
                                    {"x", 40 + (i * 37) % 1700},
                                    {"y", 40 + (i * 53) % 900},
                                    {"w", 120},
                                    {"h", 80}});
        if (r.value("ok", false) != true) {
            setUpError = "addShape: " + r.dump();
            return false;
        }
    }
    for (int i = 0; i < kAudioClips; ++i) {
        const json r = c.roundTrip({{"cmd", "videoAddAudio"},
                                    {"path", tone.string()},
                                    {"start", std::fmod(i * 5.7, movieSeconds() - 20)},
                                    {"volume", 0.3}});
        if (r.value("ok", false) != true) {
            setUpError = "videoAddAudio: " + r.dump();
            return false;
        }
    }
    added = true;
    return true;
}

std::optional<std::pair<double, double>> seekMs, rowsMs, pingMs;
int earlyReplies = 0;

// Arg: 0 ping, 1 videoSeek, 2 timelineRows.
void BM_TimelineCommandsOverTheSocket(benchmark::State &state) {
    const int which = int(state.range(0));
    Client c(serverPort);
    if (!c.connected()) {
        state.SkipWithError("could not connect");
        return;
    }
    setUp(c);
    if (which == 2 && setUpError.empty())
        addRows(c);
    if (!setUpError.empty()) {
        state.SkipWithError(setUpError.c_str());
        return;
    }
    const double length = movieSeconds() - 1;
    std::vector<double> ms;
    int k = 0;
    for (auto _ : state) {
        json request = {{"cmd", "ping"}};
        double t = 0;
        if (which == 1) {
            // Frame boundaries spread over the movie in a jumping order.
            t = std::floor(std::fmod(k * 0.618034, 1.0) * length * 30) / 30;
            request = {{"cmd", "videoSeek"}, {"t", t}};
        } else if (which == 2) {
            request = {{"cmd", "timelineRows"}};
        }
        ++k;
        // Timed to the whole reply line read; the client's parse of it comes after.
        const auto t0 = Clock::now();
        const std::string line = c.exchange(request);
        const auto t1 = Clock::now();
        const json reply = json::parse(line, nullptr, false);
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (reply.value("ok", false) != true) {
            state.SkipWithError(("refused: " + reply.dump()).c_str());
            return;
        }
        if (which == 1 && !askedBy(t, t1))
            ++earlyReplies;
        if (which == 2)
            rowsShown = int(reply.value("timeline", json::array()).size());
    }
    // The command's own time on the main thread, as the server's command log took it.
    std::vector<double> own;
    const char *name = which == 1 ? "videoSeek" : which == 2 ? "timelineRows" : "ping";
    for (const json &e : CommandLog::shared().entries())
        if (e.value("cmd", "") == name)
            own.push_back(e.value("ms", 0.0));
    if (!own.empty()) {
        state.counters["cmd_p50_ms"] = percentile(own, 0.5);
        state.counters["cmd_p95_ms"] = percentile(own, 0.95);
    }
    const std::pair<double, double> figures{percentile(ms, 0.5), percentile(ms, 0.95)};
    (which == 1 ? seekMs : which == 2 ? rowsMs : pingMs) = figures;
    state.counters["p50_ms"] = figures.first;
    state.counters["p95_ms"] = figures.second;
    if (which == 1)
        state.counters["early"] = earlyReplies;
    if (which == 2)
        state.counters["rows"] = rowsShown;
    state.SetLabel(which == 1 ? "videoSeek" : which == 2 ? "timelineRows" : "ping");
}
BENCHMARK(BM_TimelineCommandsOverTheSocket)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kSeeks)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineCommandsOverTheSocket)
    ->Arg(2)
    ->Iterations(kReads)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = std::filesystem::temp_directory_path() / "pictavo-timeline-commands-bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
    setenv("PICTAVO_CONTROL_PORT", "0", 1);
    QApplication app(argc, argv);
    ControlServer &server = ControlServer::shared();
    ControlWiring::startControlServer(server, Settings::shared());
    serverPort = server.waitUntilListening(5).value_or(0);
    token = ControlAuth::shared().token();
    if (!serverPort) {
        std::fprintf(stderr, "video_timeline_commands_bench: the server did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    const int rc = pictavo::bench::runBesideEventLoop();
    if (seekMs)
        std::printf("videoSeek on a %.0f s 1080p movie over the socket: p50 %.2f ms, p95 %.2f ms "
                    "(goal p95 <= 33 ms); %d of %d replies read before their frame was asked "
                    "for\n",
                    movieSeconds(), seekMs->first, seekMs->second, earlyReplies, kSeeks);
    if (rowsMs)
        std::printf("timelineRows with %d annotations and %d audio clips (%d rows): p50 %.2f ms, "
                    "p95 %.2f ms (goal p95 <= 16 ms)\n",
                    kAnnotations, kAudioClips, rowsShown, rowsMs->first, rowsMs->second);
    if (pingMs)
        std::printf("ping over the same socket: p50 %.2f ms, p95 %.2f ms\n", pingMs->first,
                    pingMs->second);
    benchmark::Shutdown();
    std::fflush(stdout);
    // The editor's teardown would ask about the unsaved edit too: the figures are out, leave.
    std::_Exit(rc);
}
