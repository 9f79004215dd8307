// The export progress sheet's interactive budget, on a real X server, over a real editor window
// and through the editor's own calls, on a quiet machine and under load: each row's argument is
// the number of busy processes the benchmark starts beside itself (0, and one per processor),
// and each prints it with the 1-minute load average before and after.
// - BM_OpenToShown: showExportProgress to the sheet mapped, exposed and drawn (its first paint
//   after the call delivered and flushed), over 40 openings each closed by endExportProgress
//   (goal: 50 ms at p95 under load); the first opening, which builds the sheet, also apart;
// - BM_ProgressFromExport: 2 s of an export reporting 500 times a second from its own thread
//   through queued calls, as the exports do: the main thread's time per report and the wait of
//   a report in the queue (p95), with the sheet's paints, the pixels they cover and its layout
//   passes counted;
// - BM_UpdateAt60PerSecond: progress reports at 60 a second over a bare window (goal: 0.3 ms at
//   p95 each, on the main thread), with the time-left label's repaints counted beside its text
//   changes (it repaints only on a change).
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./bench_export_progress
#include "editor/window/AnnotationEditor.h"
#include "editor/window/ExportProgressBar.h"
#include "editor/window/ExportProgressPanel.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "shared/BenchMain.h"
#include "shared/BusyCores.h"
#include "shared/Percentile.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace pictavo;
using bench::BusyCores;
using bench::percentile;

namespace {

constexpr int kOpenings = 40;

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The busy processes of a row (its argument: 0 none, else one per processor) and the load
// average around it, written into the row's counters when it ends.
class RowLoad {
public:
    explicit RowLoad(benchmark::State &state)
        : state_(state), busy_(state.range(0) != 0, int(std::thread::hardware_concurrency())),
          before_(loadAverage()) {}
    ~RowLoad() {
        state_.counters["busy_processes"] = busy_.count();
        state_.counters["load_before"] = before_;
        state_.counters["load_after"] = loadAverage();
    }

private:
    benchmark::State &state_;
    BusyCores busy_;
    double before_;
};

// Counts what the sheet's widgets receive: paints (and the pixels they cover), the sheet's own
// paints, and layout requests.
class SheetWatch : public QObject {
public:
    QWidget *sheet = nullptr;
    QWidget *bar = nullptr;
    int paints = 0, sheetPaints = 0, barPaints = 0, layouts = 0;
    qint64 paintedPixels = 0;

    void watch(QWidget *s, QWidget *progressBar) {
        sheet = s;
        bar = progressBar;
        s->installEventFilter(this);
        for (QWidget *w : s->findChildren<QWidget *>())
            w->installEventFilter(this);
    }
    void reset() { paints = sheetPaints = barPaints = layouts = 0, paintedPixels = 0; }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::LayoutRequest)
            ++layouts;
        if (e->type() != QEvent::Paint)
            return false;
        ++paints;
        sheetPaints += o == sheet;
        barPaints += o == bar;
        for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
            paintedPixels += qint64(r.width()) * r.height();
        return false;
    }
};

// Runs the event loop for `ms`, sleeping between events.
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(5);
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

AnnotationEditor &editor() {
    static AnnotationEditor *e = [] {
        AnnotationEditor *made = AnnotationEditor::makeBlankBaseEditor();
        if (made) {
            made->window()->resize(1400, 900);
            made->window()->show();
            QElapsedTimer t;
            t.start();
            while (!made->window()->windowHandle()->isExposed() && t.elapsed() < 10000)
                settle(10);
            settle(500); // its first frame and what follows it
        }
        return made;
    }();
    return *e;
}

void BM_OpenToShown(benchmark::State &state) {
    AnnotationEditor &ed = editor();
    const RowLoad load(state);
    std::vector<double> shown, exposed, call;
    SheetWatch watch;
    for (auto _ : state) {
        for (int i = 0; i < kOpenings; ++i) {
            QElapsedTimer t;
            t.start();
            ed.showExportProgress(std::nullopt);
            call.push_back(double(t.nsecsElapsed()) / 1e6);
            ExportProgressPanel &panel = ed.exportProgress();
            QDialog *sheet = panel.dialog();
            watch.watch(sheet, panel.bar());
            watch.reset();
            QTimer wake;
            wake.start(5);
            double exposedAt = -1;
            while (t.elapsed() < 5000) {
                QWindow *handle = sheet->windowHandle();
                if (exposedAt < 0 && handle && handle->isExposed())
                    exposedAt = double(t.nsecsElapsed()) / 1e6;
                if (exposedAt >= 0 && watch.sheetPaints > 0)
                    break;
                QCoreApplication::processEvents(QEventLoop::AllEvents |
                                                QEventLoop::WaitForMoreEvents);
            }
            shown.push_back(double(t.nsecsElapsed()) / 1e6);
            exposed.push_back(exposedAt);
            ed.endExportProgress();
            settle(50);
        }
    }
    state.counters["first_ms"] = shown.front();
    state.counters["p50_ms"] = percentile(shown, 0.5);
    state.counters["p95_ms"] = percentile(shown, 0.95);
    state.counters["p95_exposed_ms"] = percentile(exposed, 0.95);
    state.counters["p95_call_ms"] = percentile(call, 0.95);
    state.counters["budget_ms"] = 50;
    // What a window-modal sheet tells it is blocked and then unblocked, one by one.
    state.counters["editor_widgets"] = double(ed.window()->findChildren<QWidget *>().size());
}
BENCHMARK(BM_OpenToShown)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ProgressFromExport(benchmark::State &state) {
    AnnotationEditor &ed = editor();
    const RowLoad load(state);
    ed.showExportProgress(std::nullopt);
    settle(300);
    SheetWatch watch;
    watch.watch(ed.exportProgress().dialog(), ed.exportProgress().bar());
    watch.reset();
    std::vector<double> handling, queued;
    int reports = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        std::atomic<bool> done = false;
        std::thread exporter([&] {
            // 2 s at 500 reports a second: a fast export reporting every frame.
            constexpr int kReports = 1000;
            for (int i = 1; i <= kReports; ++i) {
                const auto posted = Clock::now();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [&, posted, f = double(i) / kReports] {
                        const auto start = Clock::now();
                        queued.push_back(
                            std::chrono::duration<double, std::milli>(start - posted).count());
                        ed.updateExportProgress(f);
                        handling.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - start)
                                .count());
                        ++reports;
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::microseconds(2000));
            }
            done = true;
        });
        while (!done)
            settle(20);
        exporter.join();
        settle(100);
    }
    state.counters["reports"] = reports;
    state.counters["p95_report_ms"] = percentile(handling, 0.95);
    state.counters["p95_queued_ms"] = percentile(queued, 0.95);
    state.counters["paints"] = watch.paints;
    state.counters["bar_paints"] = watch.barPaints;
    state.counters["painted_kpx"] = double(watch.paintedPixels) / 1000;
    state.counters["layouts"] = watch.layouts;
    ed.endExportProgress();
    settle(50);
}
BENCHMARK(BM_ProgressFromExport)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

void BM_UpdateAt60PerSecond(benchmark::State &state) {
    QWidget window;
    window.resize(900, 600);
    window.show();
    double clock = 0;
    ExportProgressPanel panel(&window, {[&] { return clock; }, {}});
    panel.show(std::nullopt);
    settle(300);
    PaintCounter counter;
    panel.timeLeftLabel()->installEventFilter(&counter);
    std::vector<double> ms;
    int changes = 0;
    for (auto _ : state) {
        // Ten seconds of an export that takes a minute, reported every frame.
        for (int i = 1; i <= 600; ++i) {
            clock += 1.0 / 60;
            const QString before = panel.timeLeftLabel()->text();
            QElapsedTimer t;
            t.start();
            panel.update(clock / 60);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            changes += panel.timeLeftLabel()->text() != before;
            QApplication::processEvents(); // the repaints, outside the measured call
        }
    }
    settle(100);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["budget_ms"] = 0.3;
    state.counters["text_changes"] = changes;
    state.counters["label_paints"] = counter.paints;
    panel.end();
}
BENCHMARK(BM_UpdateAt60PerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The run's own settings and library, never the user's.
            static QTemporaryDir home;
            qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
            qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        },
});
