// A held arrow key on a busy selection: 500 selected annotations, 20 of them image objects
// carrying 4 MB PNGs, over a 1440 x 900 point capture. One nudge is what one key repeat does:
// the selection widened to its groups, locked ones dropped, one undo snapshot, every annotation
// moved with its keyframes. Reported: the 95th percentile per nudge (target: under 8 ms), beside
// the undo snapshot alone, the part of a nudge that grows with the images.
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/SelectionEdits.h"
#include "canvas/state/CanvasDocument.h"

#include <QBuffer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace pictavo;

namespace {

// About 4 MB of PNG: noise does not compress.
QByteArray noisePng(std::uint32_t seed) {
    QImage image(1024, 1024, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed | 0xff000000u;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return png;
}

CanvasDocument busyDocument() {
    QImage pixels(1440, 900, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    CanvasDocument doc(CapturedImage{pixels, QSizeF(1440, 900), false});
    const Tool tools[] = {Tool::rect, Tool::arrow, Tool::ellipse, Tool::text, Tool::counter};
    std::vector<Annotation> list;
    std::set<std::int64_t> selection;
    for (int i = 0; i < 500; ++i) {
        const double x = (i * 37) % 1300, y = (i * 53) % 800;
        const bool image = i % 25 == 0;
        Annotation a(image ? Tool::object : tools[i % 5], {x, y}, {x + 60, y + 40},
                     Color::rgba(0.9, 0.2, 0.2));
        if (image)
            a.imagePNG = noisePng(std::uint32_t(i + 1));
        if (a.tool == Tool::text)
            a.text = "label";
        a.groupID = i % 10 == 0 ? i / 50 + 1 : 0;
        list.push_back(std::move(a));
        selection.insert(i);
    }
    doc.setAnnotations(std::move(list));
    doc.setSelection(std::move(selection));
    return doc;
}

void report(benchmark::State &state, std::vector<double> &times) {
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

double millisSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ArrowNudge500(benchmark::State &state) {
    CanvasDocument doc = busyDocument();
    SilhouetteCache cache;
    HitTester hits(doc, cache);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto movable = SelectionEdits::movable(doc, hits.expandToGroups(doc.selection()));
        SelectionEdits::moveAnnotations(doc, movable, 1, 0);
        times.push_back(millisSince(t0));
    }
    report(state, times);
}
BENCHMARK(BM_ArrowNudge500)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_UndoSnapshotOnly500(benchmark::State &state) {
    CanvasDocument doc = busyDocument();
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        doc.recordUndo();
        times.push_back(millisSince(t0));
    }
    report(state, times);
}
BENCHMARK(BM_UndoSnapshotOnly500)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
