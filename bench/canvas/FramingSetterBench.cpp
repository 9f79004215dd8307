// One framing slider step on a 5120 x 2880 capture: the padding or the card shadow's blur set
// through its setter and the card laid out again, without drawing (target: within 1 ms at the
// 95th percentile). The peer is the layout alone with nothing changed, so the difference is what
// the setter itself costs.
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardSetters.h"
#include "canvas/layout/CardShadows.h"
#include "canvas/state/CanvasDocument.h"

#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace pictavo;

namespace {

CanvasDocument bigCapture() {
    QImage image(5120, 2880, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 90, 200));
    CanvasDocument doc(CapturedImage(image, QSizeF(2560, 1440)));
    doc.framing.bgKind = BGKind::solid;
    return doc;
}

void framingStep(benchmark::State &state, int which) {
    CanvasDocument doc = bigCapture();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const double v = 20 + (step++ % 100);
        const auto t0 = std::chrono::steady_clock::now();
        if (which == 1)
            CardSetters::setBgPadding(doc.framing, v);
        else if (which == 2)
            CardShadows::setBgShadowFull(doc.framing, [v](ShadowSpec &s) { s.blur = v; });
        const BGLayout layout = doc.layout();
        benchmark::DoNotOptimize(layout);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

void BM_LayoutAlone(benchmark::State &state) {
    framingStep(state, 0);
}
void BM_PaddingStep(benchmark::State &state) {
    framingStep(state, 1);
}
void BM_ShadowBlurStep(benchmark::State &state) {
    framingStep(state, 2);
}

} // namespace

BENCHMARK(BM_LayoutAlone);
BENCHMARK(BM_PaddingStep);
BENCHMARK(BM_ShadowBlurStep);
