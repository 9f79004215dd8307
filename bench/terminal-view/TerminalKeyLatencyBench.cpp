// Key to pixels: a key pressed through XTEST, timed until the X server reports the first damage
// to the window that echoes it, over 200 keys typed into `cat` (the pseudo-terminal echoes them)
// while a second window of the same program floods with coloured output. Ours (two views of one
// process, as two tabs of the application would be) beside xterm (two xterm processes), on the
// same X server in the same run. Reported: p50 and p95 in ms, and the keys that timed out.
//
//   xvfb-run -a -s "-screen 0 3840x1200x24" terminal_key_latency_bench
//
// The echo window and the flood window lie side by side, so neither covers the other. The caret
// does not blink in either program, so the only drawing after a key is the key's echo.
//
// With --trace, the view's own stages are timed too (one clock for both processes): press to the
// main thread taking the key's X event from Qt's reading thread, that to the key event (Qt
// making and delivering it), the key event itself (the write to the program among it), its end to
// the echo's presentation on the main thread (the read, the parse and the hops between threads), to
// the display update, to the paint within it, the paint, the paint's end to the update's end (the
// flush to the window), and that to the damage report; their p50 and p95 are printed.
#include "terminal/view/widget/TerminalView.h"

#include "BenchAnsiFile.h"
#include "shared/ChildProgram.h"
#include "shared/XKeyProbe.h"

#include "terminal/view/ProcessBinding.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace pictavo::term;

namespace {

using pictavo::bench::spawnChild;
using pictavo::bench::stopChild;
using pictavo::bench::waitForLine;

constexpr int gridCols = 200, gridRows = 50;
constexpr int timedKeys = 200;
constexpr int warmUpKeys = 10;
// Keys typed between two returns, so the echoed line stays on one screen row.
constexpr int keysPerLine = 50;
// Time for a window to go quiet after a key before the next one is pressed.
constexpr auto settle = std::chrono::milliseconds(15);
constexpr int keyTimeoutMs = 2000;

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The environment variable that hands the views' process the file to trace its stages into.
constexpr const char *traceFileVariable = "PICTAVO_KEY_TRACE_FILE";

// Timestamps of the echo view's stages, one line each: "key <start> <end>", "present <t>",
// "display <start> <end>", "paint <start> <end>", and the other view's paints, "otherPaint <start>
// <end>". Key and paint events are delivered again from inside the filter, so that their end is
// seen too.
class StageTrace : public QObject, public QAbstractNativeEventFilter {
public:
    StageTrace(TerminalView &view, TerminalView &other, const char *path)
        : view_(view), other_(other), out_(std::fopen(path, "w")) {
        if (!out_)
            return;
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        view.binding().onSliceEnded = [this](const FeedSlice::Outcome &) {
            std::fprintf(out_, "present %lld\n", static_cast<long long>(nowNs()));
            std::fflush(out_);
        };
        // The display update around the paint: its start splits the way from the presentation
        // to the paint, its end (after the flush to the window) the way from the paint to the
        // damage.
        auto &binding = view.binding();
        binding.onDisplay = [this, update = binding.onDisplay] {
            const std::int64_t start = nowNs();
            if (update)
                update();
            std::fprintf(out_, "display %lld %lld\n", static_cast<long long>(start),
                         static_cast<long long>(nowNs()));
            std::fflush(out_);
        };
    }
    ~StageTrace() override {
        if (out_)
            std::fclose(out_);
    }

    // The main thread takes the X event of a key press out of what Qt's reading thread queued
    // for it: this splits the way from the press to the key event into the X server and Qt's
    // reading thread handing it over, and Qt making and delivering the key event.
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (!out_ || type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            std::fprintf(out_, "xcbKey %lld\n", static_cast<long long>(nowNs()));
            std::fflush(out_);
        }
        return false;
    }

    bool eventFilter(QObject *target, QEvent *event) override {
        if (inside_ || (target != &view_ && target != &other_))
            return false;
        const char *stage = nullptr;
        if (target == &other_)
            stage = event->type() == QEvent::Paint ? "otherPaint" : nullptr;
        else if (event->type() == QEvent::KeyPress &&
                 static_cast<QKeyEvent *>(event)->text() == QStringLiteral("a"))
            stage = "key";
        else if (event->type() == QEvent::Paint)
            stage = "paint";
        if (!stage)
            return false;
        const std::int64_t start = nowNs();
        inside_ = true;
        QCoreApplication::sendEvent(target, event);
        inside_ = false;
        std::fprintf(out_, "%s %lld %lld\n", stage, static_cast<long long>(start),
                     static_cast<long long>(nowNs()));
        std::fflush(out_);
        return true;
    }

private:
    TerminalView &view_;
    TerminalView &other_;
    std::FILE *out_;
    bool inside_ = false;
};

// The shell loop that floods a window: the benchmarks' coloured file, over and over; or, for
// the figure without a flood, a window that shows nothing new.
std::string floodOrIdle(bool flood) {
    if (!flood)
        return "exec sleep 100000";
    return "while :; do cat '" + bench::ansiFile().string() + "'; done";
}

// Child mode: the echo view at the left running `cat`, the flood view beside it (idle when
// `flood` is false). Prints the echo view's window id on its own line, then runs until killed.
int runViews(int argc, char **argv, bool flood) {
    QApplication app(argc, argv);
    auto place = [](TerminalView &view, int x) {
        const QSizeF cell = view.cellDimension();
        view.setScrollerStyle(TerminalView::ScrollerStyle::overlay);
        view.setCursorStyle(CursorStyle::steadyBlock);
        view.resize(int(std::ceil(cell.width() * gridCols)),
                    int(std::ceil(cell.height() * gridRows)));
        view.move(x, 0);
        view.show();
    };
    TerminalView echo;
    TerminalView other;
    place(echo, 0);
    place(other, echo.width() + 20);
    echo.startProcess("/bin/cat");
    other.startProcess("/bin/sh", {"-c", floodOrIdle(flood)});
    echo.activateWindow();
    echo.setFocus();
    std::unique_ptr<StageTrace> trace;
    if (const char *path = std::getenv(traceFileVariable))
        trace = std::make_unique<StageTrace>(echo, other, path);
    std::printf("%lu\n", static_cast<unsigned long>(echo.winId()));
    std::fflush(stdout);
    return app.exec();
}

struct KeyTimes {
    std::int64_t pressNs, damageNs;
};

double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = std::size_t(std::lround(p * double(samples.size() - 1)));
    return samples[std::min(index, samples.size() - 1)];
}

// Types the warm-up and the timed keys into `window` and reports them on `state`; the timed
// keys' press and damage times go to `times` when given.
void measure(benchmark::State &state, xcb_window_t window, std::vector<KeyTimes> *times = nullptr) {
    pictavo::bench::XKeyProbe probe;
    if (auto error = probe.setUp()) {
        state.SkipWithError(error->c_str());
        return;
    }
    const xcb_keycode_t keyReturn = probe.keycodeFor(0xff0d); // XK_Return
    if (!keyReturn) {
        state.SkipWithError("no keycode for Return");
        return;
    }
    probe.target(window);
    const auto timeout = std::chrono::milliseconds(keyTimeoutMs);
    const auto ns = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    };
    std::vector<double> samples;
    int timeouts = 0;
    for (auto _ : state) {
        for (int i = 0; i < warmUpKeys + timedKeys; ++i) {
            if (i % keysPerLine == keysPerLine - 1) {
                probe.press(keyReturn, settle, std::chrono::milliseconds(0), timeout);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            const pictavo::bench::XKeyProbe::Key key =
                probe.press(settle, std::chrono::milliseconds(0), timeout);
            if (i < warmUpKeys)
                continue;
            if (times)
                times->push_back({ns(key.pressedAt), key.ms ? ns(key.damagedAt) : 0});
            if (key.ms)
                samples.push_back(*key.ms);
            else
                ++timeouts;
        }
    }
    if (samples.empty()) {
        state.SkipWithError("no key reached the window's pixels");
        return;
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["keys"] = double(samples.size());
    state.counters["timeouts"] = timeouts;
}

bool tracing = false;

// Splits each timed key's way into the stages the views' trace saw, and prints p50 and p95 of
// each. A stage a key's trace lacks (a timeout, a paint merged with another) is left out.
void reportStages(const std::string &path, const std::vector<KeyTimes> &keys, bool flood) {
    std::vector<std::pair<std::int64_t, std::int64_t>> keyEvents, displays, paints, otherPaints;
    std::vector<std::int64_t> presents, xcbKeys;
    std::ifstream in(path);
    std::string stage;
    while (in >> stage) {
        long long a = 0, b = 0;
        if (stage == "present" && in >> a)
            presents.push_back(a);
        else if (stage == "xcbKey" && in >> a)
            xcbKeys.push_back(a);
        else if (stage == "key" && in >> a >> b)
            keyEvents.emplace_back(a, b);
        else if (stage == "display" && in >> a >> b)
            displays.emplace_back(a, b);
        else if (stage == "paint" && in >> a >> b)
            paints.emplace_back(a, b);
        else if (stage == "otherPaint" && in >> a >> b)
            otherPaints.emplace_back(a, b);
    }
    // The first of `events` (sorted) that starts within [from, to].
    auto firstIn = [](const auto &events, std::int64_t from, std::int64_t to, auto start) {
        for (const auto &e : events)
            if (start(e) >= from && start(e) <= to)
                return &e;
        return static_cast<decltype(&events.front())>(nullptr);
    };
    auto pairStart = [](const std::pair<std::int64_t, std::int64_t> &e) { return e.first; };
    auto plain = [](const std::int64_t &e) { return e; };
    constexpr int stageCount = 9;
    const char *names[stageCount] = {"press>xcbOnMain", "xcbOnMain>key",    "keyEvent",
                                     "keyEnd>present",  "present>display",  "display>paint",
                                     "paint",           "paintEnd>flushed", "flushed>damage"};
    std::vector<double> stages[stageCount];
    // Keys during which the other view painted, and how long those paints took.
    int keysBehindOtherPaint = 0;
    std::vector<double> otherPaintMs;
    for (const auto &p : otherPaints)
        otherPaintMs.push_back(double(p.second - p.first) / 1e6);
    // Each key's total and stages (-1 where its trace lacks one), and whether the other view
    // painted meanwhile, for the list of the slowest keys.
    struct KeyStages {
        double total;
        double stage[stageCount];
        bool behindOtherPaint;
    };
    std::vector<KeyStages> perKey;
    for (const KeyTimes &k : keys) {
        if (k.damageNs == 0)
            continue;
        KeyStages &row = perKey.emplace_back();
        row.total = double(k.damageNs - k.pressNs) / 1e6;
        std::fill(std::begin(row.stage), std::end(row.stage), -1.0);
        row.behindOtherPaint = false;
        for (const auto &p : otherPaints)
            if (p.second > k.pressNs && p.first < k.damageNs) {
                ++keysBehindOtherPaint;
                row.behindOtherPaint = true;
                break;
            }
        auto add = [&](int i, std::int64_t from, std::int64_t to) {
            row.stage[i] = double(to - from) / 1e6;
            stages[i].push_back(row.stage[i]);
        };
        const auto *key = firstIn(keyEvents, k.pressNs, k.damageNs, pairStart);
        if (!key)
            continue;
        if (const auto *xcb = firstIn(xcbKeys, k.pressNs, key->first, plain)) {
            add(0, k.pressNs, *xcb);
            add(1, *xcb, key->first);
        }
        add(2, key->first, key->second);
        const auto *present = firstIn(presents, key->second, k.damageNs, plain);
        if (!present)
            continue;
        add(3, key->second, *present);
        const auto *display = firstIn(displays, *present, k.damageNs, pairStart);
        if (!display)
            continue;
        add(4, *present, display->first);
        const auto *paint = firstIn(paints, display->first, display->second, pairStart);
        if (!paint)
            continue;
        add(5, display->first, paint->first);
        add(6, paint->first, paint->second);
        // The damage may be reported before the update returns to the trace.
        if (display->second <= k.damageNs) {
            add(7, paint->second, display->second);
            add(8, display->second, k.damageNs);
        }
    }
    std::fprintf(stderr, "stages of the view's keys, flood:%d (ms)\n", flood ? 1 : 0);
    for (int i = 0; i < stageCount; ++i)
        std::fprintf(stderr, "  %-16s p50 %.3f  p95 %.3f  keys %zu\n", names[i],
                     percentile(stages[i], 0.50), percentile(stages[i], 0.95), stages[i].size());
    std::fprintf(stderr,
                 "  the other view painted during %d keys; its paints p50 %.3f p95 %.3f "
                 "max %.3f, %zu paints\n",
                 keysBehindOtherPaint, percentile(otherPaintMs, 0.5),
                 percentile(otherPaintMs, 0.95), percentile(otherPaintMs, 1.0),
                 otherPaintMs.size());
    std::sort(perKey.begin(), perKey.end(),
              [](const KeyStages &a, const KeyStages &b) { return a.total > b.total; });
    std::fprintf(stderr, "  the slowest keys: total, then the stages above in order (ms)\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(perKey.size(), 12); ++i) {
        std::fprintf(stderr, "   %7.3f |", perKey[i].total);
        for (double stage : perKey[i].stage)
            std::fprintf(stderr, " %6.3f", stage);
        std::fprintf(stderr, "%s\n", perKey[i].behindOtherPaint ? "  (other view painted)" : "");
    }
}

std::string self;

void BM_ViewKeyToPixels(benchmark::State &state) {
    const std::string idFile = std::filesystem::temp_directory_path() /
                               ("terminal-key-bench-view-" + std::to_string(getpid()));
    std::filesystem::remove(idFile);
    const int fd = open(idFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool flood = state.range(0) == 1;
    const std::string traceFile = idFile + "-trace";
    if (tracing)
        setenv(traceFileVariable, traceFile.c_str(), 1);
    const pid_t views = spawnChild({self, flood ? "--views" : "--views-idle"}, fd);
    unsetenv(traceFileVariable);
    close(fd);
    const std::string id = waitForLine(idFile, 20);
    if (views < 0 || id.empty()) {
        stopChild(views);
        state.SkipWithError("the views did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1)); // mapped, drawn, flooding
    std::vector<KeyTimes> times;
    measure(state, xcb_window_t(std::stoul(id)), tracing ? &times : nullptr);
    stopChild(views);
    std::filesystem::remove(idFile);
    if (tracing) {
        reportStages(traceFile, times, flood);
        std::filesystem::remove(traceFile);
    }
}

void BM_XtermKeyToPixels(benchmark::State &state) {
    if (std::system("command -v xterm > /dev/null 2>&1") != 0) {
        state.SkipWithError("xterm is not installed");
        return;
    }
    const std::string idFile = std::filesystem::temp_directory_path() /
                               ("terminal-key-bench-xterm-" + std::to_string(getpid()));
    std::filesystem::remove(idFile);
    const std::string size = std::to_string(gridCols) + "x" + std::to_string(gridRows);
    // xterm hands its drawing window's id to the child in WINDOWID.
    const pid_t echo = spawnChild({"xterm", "-geometry", size + "+0+0", "-e", "/bin/sh", "-c",
                                   "echo \"$WINDOWID\" > '" + idFile + "'; exec cat"});
    const pid_t flood = spawnChild({"xterm", "-geometry", size + "+1700+0", "-e", "/bin/sh", "-c",
                                    floodOrIdle(state.range(0) == 1)});
    const std::string id = waitForLine(idFile, 20);
    if (echo < 0 || flood < 0 || id.empty()) {
        stopChild(echo);
        stopChild(flood);
        state.SkipWithError("xterm did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measure(state, xcb_window_t(std::stoul(id)));
    stopChild(echo);
    stopChild(flood);
    std::filesystem::remove(idFile);
}

} // namespace

// flood:1 while the other window floods (the figure the goal is set for), flood:0 beside an idle
// one.
BENCHMARK(BM_ViewKeyToPixels)
    ->ArgName("flood")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermKeyToPixels)
    ->ArgName("flood")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--views") == 0)
        return runViews(argc, argv, true);
    if (argc >= 2 && std::strcmp(argv[1], "--views-idle") == 0)
        return runViews(argc, argv, false);
    self = std::filesystem::canonical("/proc/self/exe").string();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--trace") == 0) {
            tracing = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    bench::ansiFile(); // written once, before any window floods with it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
