// Hot-key latency, end to end through the X server: from starting `xdotool key ctrl+shift+F5`
// to the first line of the bound action (captureArea), and from the showHUDMenu hot key to the
// HUD's first paint. The peer is `xdotool key` of an unbound key, waited for to its exit: what
// the tool itself costs. Reported: the mean and the 95th percentile (target: under 50 ms).
#include "foundation/Settings.h"
#include "panels/HotKeyCenter.h"
#include "panels/HotKeyCenterActions.h"
#include "panels/RadialMenu.h"
#include "panels/ShakeHUDView.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

using namespace pictavo;

namespace {

// Measures key presses made by a real `xdotool` process against callbacks and paint events seen in
// this one. Each benchmark starts the process, turns the Qt event loop through `benchWait` until
// its condition holds, and collects one sample per iteration for `benchReport`. All times are read
// from this one clock, which the `afterApplication` hook starts before any benchmark reads it. The
// two hot-key benchmarks share shortcuts that are registered once per process.
QElapsedTimer g_benchClock;

double benchNowMs() {
    return static_cast<double>(g_benchClock.nsecsElapsed()) / 1e6;
}

// Polls `done` while turning the event loop, since hot keys, paints and process exits are
// delivered through it. `done` is tested before the first turn and once more after the deadline,
// so a condition met in the last turn still counts as success.
bool benchWait(const std::function<bool()> &done, int ms) {
    const double end = benchNowMs() + ms;
    while (!done() && benchNowMs() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

void benchReport(benchmark::State &state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    if (times.empty())
        return;
    double sum = 0;
    for (double t : times)
        sum += t;
    state.counters["mean_ms"] = sum / static_cast<double>(times.size());
    // With 40 samples the index is 40 * 95 / 100 = 38, the second largest time.
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

// Notes the first paint of a widget after `armed` is set.
class FirstPaint : public QObject {
public:
    double at = -1;
    bool armed = false;
    bool eventFilter(QObject *, QEvent *e) override {
        // `at < 0` means no paint yet, so later paints don't move the time. A filter runs before
        // the widget's own handler, so this marks the start of the paint.
        if (armed && at < 0 && e->type() == QEvent::Paint)
            at = benchNowMs();
        // Returning false lets the event go on to the widget, which still paints.
        return false;
    }
};

void setUpShortcuts() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Settings::shared().setShortcuts({{"captureArea", {96, 0x120000}},   // Ctrl+Shift+F5
                                     {"showHUDMenu", {97, 0x120000}}}); // Ctrl+Shift+F6
    HotKeyCenter::shared().applyAll();
}

void BM_XdotoolKeyAlone(benchmark::State &state) {
    std::vector<double> times;
    for (auto _ : state) {
        const double start = benchNowMs();
        QProcess p;
        p.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F9")});
        benchWait([&] { return p.state() == QProcess::NotRunning; }, 5000);
        times.push_back(benchNowMs() - start);
    }
    benchReport(state, times);
}
BENCHMARK(BM_XdotoolKeyAlone)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_HotKeyToAction(benchmark::State &state) {
    setUpShortcuts();
    double firedAt = -1;
    ShortcutEffects effects;
    effects.captureArea = [&] { firedAt = benchNowMs(); };
    HotKeyCenterActions::install(effects);
    std::vector<double> times;
    for (auto _ : state) {
        // Without this reset the previous round's time would end the wait at once.
        firedAt = -1;
        const double start = benchNowMs();
        QProcess p;
        p.start(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("ctrl+shift+F5")});
        if (!benchWait([&] { return firedAt >= 0; }, 2000)) {
            state.SkipWithError("the hot key did not fire");
            break;
        }
        // The callback took `firedAt` itself, so the polling in `benchWait` adds nothing after it.
        times.push_back(firedAt - start);
        // Outside the sample, but inside the benchmark's own time column; it keeps one round's
        // `xdotool` from overlapping the next.
        benchWait([&] { return p.state() == QProcess::NotRunning; }, 5000);
    }
    benchReport(state, times);
}
BENCHMARK(BM_HotKeyToAction)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_HotKeyToPaintedHUD(benchmark::State &state) {
    setUpShortcuts();
    HotKeyCenterActions::install({});
    RadialMenu &menu = RadialMenu::shared();
    FirstPaint paint;
    std::vector<double> times;
    for (auto _ : state) {
        paint.at = -1;
        paint.armed = true;
        const double start = benchNowMs();
        QProcess p;
        p.start(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("ctrl+shift+F6")});
        if (!benchWait([&] { return menu.isVisible() && menu.hud(); }, 2000)) {
            state.SkipWithError("the HUD did not open");
            break;
        }
        // Installed only now because `hud()` is known to be non-null here. Qt moves a filter that
        // is already installed instead of adding it twice, so repeating this each round is
        // harmless.
        menu.hud()->installEventFilter(&paint);
        benchWait([&] { return paint.at >= 0; }, 2000);
        times.push_back(paint.at - start);
        paint.armed = false;
        benchWait([&] { return p.state() == QProcess::NotRunning; }, 5000);
        menu.dismiss();
        // A condition that never holds makes this a 30 ms pause with events running, after the
        // dismissal and before the next round tests `isVisible()`.
        benchWait([] { return false; }, 30);
    }
    benchReport(state, times);
}
BENCHMARK(BM_HotKeyToPaintedHUD)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            if (!std::getenv("DISPLAY")) {
                std::fprintf(stderr, "hotkey_bench needs an X display (run it under xvfb-run)\n");
                std::exit(1);
            }
            // The user's own settings stay untouched: every folder points into a temporary one.
            static QTemporaryDir home;
            // Each variable gets its own subfolder, such as `HOME` under the temporary path. The
            // directory object is static because its destructor deletes the folder.
            for (const char *var :
                 {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                qputenv(var, home.path().toUtf8() + "/" + var);
            // Must be set before the application object exists, as Qt picks its platform plugin
            // while constructing it.
            qputenv("QT_QPA_PLATFORM", "xcb");
        },
    .afterApplication = [] { g_benchClock.start(); },
});
