// What the HUD's warm-up two seconds after launch costs and buys: the resident memory it keeps
// and the HUD's first opening after it, in a process of its own for each round (a warm-up happens
// once a process). Three ways: the panel ordered front at opacity 0 for 0.2 s (so also painted),
// as where a transparent window stays unseen (X11 with a compositor); the panel and its native
// window made but not mapped, as on X11 without a compositor and on Wayland; and no warm-up (the
// first opening builds the panel). Printed per way: the median of the rounds of the resident
// memory the warm-up added (VmRSS before it and 1.5 s after it) and of the first opening's time,
// from `show()` until the HUD's first paint has run. Needs an X display:
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./hud_warmup_bench
#include "panels/RadialMenu.h"
#include "panels/ShakeHUDView.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

using namespace pictavo;

namespace {

constexpr const char *childVariable = "PICTAVO_HUD_WARMUP_WAY";

enum Way { orderedFrontUnseen = 0, madeNotMapped = 1, none = 2 };

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void turnTheLoop(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Notes when the HUD's first paint has run.
class Painted : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

// The child's one round: prints "KEPT_KIB FIRST_SHOW_MS" and ends the process.
[[noreturn]] void runChild(Way way) {
    RadialMenu &menu = RadialMenu::shared();
    turnTheLoop(300);
    const long before = residentKiB();
    menu.transparentStaysUnseen = [way] { return way == orderedFrontUnseen; };
    if (way != none)
        menu.prewarm();
    turnTheLoop(1500);
    const long after = residentKiB();
    QElapsedTimer clock;
    clock.start();
    menu.show(QPointF(200, 200), false);
    Painted painted;
    menu.hud()->installEventFilter(&painted);
    while (!painted.seen && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    // The paint ran inside the last turn: the time is taken after it.
    std::printf("%ld %.3f\n", after - before, double(clock.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    _exit(painted.seen ? 0 : 1);
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_HudWarmUp(benchmark::State &state) {
    const Way way = Way(state.range(0));
    std::vector<double> kept, firstShow;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childVariable), QString::number(int(way)));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the round's process failed");
            break;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the round's process printed no figures");
            break;
        }
        kept.push_back(figures[0].toDouble());
        firstShow.push_back(figures[1].toDouble());
    }
    state.counters["kept_KiB"] = median(kept);
    state.counters["first_show_ms"] = median(firstShow);
    state.SetLabel(way == orderedFrontUnseen ? "ordered front at opacity 0 (a compositor runs)"
                   : way == madeNotMapped    ? "made, not mapped (no compositor; Wayland)"
                                             : "no warm-up");
}
BENCHMARK(BM_HudWarmUp)
    ->ArgName("way")
    ->Arg(orderedFrontUnseen)
    ->Arg(madeNotMapped)
    ->Arg(none)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            if (!std::getenv("DISPLAY")) {
                std::fprintf(stderr, "hud_warmup_bench needs an X display (run it under xvfb-run)\n");
                std::exit(1);
            }
            // The user's own settings stay untouched: every folder points into a temporary one,
            // the rounds' processes inheriting it.
            if (!std::getenv(childVariable)) {
                static QTemporaryDir home;
                for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                        "XDG_STATE_HOME"})
                    qputenv(var, home.path().toUtf8() + "/" + var);
            }
            qputenv("QT_QPA_PLATFORM", "xcb");
        },
    .afterApplication =
        [] {
            if (const char *way = std::getenv(childVariable))
                runChild(Way(std::atoi(way)));
        },
});
