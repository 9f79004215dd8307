// The export progress sheet's interactive budget, on a real X server:
// - showExportProgress to the sheet mapped and exposed (goal: 50 ms at p95 over 20 openings);
// - progress reports at 60 a second (goal: 0.3 ms at p95 each, on the main thread), with the
//   time-left label's repaints counted beside its text changes (it repaints only on a change).
//   xvfb-run -a ./bench_export_progress
#include "editor/window/ExportProgressPanel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace pictavo;

namespace {

double p95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.95))];
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_ShowToMapped(benchmark::State &state) {
    QWidget window;
    window.resize(900, 600);
    window.show();
    settle(300);
    ExportProgressPanel panel(&window, {});
    std::vector<double> ms, built;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            panel.show(std::nullopt);
            built.push_back(t.nsecsElapsed() / 1e6);
            QWindow *handle = panel.dialog()->windowHandle();
            while (!handle || !handle->isExposed()) {
                QApplication::processEvents(QEventLoop::AllEvents, 1);
                handle = panel.dialog()->windowHandle();
                if (t.elapsed() > 5000)
                    break;
            }
            ms.push_back(t.nsecsElapsed() / 1e6);
            panel.end();
            settle(50);
        }
    }
    state.counters["p95_ms"] = p95(ms);
    state.counters["median_ms"] = (std::sort(ms.begin(), ms.end()), ms[ms.size() / 2]);
    state.counters["p95_built_ms"] = p95(built);
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_ShowToMapped)->Iterations(1)->Unit(benchmark::kMillisecond);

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
            ms.push_back(t.nsecsElapsed() / 1e6);
            changes += panel.timeLeftLabel()->text() != before;
            QApplication::processEvents(); // the repaints, outside the measured call
        }
    }
    settle(100);
    state.counters["p95_ms"] = p95(ms);
    state.counters["budget_ms"] = 0.3;
    state.counters["text_changes"] = changes;
    state.counters["label_paints"] = counter.paints;
    panel.end();
}
BENCHMARK(BM_UpdateAt60PerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
