// An inspector slider moved with 20 of the 200 annotations of the mixed document selected, on
// the canvas widget at 2 device pixels per point: the value goes through the slider table to
// its setter (a drag in progress, no undo step per value), the canvas asks for its repaint and
// the widget paints. Reported: the mean and the 95th percentile from the value to the painted
// widget (target 16 ms at p95), and the annotations drawn per step. The two variants, in the
// same run: the written areas repainted (refreshEditedAnnotations, what the setters use) and the
// whole widget repainted (refresh, as the setters did before). Also the CPU time of the whole
// process per step (every thread that drew a band): the work, which a busy machine's waits
// leave out.
#include "MeanAndP95.h"
#include "MixedDocument.h"
#include "PaintProbe.h"
#include "canvas/CanvasView.h"
#include "canvas/chrome/HandleChromeView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextModel.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleEntries.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace pictavo;

namespace {

void runSliderRepaint(benchmark::State &state, const char *control, double from, double to,
                      bool wholeWidget) {
    const CanvasDocument mixed = bench::mixedDocument(200);
    CanvasView view(mixed.image());
    view.document().framing = mixed.framing;
    view.document().setAnnotations(mixed.annotations());
    std::set<std::int64_t> selection;
    for (std::int64_t i = 0; i < 200; i += 10)
        selection.insert(i);
    view.document().setSelection(std::move(selection));
    view.resize(1440, 900);
    view.applyWorkspaceFrame();
    view.show();
    bench::PaintProbe count;
    view.installEventFilter(&count);
    while (count.paints == 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (wholeWidget)
        view.styles().redisplay = [&view] { view.refresh(); };
    TextModel text(view.document(), view.textEditor().session(), view.pointer().style);
    Color color = Color::rgba(0, 0, 0);
    double strokeWidth = 3, textSize = 24;
    StyleEntries::Targets targets{view.styles(), text, {color, strokeWidth, textSize}};
    view.document().recordUndo(); // the drag's press
    view.document().coalescingEdit = true;
    const std::int64_t drawnBefore = view.annotationsDrawn();
    const std::uint64_t leftBefore = view.chrome()->paintsLeftToCanvas();
    std::vector<double> ms;
    QElapsedTimer timer;
    const auto processCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double cpuBefore = processCpuMs();
    int step = 0;
    for (auto _ : state) {
        const double v = from + (to - from) * ((step++ % 50) / 49.0);
        timer.start();
        const int before = count.paints;
        StyleEntries::run(targets, control, v);
        while (count.paints == before && timer.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double cpuMs = processCpuMs() - cpuBefore;
    view.document().coalescingEdit = false;
    bench::reportMeanAndP95(state, ms);
    state.counters["cpu_ms_per_step"] = cpuMs / double(std::max<std::size_t>(ms.size(), 1));
    state.counters["drawn_per_step"] =
        double(view.annotationsDrawn() - drawnBefore) / double(std::max<std::size_t>(ms.size(), 1));
    // Paints of the chrome that drew nothing, the canvas's bands having drawn it.
    state.counters["chrome_left_per_step"] =
        double(view.chrome()->paintsLeftToCanvas() - leftBefore) /
        double(std::max<std::size_t>(ms.size(), 1));
    state.SetLabel(wholeWidget ? "whole widget repainted" : "written areas repainted");
}

void BM_OpacitySliderToPaintedCanvas(benchmark::State &state) {
    runSliderRepaint(state, "objOpacityLS", 20, 100, false);
}
BENCHMARK(BM_OpacitySliderToPaintedCanvas)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_OpacitySliderWholeRepaint(benchmark::State &state) {
    runSliderRepaint(state, "objOpacityLS", 20, 100, true);
}
BENCHMARK(BM_OpacitySliderWholeRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_OutlineSliderToPaintedCanvas(benchmark::State &state) {
    runSliderRepaint(state, "outlineLS", 0, 12, false);
}
BENCHMARK(BM_OutlineSliderToPaintedCanvas)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_OutlineSliderWholeRepaint(benchmark::State &state) {
    runSliderRepaint(state, "outlineLS", 0, 12, true);
}
BENCHMARK(BM_OutlineSliderWholeRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The widget at 2 device pixels per point, without a display server.
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            setenv("QT_SCALE_FACTOR", "2", 0);
        },
});
