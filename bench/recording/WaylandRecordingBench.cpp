// Recording a screen a Wayland desktop shares, ours beside GStreamer's pipewiresrc reading the
// same PipeWire node: 1920x1080 at 30 fps for PICTAVO_BENCH_SECONDS (default 20), H.264 "veryfast"
// into a QuickTime movie; reported: CPU seconds (ours: this process; the peer: its process) and
// frames missed (%): the 1/30 s slots of the recording that hold no frame. Ours has the shared
// screen's painting (same process) taken off. Run by bench/recording/wayland-recording-bench inside
// the Wayland test session, on a bus of its own where a scripted ScreenCast portal hands out a
// socket to the session's PipeWire daemon; the shared screen is a PipeWire source that changes
// colour every second (60 frames a second, BGRx in memfd buffers, as a wlroots desktop sends them).
#include "../../tests/support/FakeScreenCastPortal.h"
#include "../../tests/wayland/ColourScreenStream.h"
#include "capture/recording/ScreenRecording.h"
#include "platform/DebugLog.h"
#include "shared/RecordingFigures.h"

#include <QApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <set>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace pictavo;

using bench::cpuSeconds;
using bench::filledSlots;

namespace {

const QSize kSize(1920, 1080);
constexpr int kFps = 30;

int benchSeconds() {
    const int s = qEnvironmentVariableIntValue("PICTAVO_BENCH_SECONDS");
    return s > 0 ? s : 20;
}

const std::vector<QColor> kColours = {QColor(220, 30, 30), QColor(30, 200, 60), QColor(30, 60, 220),
                                      QColor(230, 210, 40)};

// The shared screen and the scripted portal that shares it, for one benchmark.
struct SharedDesktop {
    QDBusConnection bus{QString()};
    test::FakeScreenCast portal;
    std::unique_ptr<ColourScreenStream> screen;
    bool ready = false;

    SharedDesktop() {
        test::registerScreenCastWireTypes();
        std::vector<QColor> cycle;
        for (int i = 0; i < benchSeconds() + 2; ++i)
            cycle.push_back(kColours[std::size_t(i) % kColours.size()]);
        screen = std::make_unique<ColourScreenStream>(kSize, 60, cycle);
        for (int i = 0; i < 500 && screen->node() == 0; ++i)
            QTest::qWait(20);
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "bench-desktop");
        if (!bus.registerVirtualObject(Portal::kPath, &portal, QDBusConnection::SubPath) ||
            !bus.registerService(Portal::kService) || screen->node() == 0)
            return;
        portal.node = screen->node();
        portal.size = {kSize.width(), kSize.height()};
        portal.remoteFd = ColourScreenStream::daemonSocket();
        ready = portal.remoteFd >= 0;
        screen->startClock();
    }
    ~SharedDesktop() {
        screen.reset();
        if (portal.remoteFd >= 0)
            close(portal.remoteFd);
        bus.unregisterObject(Portal::kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus("bench-desktop");
    }
};

void report(benchmark::State &state, double cpu, const QString &file) {
    state.counters["cpu_s"] = cpu;
    state.counters["missed_pct"] = 100.0 * std::max(0.0, 1.0 - double(filledSlots(file, kFps)) /
                                                                   (double(kFps) * benchSeconds()));
}

void BM_WaylandRecordOurs(benchmark::State &state) {
    SharedDesktop desktop;
    if (!desktop.ready) {
        state.SkipWithError("no scripted desktop: run through wayland-recording-bench");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        RecordingConfig config;
        config.sourcePixels = QRect(QPoint(0, 0), kSize);
        config.outputSize = kSize;
        config.fps = kFps;
        config.showCursor = false;
        config.url = dir.filePath("ours.mov").toStdString();
        std::atomic<bool> done{false};
        RecordingEvents events;
        events.finished = [&] { done = true; };
        events.failed = [&](const std::string &) { done = true; };
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        const double paint0 = desktop.screen->paintSeconds();
        auto stream = ScreenRecording::start(config, events);
        QTest::qWait(benchSeconds() * 1000);
        stream->stop();
        while (!done)
            QTest::qWait(20);
        const double painted = desktop.screen->paintSeconds() - paint0;
        report(state, cpuSeconds(RUSAGE_SELF) - cpu0 - painted, dir.filePath("ours.mov"));
        state.counters["screen_paint_cpu_s"] = painted;
        // The recorder's own account: frames dropped behind the encoder, slots the capture
        // missed, the time a grab and an encode took.
        const std::string log = DebugLog::tail();
        for (std::size_t at = log.find("recording: "); at != std::string::npos;
             at = log.find("recording: ", at + 1))
            std::fprintf(stderr, "%s\n", log.substr(at, log.find('\n', at) - at).c_str());
    }
}

void BM_WaylandRecordGstPipewiresrc(benchmark::State &state) {
    SharedDesktop desktop;
    if (!desktop.ready) {
        state.SkipWithError("no scripted desktop: run through wayland-recording-bench");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
        QProcess gst;
        gst.start("gst-launch-1.0", {"-q",
                                     "-e",
                                     "pipewiresrc",
                                     QString("path=%1").arg(desktop.portal.node),
                                     "do-timestamp=true",
                                     "!",
                                     "videorate",
                                     "!",
                                     QString("video/x-raw,framerate=%1/1").arg(kFps),
                                     "!",
                                     "videoconvert",
                                     "!",
                                     "video/x-raw,format=I420",
                                     "!",
                                     "x264enc",
                                     "speed-preset=veryfast",
                                     "!",
                                     "qtmux",
                                     "!",
                                     "filesink",
                                     "location=" + dir.filePath("peer.mov")});
        gst.waitForStarted();
        QTest::qWait(benchSeconds() * 1000);
        kill(pid_t(gst.processId()), SIGINT); // -e: the movie is finished on the interrupt
        while (gst.state() != QProcess::NotRunning && !gst.waitForFinished(50))
            QCoreApplication::processEvents();
        report(state, cpuSeconds(RUSAGE_CHILDREN) - cpu0, dir.filePath("peer.mov"));
    }
}

} // namespace

BENCHMARK(BM_WaylandRecordOurs)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WaylandRecordGstPipewiresrc)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
