// Twenty shadowed image objects (every shadow kind in turn, two specs each) over a 1440 x 900
// point capture at 2 pixels per point: the first draw renders every shadow, the redraw finds them
// all in the shadow cache. No outside peer draws these shadows, so the pair of figures is the
// comparison: a warm redraw should cost little more than the same document without shadows.
// The same twenty under a 2x lens, cold, against the cold draw without the lens: the lens's
// picture must not rebuild the shadows it does not show. And one shape whose long shadow
// reaches 1,200 points, exported cold, untapered and tapered.
#include "ExportDraw.h"
#include "MeanAndP95.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

using namespace pictavo;

namespace {

QByteArray pngOf(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 120, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(10, 10, w - 20, h - 20));
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

CanvasDocument shadowedDocument(bool shadows, bool lens = false) {
    QImage pixels(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(235, 235, 240));
    CanvasDocument doc(CapturedImage{pixels, QSizeF(1440, 900), false});
    doc.framing.bgPadding = 0;
    doc.framing.bgShadowSpecs.clear();
    const QByteArray png = pngOf(240, 160);
    std::vector<Annotation> list;
    for (int i = 0; i < 20; ++i) {
        const double x = 40 + (i % 5) * 280, y = 40 + (i / 5) * 210;
        Annotation a(Tool::object, {x, y}, {x + 160, y + 110}, Color::rgba(0, 0, 0));
        a.imagePNG = png;
        if (shadows) {
            ShadowSpec s;
            s.type = ShadowSpec::Kind(i % 7);
            s.opacity = 0.6;
            s.offsetX = 12;
            s.offsetY = 14;
            s.blur = 6;
            ShadowSpec d;
            d.opacity = 0.3;
            a.shadows = {s, d};
        }
        list.push_back(std::move(a));
    }
    if (lens) {
        Annotation m(Tool::magnifier, {600, 300}, {800, 500}, Color::rgba(1, 1, 1));
        m.magnification = 2;
        m.outlineWidth = 4;
        list.push_back(std::move(m));
    }
    doc.setAnnotations(std::move(list));
    return doc;
}

CanvasDocument longShadowDocument(double taper = 0) {
    QImage pixels(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(235, 235, 240));
    CanvasDocument doc(CapturedImage{pixels, QSizeF(1440, 900), false});
    doc.framing.bgPadding = 0;
    doc.framing.bgShadowSpecs.clear();
    Annotation a(Tool::rect, {200, 150}, {420, 300}, Color::rgba(0.1, 0.3, 0.8));
    a.filled = true;
    a.fillColor = Color::rgba(0.1, 0.3, 0.8);
    ShadowSpec s;
    s.type = ShadowSpec::Kind::long_;
    s.opacity = 0.5;
    s.offsetX = 900;
    s.offsetY = 780;
    s.taper = taper;
    a.shadows = {s};
    doc.setAnnotations({a});
    return doc;
}

using bench::drawAt2x;

void BM_ShadowsFirstDraw(benchmark::State &state) {
    const CanvasDocument doc = shadowedDocument(true);
    const PainterSet painters = PainterSet::builtIn();
    for (auto _ : state) {
        RenderCaches caches; // cold: every shadow is rendered
        drawAt2x(doc, caches, painters);
    }
    state.SetLabel("20 objects x 2 shadows, cold caches");
}
BENCHMARK(BM_ShadowsFirstDraw)->Unit(benchmark::kMillisecond);

void BM_ShadowsRedraw(benchmark::State &state) {
    const CanvasDocument doc = shadowedDocument(true);
    const PainterSet painters = PainterSet::builtIn();
    RenderCaches caches;
    drawAt2x(doc, caches, painters);
    const auto rendered = caches.objectShadows.renders();
    for (auto _ : state)
        drawAt2x(doc, caches, painters);
    state.counters["shadowRendersDuringRedraws"] =
        double(caches.objectShadows.renders() - rendered);
    state.SetLabel("warm shadow cache");
}
BENCHMARK(BM_ShadowsRedraw)->Unit(benchmark::kMillisecond);

void BM_NoShadowsRedraw(benchmark::State &state) {
    const CanvasDocument doc = shadowedDocument(false);
    const PainterSet painters = PainterSet::builtIn();
    RenderCaches caches;
    for (auto _ : state)
        drawAt2x(doc, caches, painters);
    state.SetLabel("same objects without shadows");
}
BENCHMARK(BM_NoShadowsRedraw)->Unit(benchmark::kMillisecond);

void BM_ShadowsUnderLensFirstDraw(benchmark::State &state) {
    const CanvasDocument doc = shadowedDocument(true, true);
    const PainterSet painters = PainterSet::builtIn();
    double builds = 0;
    for (auto _ : state) {
        RenderCaches caches;
        drawAt2x(doc, caches, painters);
        builds = double(caches.objectShadows.renders());
    }
    state.counters["shadowBuilds"] = builds;
    state.SetLabel("the same 20 objects under a 2x lens, cold caches");
}
BENCHMARK(BM_ShadowsUnderLensFirstDraw)->Unit(benchmark::kMillisecond);

// Processor time of the whole process (every thread) so far, in milliseconds.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The goal is every export under a second, so the slowest run is reported beside the mean. The
// sweep works on several threads: `cpu_ms_all_threads` is the processor time of every thread a
// draw, where the CPU column counts the benchmark's own thread alone; `load_1min` is the
// machine's load average when the draws were done.
void exportLongShadow(benchmark::State &state, double taper) {
    const CanvasDocument doc = longShadowDocument(taper);
    const PainterSet painters = PainterSet::builtIn();
    std::vector<double> ms;
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        RenderCaches caches;
        drawAt2x(doc, caches, painters);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    state.counters["cpu_ms_all_threads"] =
        ms.empty() ? 0 : (processCpuMs() - cpuBefore) / double(ms.size());
    bench::reportMeanAndP95(state, ms);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    double load[1] = {0};
    state.counters["load_1min"] = getloadavg(load, 1) == 1 ? load[0] : -1;
}

void BM_LongShadowExport(benchmark::State &state) {
    exportLongShadow(state, 0);
    state.SetLabel("one long shadow reaching 1,200 points, cold");
}
BENCHMARK(BM_LongShadowExport)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_LongShadowTaperedExport(benchmark::State &state) {
    exportLongShadow(state, 0.5);
    state.SetLabel("the same long shadow tapered by half, cold");
}
BENCHMARK(BM_LongShadowTaperedExport)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
