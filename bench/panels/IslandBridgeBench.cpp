// The island bridge under load, with the notch host played by a thread of this program:
// - from the host's write of a "widget.command" to the coordinator's call, over 1,000 commands
//   (one every 2 ms) while a 64 KiB line of carried records arrives every 100 ms: the median and
//   the 95th percentile (target: p95 under 5 ms);
// - decoding that 64 KiB line, beside python3's json.loads of the same line in the same run
//   (goal: at most 3 times python's time).
// Run: ./island_bridge_bench
#include "panels/island/IslandBridge.h"
#include "panels/island/IslandPanel.h"
#include "panels/island/WidgetProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pictavo;
using Clock = std::chrono::steady_clock;

namespace {

// A "widget.state" of another application, about 64 KiB of sessions, panes and data: fields
// this program carries and never reads.
std::string carriedLine() {
    nlohmann::json sessions = nlohmann::json::array();
    for (int s = 0; s < 40; ++s) {
        nlohmann::json panes = nlohmann::json::array();
        for (int p = 0; p < 4; ++p)
            panes.push_back({{"id", "pane-" + std::to_string(s) + "-" + std::to_string(p)},
                             {"title", "zsh — ~/work/project-" + std::to_string(p)},
                             {"frame", {0, 0, 640.5, 420.25}},
                             {"tty", "/dev/pts/" + std::to_string(p)},
                             {"unread", p % 2 == 0},
                             {"agentPresentation",
                              {{"activity", "thinking"},
                               {"revision", s * 10 + p},
                               {"sourceEpoch", "epoch-17"},
                               {"observedAt", 1734300000.125 + s},
                               {"pid", 4000 + p}}}});
        sessions.push_back({{"id", "session-" + std::to_string(s)},
                            {"title", "Terminal " + std::to_string(s)},
                            {"subtitle", "running"},
                            {"panes", panes},
                            {"bg", s}});
    }
    nlohmann::json series = nlohmann::json::array();
    for (int i = 0; i < 600; ++i)
        series.push_back(0.25 + (i % 37) * 1.5);
    nlohmann::json line = {
        {"v", 1},
        {"type", "widget.state"},
        {"app", "jp.example.monitor"},
        {"sessions", sessions},
        {"data",
         {{"series", series},
          {"gauge", 0.42},
          {"breakdown", nlohmann::json::array({nlohmann::json::array({"cpu", "12%"}),
                                               nlohmann::json::array({"mem", "3.1 GB"})})},
          {"facts", {{"host", "studio"}, {"os", "Debian 12"}}}}}};
    // It must be a line the format accepts, or the bridge would drop it unread.
    (void)WidgetProtocol::decode(line.dump());
    std::string text = line.dump();
    // Filled to 64 KiB with samples of the series.
    while (text.size() < 65536) {
        line["data"]["seriesLong"].push_back(1.0 / 3.0 + double(text.size() % 97));
        text = line.dump();
    }
    return text;
}

struct Host {
    std::filesystem::path path;
    int listener = -1;
};

void BM_CommandToCall(benchmark::State &state) {
    constexpr int kCommands = 1000;
    QTemporaryDir data;
    ::setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    Host host{IslandBridge::socketPath()};
    std::filesystem::create_directories(host.path.parent_path());
    host.listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    host.path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    if (::bind(host.listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(host.listener, 1) != 0) {
        state.SkipWithError("cannot listen");
        return;
    }
    const std::string carried = carriedLine() + "\n";
    const std::string command =
        R"({"v":1,"type":"widget.command","app":"jp.example.lumbra","actionId":"captureArea"})"
        "\n";

    std::vector<Clock::time_point> sent(kCommands), called;
    called.reserve(kCommands);
    EmptyIslandPanel panel;
    IslandBridge::Hooks hooks;
    hooks.coordinator.captureArea = [&] { called.push_back(Clock::now()); };
    hooks.startTicks = [](std::function<void()>) {};
    hooks.uid = ::getuid();
    hooks.recentPaths = [] { return std::vector<std::filesystem::path>(); };

    for (auto _ : state) {
        called.clear();
        IslandBridge bridge(panel, hooks);
        bridge.start();
        std::atomic<bool> done = false;
        std::thread peer([&] {
            const int fd = ::accept4(host.listener, nullptr, nullptr, SOCK_CLOEXEC);
            auto next = Clock::now();
            auto nextCarried = next;
            for (int i = 0; i < kCommands; ++i) {
                std::this_thread::sleep_until(next);
                if (Clock::now() >= nextCarried) {
                    ::send(fd, carried.data(), carried.size(), MSG_NOSIGNAL);
                    nextCarried += std::chrono::milliseconds(100);
                }
                sent[i] = Clock::now();
                ::send(fd, command.data(), command.size(), MSG_NOSIGNAL);
                next += std::chrono::milliseconds(2);
            }
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::close(fd);
        });
        // The loop sleeps between events, as the program's does, so that the CPU column is the
        // bridge's; a slow timer wakes it to give up when commands went missing.
        QElapsedTimer clock;
        clock.start();
        QTimer wake;
        wake.start(100);
        while (called.size() < std::size_t(kCommands) && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        done = true;
        peer.join();
        if (called.size() < std::size_t(kCommands)) {
            state.SkipWithError("not every command arrived");
            break;
        }
    }
    ::close(host.listener);
    std::filesystem::remove(host.path);
    std::vector<double> ms;
    for (std::size_t i = 0; i < called.size(); ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(called[i] - sent[i]).count());
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_CommandToCall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// python3's json.loads of the same line, in microseconds per decode (the best of five runs).
double pythonMicroseconds(const std::string &line) {
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/line.json").toStdString();
    std::ofstream(file, std::ios::binary) << line;
    QProcess python;
    python.start("python3", {"-c",
                             "import json,sys,timeit\n"
                             "s=open(sys.argv[1],'rb').read()\n"
                             "n=200\n"
                             "print(min(timeit.repeat(lambda: json.loads(s), number=n, "
                             "repeat=5))/n*1e6)",
                             QString::fromStdString(file)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return 0;
    return python.readAllStandardOutput().trimmed().toDouble();
}

void BM_DecodeCarriedLine(benchmark::State &state) {
    const std::string line = carriedLine();
    for (auto _ : state) {
        const WidgetMessage m = WidgetProtocol::decode(line);
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * line.size()));
    const double python = pythonMicroseconds(line);
    state.counters["line_bytes"] = double(line.size());
    state.counters["python_loads_us"] = python;
}
BENCHMARK(BM_DecodeCarriedLine)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
