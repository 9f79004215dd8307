// One drag step of the handle gestures as the pointer controller runs it, timed step by step:
// a group resize of 1,000 selected annotations of mixed kinds (every member rescaled from the
// press, one store), and a box handle of one rectangle in a 1,000-annotation document with
// snapping to all the others. Reported: the mean per step and the 95th percentile (target: under
// 8 ms, one frame at 120 Hz).
#include "MixedDocument.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/state/CanvasViewState.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace pictavo;

namespace {

PointerEvent at(QPointF p) {
    PointerEvent e;
    e.doc = p;
    e.view = p;
    return e;
}

// Times every drag step, reporting the 95th percentile with the mean.
template <class Step> void timeSteps(benchmark::State &state, Step step) {
    std::vector<double> times;
    int k = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step(k++);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

void BM_GroupResizeStep(benchmark::State &state) {
    CanvasDocument doc = bench::mixedDocument(1000);
    CanvasViewState view;
    PointerController pointer(doc, view);
    std::set<std::int64_t> all;
    for (std::size_t i = 0; i + 1 < doc.annotations().size(); ++i) // every one but the crop
        all.insert(std::int64_t(i));
    doc.setSelection(all);
    const QRectF box = *pointer.hitTester().groupResizeRect();
    pointer.mouseDown(at(box.bottomRight()));
    if (!pointer.dragMode() || !pointer.dragMode()->as<drag::GroupResize>()) {
        state.SkipWithError("the press did not arm the group resize");
        return;
    }
    timeSteps(state, [&](int k) {
        const double s = 0.6 + 0.01 * (k % 80);
        pointer.mouseDragged(at(box.topLeft() + (box.bottomRight() - box.topLeft()) * s));
    });
    pointer.mouseUp(at(box.bottomRight()));
}
BENCHMARK(BM_GroupResizeStep)->Unit(benchmark::kMillisecond);

void BM_SnappedHandleStep(benchmark::State &state) {
    CanvasDocument doc = bench::mixedDocument(1000);
    CanvasViewState view;
    PointerController pointer(doc, view);
    // Annotation 0 is a rectangle at (0, 0)-(120, 80); its bottom-right handle is dragged.
    doc.setSelection({0});
    pointer.mouseDown(at({120, 80}));
    if (!pointer.dragMode() || !pointer.dragMode()->as<drag::Handle>()) {
        state.SkipWithError("the press did not take the handle");
        return;
    }
    timeSteps(state, [&](int k) {
        pointer.mouseDragged(at(QPointF(130 + (k * 7) % 600, 90 + (k * 3) % 400)));
    });
    pointer.mouseUp(at({120, 80}));
}
BENCHMARK(BM_SnappedHandleStep)->Unit(benchmark::kMillisecond);

} // namespace
