// Ten blur boxes (every mosaic style) and two magnifiers (a lens and a scope) over twenty
// shapes on a 1440 x 900 point capture, drawn at 2 pixels per point. The redraw with nothing
// changed finds every picture below in the canvas's cache; after an edit (one shape moved)
// every picture is rendered again, which is what each frame cost while nothing was cached.
// The same document without the effects is the floor both are measured against.
#include "ExportDraw.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <benchmark/benchmark.h>

using namespace pictavo;

namespace {

QImage photo() {
    QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(40 + x * 200 / 2880, 60 + y * 160 / 1800, (x / 8 + y / 8) % 2 ? 230 : 30);
    }
    return image;
}

CanvasDocument document(bool effects) {
    CanvasDocument doc(CapturedImage{photo(), QSizeF(1440, 900), false});
    doc.framing.bgPadding = 0;
    doc.framing.bgShadowSpecs.clear();
    std::vector<Annotation> list;
    for (int i = 0; i < 20; ++i) {
        const double x = 30 + (i % 5) * 280, y = 40 + (i / 5) * 210;
        Annotation a(Tool::rect, {x, y}, {x + 150, y + 90}, Color::rgba(0.9, 0.2, 0.1));
        a.filled = true;
        a.fillColor = Color::rgba(0.2, 0.4, 0.9);
        a.lineWidth = 4;
        list.push_back(a);
    }
    if (effects) {
        for (int i = 0; i < 10; ++i) {
            const double x = 60 + (i % 5) * 270, y = 80 + (i / 5) * 400;
            Annotation b(Tool::blur, {x, y}, {x + 180, y + 120}, Color::rgba(0, 0, 0));
            b.mosaicStyle = i % 4;
            b.blurPixelScale = 12 + i;
            list.push_back(b);
        }
        Annotation lens(Tool::magnifier, {600, 300}, {800, 500}, Color::rgba(1, 1, 1));
        lens.magnification = 2;
        lens.outlineWidth = 4;
        list.push_back(lens);
        Annotation scope(Tool::magnifier, {200, 600}, {300, 680}, Color::rgba(1, 1, 1));
        scope.magScope = true;
        scope.magMonitorStart = {1000, 560};
        scope.magMonitorEnd = {1300, 800};
        scope.outlineWidth = 3;
        scope.outline2Width = 3;
        list.push_back(scope);
    }
    doc.setAnnotations(std::move(list));
    return doc;
}

using bench::drawAt2x;

void BM_BelowRedrawNothingChanged(benchmark::State &state) {
    const CanvasDocument doc = document(true);
    const PainterSet painters = PainterSet::builtIn();
    RenderCaches caches;
    drawAt2x(doc, caches, painters);
    const auto before = caches.belowImages.renders();
    for (auto _ : state)
        drawAt2x(doc, caches, painters);
    state.counters["renders/frame"] =
        double(caches.belowImages.renders() - before) / double(state.iterations());
}
BENCHMARK(BM_BelowRedrawNothingChanged)->Unit(benchmark::kMillisecond);

void BM_BelowRedrawAfterEdit(benchmark::State &state) {
    CanvasDocument doc = document(true);
    const PainterSet painters = PainterSet::builtIn();
    RenderCaches caches;
    drawAt2x(doc, caches, painters);
    const auto before = caches.belowImages.renders();
    int step = 0;
    for (auto _ : state) {
        Annotation moved = doc.annotations()[0];
        const double dx = ++step % 2 ? 1 : -1;
        moved.start += QPointF(dx, 0);
        moved.end += QPointF(dx, 0);
        doc.replaceAnnotation(0, moved);
        drawAt2x(doc, caches, painters);
    }
    state.counters["renders/frame"] =
        double(caches.belowImages.renders() - before) / double(state.iterations());
}
BENCHMARK(BM_BelowRedrawAfterEdit)->Unit(benchmark::kMillisecond);

void BM_BelowNoEffects(benchmark::State &state) {
    const CanvasDocument doc = document(false);
    const PainterSet painters = PainterSet::builtIn();
    RenderCaches caches;
    drawAt2x(doc, caches, painters);
    for (auto _ : state)
        drawAt2x(doc, caches, painters);
}
BENCHMARK(BM_BelowNoEffects)->Unit(benchmark::kMillisecond);

} // namespace
