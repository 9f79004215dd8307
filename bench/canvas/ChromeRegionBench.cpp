// The selection chrome of a slider step: 20 of the 200 annotations of the mixed document
// selected (their dashed outlines, the group frame with its handles and knob), painted at 2
// device pixels per point clipped to the areas a style change repaints (each selected
// annotation's box and a margin), as the canvas overlay paints it on every step. Reported: the
// mean and 95th percentile per paint. The peer, in the same run: the same chrome painted
// whole, as a full repaint does.
#include "MeanAndP95.h"
#include "MixedDocument.h"
#include "canvas/chrome/SelectionChrome.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasViewState.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

using namespace pictavo;

namespace {

void runChrome(benchmark::State &state, bool clipped) {
    CanvasDocument doc = bench::mixedDocument(200);
    std::set<std::int64_t> selection;
    for (std::int64_t i = 0; i < 200; i += 10)
        selection.insert(i);
    doc.setSelection(selection);
    CanvasViewState view;
    PointerController pointer(doc, view);
    const BGLayout layout = doc.layout();
    const double magnification = 1440 / layout.canvas.width();
    const QPointF anchor = layout.documentAnchor(doc.effectiveContentRect());
    const double k = layout.contentScale;
    // The areas a style change on the selection repaints, in the painted picture's points.
    QRegion areas;
    for (std::int64_t i : selection) {
        const QRectF box = AnnotationGeometry::annotationBounds(doc.annotations()[std::size_t(i)]);
        const QRectF shown(anchor * magnification + box.topLeft() * k * magnification,
                           box.size() * k * magnification);
        areas += shown.toAlignedRect().adjusted(-12, -12, 12, 12);
    }
    QImage picture(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    std::vector<double> ms;
    for (auto _ : state) {
        picture.fill(Qt::transparent);
        const auto t0 = std::chrono::steady_clock::now();
        {
            QPainter p(&picture);
            if (clipped)
                p.setClipRegion(areas);
            p.scale(magnification, magnification);
            SelectionChrome::drawOverlayChrome(p, doc, pointer, view, magnification, {});
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    bench::reportMeanAndP95(state, ms);
    state.SetLabel(clipped ? "the repainted areas" : "whole");
}

void BM_SliderStepChromeInItsAreas(benchmark::State &state) {
    runChrome(state, true);
}
BENCHMARK(BM_SliderStepChromeInItsAreas)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_SliderStepChromeWhole(benchmark::State &state) {
    runChrome(state, false);
}
BENCHMARK(BM_SliderStepChromeWhole)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
