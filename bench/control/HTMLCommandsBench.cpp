// The HTML object commands over loopback against a real canvas and the real offscreen renderer.
// addHTML of a six-element fragment, warm, beside `chromium --headless --screenshot` of the same
// page in the same run, turn about (goal: at most 1.0x, the median of the per-round ratios);
// htmlInfo and nativeToHTML of a 16-member group (goal: p95 within 5 ms).
#include "shared/RunBesideEventLoop.h"
#include "FakeCommandHost.h"
#include "LoopbackClient.h"
#include "control/commands/CommandLog.h"
#include "control/commands/HTMLAsyncCommands.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"
#include "html/HTMLRenderer.h"

#include <QApplication>
#include <QMetaObject>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using json = nlohmann::json;
using namespace pictavo;

// Written once in main before the benchmarks run; each benchmark opens its own connection to it.
std::uint16_t serverPort = 0;
std::filesystem::path benchHome;

// Used three times: as the addHTML payload, as the body of Chromium's page, and as the source of
// the object that htmlInfo asks about. A change here therefore alters both sides of the comparison
// together.
const char *const sixElements =
    "<div style=\"font:16px sans-serif;color:#222\">"
    "<h2 style=\"margin:0 0 8px\">Release notes</h2>"
    "<p style=\"margin:0 0 8px\">Faster exports and a new timeline.</p>"
    "<div style=\"height:24px;background:#36c;border-radius:6px\"></div>"
    "<div style=\"height:16px;background:linear-gradient(90deg,#fc0,#0cf)\"></div>"
    "<span style=\"display:inline-block;padding:4px 8px;background:#eee\">v2.4</span>"
    "<div style=\"height:12px;width:50%;background:#c33\"></div></div>";

// Sends one request line and reads its reply line, a block at a time: the export replies run to
// tens of kilobytes, which a byte-at-a-time reader would spend its time on.
std::string roundTrip(int fd, const std::string &line) {
    const std::string out = line + "\n";
    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    std::string reply;
    char block[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n <= 0)
            return reply;
        reply.append(block, std::size_t(n));
        // Looking at the last byte alone is enough because one request is outstanding at a time,
        // so nothing can follow the reply's line feed. A reply split over several blocks keeps
        // accumulating; a closed connection returns whatever had arrived.
        if (reply.back() == '\n') {
            reply.pop_back();
            return reply;
        }
    }
}

double millisSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
        .count();
}

// Takes a copy, so the caller's samples keep their order. An even count gives the upper middle
// value: ten samples yield the sixth smallest. An empty list, as when the first round is refused,
// gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The 16 rectangles of group 1, and an HTML object after them.
std::vector<Annotation> groupOf16() {
    // Order matters here: the rectangles take indices 0 to 15, which puts the HTML object at 16,
    // the index the htmlInfo request names. Likewise groupID 1 is what the nativeToHTML request
    // asks for.
    std::vector<Annotation> list;
    for (int i = 0; i < 16; ++i) {
        Annotation a(Tool::rect, QPointF(i * 30, 10), QPointF(i * 30 + 25, 40),
                     Color::rgba(0.2, 0.4, 0.8));
        a.filled = true;
        a.groupID = 1;
        list.push_back(a);
    }
    Annotation html(Tool::object, QPointF(40, 100), QPointF(440, 160), Color::rgba(0, 0, 0));
    html.htmlSource = sixElements;
    list.push_back(html);
    return list;
}

void BM_AddHTMLBesideChromium(benchmark::State &state) {
    const int fd = bench::connectLoopback(serverPort);
    const std::string add = json{{"cmd", "addHTML"}, {"html", sixElements}}.dump();
    const auto page = benchHome / "six.html";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Chromium is started on it.
    std::ofstream(page) << "<html><body style=\"margin:0;width:400px\">" << sixElements
                        << "</body></html>";
    const auto shot = benchHome / "six.png";
    // Runs one whole Chromium process, from launch to exit, so the peer's time includes its
    // startup. The wait is capped at 60 seconds.
    const auto chromium = [&] {
        QProcess p;
        p.start("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                             "--force-device-scale-factor=2", "--window-size=400,200",
                             "--default-background-color=00000000",
                             QString::fromStdString("--screenshot=" + shot.string()),
                             QString::fromStdString("file://" + page.string())});
        p.waitForFinished(60000);
        return p.exitCode() == 0;
    };
    // Warm: the renderer's first page and Chromium's first start are not measured.
    roundTrip(fd, add);
    chromium();
    std::vector<double> ours, peer, ratios;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const std::string reply = roundTrip(fd, add);
        const double a = millisSince(t0);
        if (json::parse(reply, nullptr, false).value("ok", false) != true) {
            state.SkipWithError(("refused: " + reply).c_str());
            break;
        }
        // Chromium runs with the benchmark's clock paused, so the reported iteration time covers
        // addHTML only. Its own time comes from t0, which pausing does not affect.
        state.PauseTiming();
        t0 = std::chrono::steady_clock::now();
        if (!chromium()) {
            state.SkipWithError("chromium --headless --screenshot failed");
            break;
        }
        const double b = millisSince(t0);
        state.ResumeTiming();
        // Samples are stored only after both sides succeeded, so the three lists stay the same
        // length and a failed round leaves no half pair.
        ours.push_back(a);
        peer.push_back(b);
        // Dividing within a round compares two runs made moments apart, so slow drift in machine
        // load largely cancels: 150 ms against 300 ms gives 0.5, whatever the other rounds took.
        ratios.push_back(a / b);
    }
    ::close(fd);
    state.counters["ours_median_ms"] = median(ours);
    state.counters["chromium_median_ms"] = median(peer);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_AddHTMLBesideChromium)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: 0 htmlInfo, 1 nativeToHTML of the group.
void BM_SyncHTMLCommandsOnAGroupOf16(benchmark::State &state) {
    const int fd = bench::connectLoopback(serverPort);
    const std::string line = state.range(0) == 0
                                 ? json{{"cmd", "htmlInfo"}, {"index", 16}}.dump()
                                 : json{{"cmd", "nativeToHTML"}, {"groupID", 1}}.dump();
    std::vector<double> millis;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string reply = roundTrip(fd, line);
        // Recorded before the reply is parsed, so checking it does not count towards the p95
        // figure.
        millis.push_back(millisSince(t0));
        if (json::parse(reply, nullptr, false).value("ok", false) != true) {
            state.SkipWithError(("refused: " + reply).c_str());
            break;
        }
    }
    ::close(fd);
    std::sort(millis.begin(), millis.end());
    // With 200 samples the p95 is element 190 of the sorted list; the guard keeps an empty list
    // from being indexed.
    if (!millis.empty())
        state.counters["p95_ms"] = millis[millis.size() * 95 / 100];
    state.SetLabel(state.range(0) == 0 ? "htmlInfo" : "nativeToHTML group of 16");
}
BENCHMARK(BM_SyncHTMLCommandsOnAGroupOf16)->Arg(0)->Arg(1)->Iterations(200)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // Has to come before QApplication is constructed, since that is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchHome = std::filesystem::temp_directory_path() / "pictavo-html-commands-bench";
    std::filesystem::create_directories(benchHome);
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        setenv(var, benchHome.c_str(), 1);
    unsetenv("PICTAVO_CONTROL_AUTH");
    QApplication app(argc, argv);
    ControlAuth auth(benchHome / "control.token", [] { return std::optional<bool>(false); });
    CommandLog log;
    ControlServer server(auth, log);
    test::FakeCommandHost host;
    // The document is in place before the server starts, so the first request already finds a
    // canvas with the indices and group the benchmarks name.
    host.openDocument(QSizeF(1600, 1000), groupOf16());
    ControlHooks hooks;
    // Passes the completion on to the HTML commands, so a reply can be delivered after start has
    // returned, once rendering is done.
    hooks.startAsync = [](const std::string &cmd, const json &request, CommandEditor *target,
                          ControlHooks::Completion done) {
        return HTMLAsyncCommands::start(cmd, request, target, std::move(done));
    };
    server.setHooks(hooks);
    server.installDispatcher(host);
    server.start(0);
    serverPort = server.waitUntilListening(5).value_or(0);
    if (!serverPort) {
        std::fprintf(stderr, "html_commands_bench: the server did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // The main thread keeps running Qt's event loop while the benchmarks block on their sockets
    // elsewhere; blocking it here would leave the commands nowhere to run.
    const int rc = pictavo::bench::runBesideEventLoop();
    // The renderer is a shared object not owned by main, so it is shut down explicitly while the
    // QApplication still exists.
    HTMLRenderer::shared().shutdown();
    benchmark::Shutdown();
    return rc;
}
