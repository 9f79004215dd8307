// Full render of a mixed document: 200 annotations over a 1440 x 900 point capture, exported at
// 2 pixels per point (2880 x 1800 pixels). Families without a painter yet are skipped by the
// dispatch, so the figure covers the background, the card, image objects, the crop veil and
// the knockout groups, plus the dispatch cost of every other annotation.
#include "MixedDocument.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasViewState.h"

#include <benchmark/benchmark.h>

using namespace pictavo;
using pictavo::bench::mixedDocument;

namespace {

void BM_FullRender2x(benchmark::State &state) {
    const CanvasDocument doc = mixedDocument();
    const CanvasViewState view;
    const PainterSet painters = PainterSet::builtIn();
    for (auto _ : state) {
        auto image = FlattenedRender::renderFlattenedImage(doc, view, painters, 2);
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel("ms per frame, 2880x1800");
}
BENCHMARK(BM_FullRender2x)->Unit(benchmark::kMillisecond);

} // namespace
