// Creation round trips over loopback on a 1,000-annotation document: "addShape" and "addText"
// sent one at a time through the control server to the dispatcher and a real canvas, each
// beside "ping" (the transport alone) in the same run. Every add is taken back by an untimed
// "delete", so the document stays at 1,000 annotations. Budget: p95 within 16 ms (one frame).
#include "shared/RunBesideEventLoop.h"
#include "FakeCommandHost.h"
#include "LoopbackClient.h"
#include "control/commands/CommandLog.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"

#include <QApplication>
#include <QMetaObject>
#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using json = nlohmann::json;
using namespace pictavo;

constexpr int documentSize = 1000;
std::uint16_t serverPort = 0;

std::vector<Annotation> thousandRectangles() {
    std::vector<Annotation> list;
    for (int i = 0; i < documentSize; ++i)
        list.emplace_back(Tool::rect, QPointF(i % 40 * 40, i / 40 * 40),
                          QPointF(i % 40 * 40 + 30, i / 40 * 40 + 30), Color::rgba(0, 0, 1));
    return list;
}

int connectToServer() {
    return bench::connectLoopback(serverPort);
}

// Sends one request line and reads its reply line.
std::string roundTrip(int fd, const std::string &line) {
    const std::string out = line + "\n";
    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    std::string reply;
    char c = 0;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
        reply += c;
    return reply;
}

const char *const requests[] = {
    R"({"cmd":"ping"})",
    R"({"cmd":"addShape","shape":"arrow","x":10,"y":10,"w":300,"h":200})",
    R"({"cmd":"addText","text":"Release notes","x":40,"y":60,"size":28})",
};
const char *const labels[] = {"ping", "addShape arrow", "addText"};

// Arg: 0 ping, 1 addShape, 2 addText.
void BM_RoundTripOn1000(benchmark::State &state) {
    const int which = static_cast<int>(state.range(0));
    const int fd = connectToServer();
    const std::string undoAdd = json{{"cmd", "delete"}, {"index", documentSize}}.dump();
    std::vector<double> millis;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string reply = roundTrip(fd, requests[which]);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        if (json::parse(reply, nullptr, false).value("ok", false) != true) {
            state.SkipWithError(("refused: " + reply).c_str());
            break;
        }
        if (which != 0) {
            state.PauseTiming();
            if (json::parse(roundTrip(fd, undoAdd), nullptr, false).value("annotations", -1) !=
                documentSize)
                state.SkipWithError("the document did not return to 1,000 annotations");
            state.ResumeTiming();
        }
    }
    ::close(fd);
    if (millis.empty())
        return;
    std::sort(millis.begin(), millis.end());
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["p95_ms"] = millis[millis.size() * 95 / 100];
    state.SetLabel(labels[which]);
}
BENCHMARK(BM_RoundTripOn1000)->Arg(0)->Arg(1)->Arg(2)->Iterations(300)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = std::filesystem::temp_directory_path() / "pictavo-creation-bench";
    std::filesystem::create_directories(home);
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
    unsetenv("PICTAVO_CONTROL_AUTH");
    QApplication app(argc, argv);
    ControlAuth auth(home / "control.token", [] { return std::optional<bool>(false); });
    CommandLog log;
    ControlServer server(auth, log);
    test::FakeCommandHost host;
    host.openDocument(QSizeF(1600, 1000), thousandRectangles());
    server.installDispatcher(host);
    server.start(0);
    serverPort = server.waitUntilListening(5).value_or(0);
    if (!serverPort) {
        std::fprintf(stderr, "creation_round_trip_bench: the server did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    const int rc = pictavo::bench::runBesideEventLoop();
    benchmark::Shutdown();
    return rc;
}
