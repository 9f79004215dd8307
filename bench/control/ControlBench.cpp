// Round trips of a no-op command ("ping") through the control server, beside the same client
// against a python3 asyncio JSON-lines server: sequential latency (p50, p99), 10,000 pipelined
// requests in one write, and 8 connections of 10,000 requests each. The server runs in this
// process with a Qt event loop on the main thread, so every request takes its real hop to the
// main thread.
#include "shared/RunBesideEventLoop.h"
#include "LoopbackClient.h"
#include "control/commands/CommandLog.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Both ports are stored by main before the benchmarks start and are only read afterwards, so the
// client threads need no lock. Zero means that server did not come up.
std::uint16_t pictavoPort = 0;
std::uint16_t peerPort = 0;

int connectTo(std::uint16_t port) {
    return pictavo::bench::connectLoopback(port);
}

// Reads until `lines` line feeds have arrived.
bool readLines(int fd, std::size_t lines) {
    char buf[65536];
    std::size_t seen = 0;
    while (seen < lines) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        // Counts line feeds, not reads, because TCP may split or join replies: a block holding
        // three replies and half a fourth adds three, and the fourth counts once its line feed
        // arrives. Reply contents are not looked at.
        seen += static_cast<std::size_t>(std::count(buf, buf + n, '\n'));
    }
    return true;
}

// The closing line feed is part of the request, since it is what ends a message; each send carries
// 15 bytes.
constexpr std::string_view ping = "{\"cmd\":\"ping\"}\n";

// Maps the benchmark argument to a server, 0 for this process and anything else for the peer;
// nameOf must use the same mapping or the labels would be swapped.
std::uint16_t portOf(int which) {
    return which == 0 ? pictavoPort : peerPort;
}
const char *nameOf(int which) {
    return which == 0 ? "pictavo" : "python-asyncio";
}

void BM_SequentialRoundTrip(benchmark::State &state) {
    const int fd = connectTo(portOf(static_cast<int>(state.range(0))));
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ::send(fd, ping.data(), ping.size(), MSG_NOSIGNAL);
        readLines(fd, 1);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    ::close(fd);
    std::sort(micros.begin(), micros.end());
    // The sorted samples are indexed directly: with the 20,000 iterations registered below, p50 is
    // element 10,000 and p99 is element 19,800.
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}
// Real time is needed because the client thread mostly sleeps in recv, which its CPU time would
// leave out.
BENCHMARK(BM_SequentialRoundTrip)->Arg(0)->Arg(1)->Iterations(20000)->UseRealTime();

void BM_Pipelined10k(benchmark::State &state) {
    std::string burst;
    for (int i = 0; i < 10000; ++i)
        burst += ping;
    for (auto _ : state) {
        const int fd = connectTo(portOf(static_cast<int>(state.range(0))));
        // The 150,000-byte burst is sent from its own thread so that replies are drained
        // meanwhile. If one thread sent everything first, full socket buffers could leave the
        // client and the server each waiting for the other to read.
        std::thread writer([&] { ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL); });
        readLines(fd, 10000);
        writer.join();
        ::close(fd);
    }
    state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Pipelined10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EightConnections10k(benchmark::State &state) {
    for (auto _ : state) {
        std::vector<std::thread> clients;
        // Each client waits for a reply before its next request, so at most eight requests are in
        // flight, and one iteration covers 80,000 round trips plus connecting. The lambdas capture
        // by reference, which holds because all threads are joined within the iteration.
        for (int c = 0; c < 8; ++c) {
            clients.emplace_back([&] {
                const int fd = connectTo(portOf(static_cast<int>(state.range(0))));
                for (int i = 0; i < 10000; ++i) {
                    ::send(fd, ping.data(), ping.size(), MSG_NOSIGNAL);
                    readLines(fd, 1);
                }
                ::close(fd);
            });
        }
        for (auto &t : clients)
            t.join();
    }
    state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_EightConnections10k)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Starts the peer and returns its port; the peer's pid goes to `pid`.
std::uint16_t startPeer(pid_t &pid) {
    int out[2];
    if (::pipe(out) != 0)
        return 0;
    // The child's standard output becomes the pipe, where the peer is expected to print its port
    // as decimal text. The parent closes its own write end, so if python3 cannot be run the
    // child's exit ends the read with no data and the result is 0.
    pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::execlp("python3", "python3", PICTAVO_ECHO_SERVER, nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    char buf[32] = {};
    // One byte is held back so the zero-filled buffer stays terminated for atoi; "8123\n" gives
    // 8123.
    const ssize_t n = ::read(out[0], buf, sizeof buf - 1);
    ::close(out[0]);
    return n > 0 ? static_cast<std::uint16_t>(std::atoi(buf)) : 0;
}

} // namespace

int main(int argc, char **argv) {
    const auto home = std::filesystem::temp_directory_path() / "pictavo-control-bench";
    std::filesystem::create_directories(home);
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
    unsetenv("PICTAVO_CONTROL_AUTH");
    QCoreApplication app(argc, argv);
    pictavo::ControlAuth auth(home / "control.token", [] { return std::optional<bool>(false); });
    pictavo::CommandLog log;
    pictavo::ControlServer server(auth, log);
    // Port 0 lets the system pick a free port, so the real number is known only from
    // waitUntilListening below.
    server.start(0);
    pid_t peer = 0;
    peerPort = startPeer(peer);
    pictavoPort = server.waitUntilListening(5).value_or(0);
    if (!pictavoPort || !peerPort) {
        std::fprintf(stderr, "control_bench: a server did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    const int rc = pictavo::bench::runBesideEventLoop();
    ::kill(peer, SIGTERM);
    benchmark::Shutdown();
    return rc;
}
