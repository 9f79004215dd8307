// Pointer hover over a busy document: 2,000 annotations (500 of them arrows with heads) over a
// 1440 x 900 point capture. One hover is what a mouse move asks: the top-most annotation under
// the pointer and the handle of the selection under it. Reported: the mean per hover and the
// 95th percentile over the run (target: under 2 ms).
#include "canvas/interaction/HitTesting.h"
#include "canvas/state/CanvasDocument.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace pictavo;

namespace {

CanvasDocument busyDocument() {
    QImage pixels(1440, 900, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    CanvasDocument doc(CapturedImage{pixels, QSizeF(1440, 900), false});
    const Tool others[] = {Tool::rect,   Tool::ellipse,   Tool::counter,
                           Tool::pencil, Tool::highlight, Tool::star};
    std::vector<Annotation> list;
    std::uint32_t seed = 7;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    };
    for (int i = 0; i < 2000; ++i) {
        const double x = next(1300), y = next(800);
        const bool line = i % 4 == 0;
        Annotation a(line ? Tool::arrow : others[i % 6], {x, y},
                     {x + 20 + next(140), y + 10 + next(90)}, Color::rgba(0.9, 0.2, 0.2));
        if (line) {
            a.headStart = 2;
            a.headEnd = 2;
            a.lineWidth = 4;
        }
        if (a.tool == Tool::pencil)
            a.points = {a.start, {x + 30, y + 20}, {x + 60, y + 5}, a.end};
        list.push_back(std::move(a));
    }
    doc.setAnnotations(std::move(list));
    doc.setSelection({1999});
    return doc;
}

void BM_HoverHitTest(benchmark::State &state) {
    const CanvasDocument doc = busyDocument();
    SilhouetteCache cache;
    HitTester hits(doc, cache);
    hits.tool = Tool::select;
    std::vector<double> times;
    std::uint32_t seed = 11;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        const QPointF p((seed >> 8) % 1440, (seed >> 4) % 900);
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(hits.hitIndex(p, false));
        benchmark::DoNotOptimize(hits.handleHit(1999, p, 1));
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}
BENCHMARK(BM_HoverHitTest)->Unit(benchmark::kMillisecond)->Iterations(2000);

} // namespace
