// An inspector slider moved with 20 of 200 annotations selected: the slider's value goes through
// the slider table to its setter (a drag in progress, so no undo step per value) and the canvas
// is drawn again at 2x. Reported: the 95th percentile from the value to the redrawn canvas
// (target: within a frame, 16 ms). The peer is the redraw alone with nothing changed, so the
// difference is what the change itself and the caches it invalidates cost.
#include "ExportDraw.h"
#include "MixedDocument.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/interaction/text/TextMetricsCache.h"
#include "canvas/interaction/text/TextModel.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleEntries.h"
#include "document/presets/NextAnnotationStyle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace pictavo;

namespace {

struct SliderFixture {
    CanvasDocument doc = bench::mixedDocument(200);
    CanvasViewState view;
    TextMetricsCache metrics;
    TextEditingSession session{doc, view, metrics};
    NextAnnotationStyle style;
    SelectionStyle styles{doc, style, &session};
    TextModel text{doc, session, style};
    Color color = Color::rgba(0, 0, 0);
    double strokeWidth = 3, textSize = 24;
    StyleEntries::Targets targets{styles, text, {color, strokeWidth, textSize}};
    RenderCaches caches;
    PainterSet painters = PainterSet::builtIn();

    SliderFixture() {
        std::set<std::int64_t> selection;
        for (std::int64_t i = 0; i < 200; i += 10)
            selection.insert(i);
        doc.setSelection(std::move(selection));
        bench::drawAt2x(doc, caches, painters); // warm caches, as a canvas on screen has
    }
};

double sliderMillisSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void sliderReport(benchmark::State &state, std::vector<double> &times) {
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

void runSlider(benchmark::State &state, const char *control, double from, double to,
               bool redraw = true) {
    SliderFixture f;
    f.doc.recordUndo(); // the drag's press
    f.doc.coalescingEdit = true;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const double v = from + (to - from) * ((step++ % 50) / 49.0);
        const auto t0 = std::chrono::steady_clock::now();
        StyleEntries::run(f.targets, control, v);
        if (redraw)
            bench::drawAt2x(f.doc, f.caches, f.painters);
        times.push_back(sliderMillisSince(t0));
    }
    f.doc.coalescingEdit = false;
    sliderReport(state, times);
}

void BM_OpacitySliderToRedraw(benchmark::State &state) {
    runSlider(state, "objOpacityLS", 20, 100);
}
BENCHMARK(BM_OpacitySliderToRedraw)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_OutlineSliderToRedraw(benchmark::State &state) {
    runSlider(state, "outlineLS", 0, 12);
}
BENCHMARK(BM_OutlineSliderToRedraw)->Unit(benchmark::kMillisecond)->Iterations(200);

// The setters alone, without the redraw.
void BM_OpacitySliderOnly(benchmark::State &state) {
    runSlider(state, "objOpacityLS", 20, 100, false);
}
BENCHMARK(BM_OpacitySliderOnly)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_OutlineSliderOnly(benchmark::State &state) {
    runSlider(state, "outlineLS", 0, 12, false);
}
BENCHMARK(BM_OutlineSliderOnly)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_RedrawOnly(benchmark::State &state) {
    SliderFixture f;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        bench::drawAt2x(f.doc, f.caches, f.painters);
        times.push_back(sliderMillisSince(t0));
    }
    sliderReport(state, times);
}
BENCHMARK(BM_RedrawOnly)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
