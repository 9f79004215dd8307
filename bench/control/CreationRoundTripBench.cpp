// Creation round trips over loopback on a 1,000-annotation document: "addShape" and "addText"
// sent one at a time through the control server, each beside "ping" (the transport alone) in the
// same run. Every add is taken back by an untimed "delete", so the document stays at 1,000
// annotations. Two hosts:
// - BM_RoundTripOn1000: the dispatcher and a canvas with no window (the commands' own cost);
//   budget p95 within 16 ms (one frame);
// - BM_RoundTripOnShownEditor: the application's own wiring to a real editor window on screen
//   (run it under `xvfb-run -a`; without a display the window is drawn offscreen), what a user's
//   script meets. Every add repaints the canvas; the goal is addShape within 1 ms at p50 and 3 ms
//   at p95, the reply not waiting for that repaint. The canvas's paints are counted: a run in
//   which the adds drew nothing fails, since a reply that skipped the repaint is no answer.
//   xvfb-run -a ./creation_round_trip_bench
#include "shared/RunBesideEventLoop.h"
#include "FakeCommandHost.h"
#include "LoopbackClient.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/commands/CommandLog.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Settings.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "platform/Dispatch.h"

#include <QApplication>
#include <QImage>
#include <QMetaObject>
#include <QWindow>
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
std::uint16_t appPort = 0;    // the application's own server, for the shown editor
std::string appToken;         // its token, sent with every request as a client does
std::filesystem::path benchHome;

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

// Times `request` over `fd` once per iteration; an add is taken back by the untimed `undoAdd`,
// which must leave the document at 1,000 annotations. The round trips in milliseconds.
std::vector<double> timeRoundTrips(benchmark::State &state, int fd, const std::string &request,
                                   const std::string *undoAdd) {
    std::vector<double> millis;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string reply = roundTrip(fd, request);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        if (json::parse(reply, nullptr, false).value("ok", false) != true) {
            state.SkipWithError(("refused: " + reply).c_str());
            break;
        }
        if (undoAdd) {
            state.PauseTiming();
            if (json::parse(roundTrip(fd, *undoAdd), nullptr, false).value("annotations", -1) !=
                documentSize)
                state.SkipWithError("the document did not return to 1,000 annotations");
            state.ResumeTiming();
        }
    }
    return millis;
}

void report(benchmark::State &state, std::vector<double> millis, const std::string &label) {
    if (millis.empty())
        return;
    std::sort(millis.begin(), millis.end());
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["p95_ms"] = millis[millis.size() * 95 / 100];
    state.SetLabel(label);
}

// Arg: 0 ping, 1 addShape, 2 addText.
void BM_RoundTripOn1000(benchmark::State &state) {
    const int which = static_cast<int>(state.range(0));
    const int fd = connectToServer();
    const std::string undoAdd = json{{"cmd", "delete"}, {"index", documentSize}}.dump();
    const auto millis = timeRoundTrips(state, fd, requests[which], which != 0 ? &undoAdd : nullptr);
    ::close(fd);
    report(state, millis, labels[which]);
}
BENCHMARK(BM_RoundTripOn1000)->Arg(0)->Arg(1)->Arg(2)->Iterations(300)->UseRealTime();

std::string withToken(const char *request) {
    json r = json::parse(request);
    r["token"] = appToken;
    return r.dump();
}

// The editor window opened on a 1600x1000 picture with 1,000 rectangles, exposed on screen; the
// error text when not.
std::string shownEditorError;
bool shownEditorReady = false;

void openShownEditor(int fd) {
    if (shownEditorReady || !shownEditorError.empty())
        return;
    const auto picture = benchHome / "picture.png";
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.fill(QColor(70, 110, 150));
    if (!image.save(QString::fromStdString(picture.string()))) {
        shownEditorError = "the picture could not be written";
        return;
    }
    json open{{"cmd", "openImage"}, {"path", picture.string()}, {"token", appToken}};
    const std::string reply = roundTrip(fd, open.dump());
    if (json::parse(reply, nullptr, false).value("ok", false) != true) {
        shownEditorError = "openImage: " + reply;
        return;
    }
    bool ok = false;
    Dispatch::onMainSync([&] {
        AnnotationEditor *editor = AnnotationEditor::debugCurrent();
        if (!editor || !editor->canvas() || !editor->window())
            return;
        editor->canvas()->document().setAnnotations(thousandRectangles());
        editor->canvas()->refresh();
        ok = true;
    });
    if (!ok) {
        shownEditorError = "no editor after openImage";
        return;
    }
    // On screen and drawn once before anything is timed.
    for (int i = 0; i < 500; ++i) {
        bool exposed = false;
        Dispatch::onMainSync([&] {
            AnnotationEditor *editor = AnnotationEditor::debugCurrent();
            QWindow *handle = editor ? editor->window()->windowHandle() : nullptr;
            exposed = handle && handle->isExposed() && editor->canvas()->annotationsDrawn() > 0;
        });
        if (exposed) {
            // What a new window still does in its first moments (thumbnails, side panels, the
            // first paints of every part) is not what a request meets on a settled editor.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            shownEditorReady = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    shownEditorError = "the editor window was not drawn on screen";
}

std::int64_t annotationsDrawn() {
    std::int64_t drawn = 0;
    Dispatch::onMainSync([&] {
        if (AnnotationEditor *editor = AnnotationEditor::debugCurrent())
            drawn = editor->canvas()->annotationsDrawn();
    });
    return drawn;
}

// Arg: 0 ping, 1 addShape, 2 addText.
void BM_RoundTripOnShownEditor(benchmark::State &state) {
    const int which = static_cast<int>(state.range(0));
    const int fd = bench::connectLoopback(appPort);
    openShownEditor(fd);
    if (!shownEditorReady) {
        ::close(fd);
        state.SkipWithError(shownEditorError.c_str());
        return;
    }
    const std::string request = withToken(requests[which]);
    const std::string undoAdd =
        json{{"cmd", "delete"}, {"index", documentSize}, {"token", appToken}}.dump();
    const std::int64_t drawnBefore = annotationsDrawn();
    const auto millis = timeRoundTrips(state, fd, request, which != 0 ? &undoAdd : nullptr);
    // The repaints the adds asked for still happen, after their replies.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::int64_t drawn = annotationsDrawn() - drawnBefore;
    ::close(fd);
    if (which != 0 && !millis.empty() && drawn <= 0) {
        state.SkipWithError("the canvas drew nothing after the adds");
        return;
    }
    state.counters["annotations_drawn"] = double(drawn);
    report(state, millis, std::string(labels[which]) + ", editor on screen");
}
BENCHMARK(BM_RoundTripOnShownEditor)->Arg(0)->Arg(1)->Arg(2)->Iterations(300)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // The shown editor wants a display (xvfb-run); without one it is drawn offscreen.
    if (!std::getenv("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = std::filesystem::temp_directory_path() / "pictavo-creation-bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    benchHome = home;
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
    unsetenv("PICTAVO_CONTROL_AUTH");
    setenv("PICTAVO_CONTROL_PORT", "0", 1);
    QApplication app(argc, argv);
    ControlServer &appServer = ControlServer::shared();
    ControlWiring::startControlServer(appServer, Settings::shared());
    appPort = appServer.waitUntilListening(5).value_or(0);
    appToken = ControlAuth::shared().token();
    ControlAuth auth(home / "control.token", [] { return std::optional<bool>(false); });
    CommandLog log;
    ControlServer server(auth, log);
    test::FakeCommandHost host;
    host.openDocument(QSizeF(1600, 1000), thousandRectangles());
    server.installDispatcher(host);
    server.start(0);
    serverPort = server.waitUntilListening(5).value_or(0);
    if (!serverPort || !appPort) {
        std::fprintf(stderr, "creation_round_trip_bench: the server did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    const int rc = pictavo::bench::runBesideEventLoop();
    benchmark::Shutdown();
    return rc;
}
