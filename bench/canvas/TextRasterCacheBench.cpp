// 500 short texts drawn at 2 pixels per point through the text painter: with a cold raster cache
// (emptied before every frame: each text is painted and stored), with a warm one (filled by an
// earlier frame: each text is a blit) and, as the peer, painted directly without a cache.
//
// The texts carry `distinct` different labels, repeated in turn. With 100 the warm cache holds
// every label; with 500 it cannot (it keeps 128 bitmaps), and the hits counter shows how much of
// the warm figure is still blits.
#include "canvas/painters/TextPainter.h"
#include "canvas/painters/TextRasterCache.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <vector>

using namespace pictavo;

namespace {

constexpr int kTexts = 500;

std::vector<Annotation> texts(int distinct) {
    std::vector<Annotation> out;
    for (int i = 0; i < kTexts; ++i) {
        const double x = (i * 97) % 1300, y = (i * 53) % 860;
        Annotation a(Tool::text, {x, y}, {x, y}, Color::rgba(0.1, 0.1, 0.1));
        a.text = QStringLiteral("Step %1").arg(i % distinct + 1);
        a.fontSize = 18;
        out.push_back(std::move(a));
    }
    return out;
}

struct Frame {
    QImage image{2880, 1800, QImage::Format_ARGB32_Premultiplied};
    const CanvasDocument document{CapturedImage{QImage(), QSizeF(1440, 900), true}};
    Frame() { image.fill(Qt::white); }

    void draw(const std::vector<Annotation> &list, TextRasterCache *cache) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        for (std::size_t i = 0; i < list.size(); ++i)
            TextPainter::drawText(p, list[i], 1, std::int64_t(i), &document, cache);
    }
};

enum class Cache { cold, warm, none };

void run(benchmark::State &state, Cache mode) {
    const std::vector<Annotation> list = texts(int(state.range(0)));
    Frame frame;
    TextRasterCache cache;
    if (mode == Cache::warm)
        frame.draw(list, &cache);
    const std::uint64_t hits0 = cache.hits(), misses0 = cache.misses();
    for (auto _ : state) {
        if (mode == Cache::cold)
            cache.clear();
        frame.draw(list, mode == Cache::none ? nullptr : &cache);
    }
    const double frames = double(state.iterations());
    state.counters["hits"] = double(cache.hits() - hits0) / frames;
    state.counters["misses"] = double(cache.misses() - misses0) / frames;
    state.SetLabel("ms per 500 texts at 2x");
}

void BM_TextsColdCache(benchmark::State &state) {
    run(state, Cache::cold);
}
void BM_TextsWarmCache(benchmark::State &state) {
    run(state, Cache::warm);
}
void BM_TextsDirect_Peer(benchmark::State &state) {
    run(state, Cache::none);
}

// The share of a hit that is the key alone: the annotation coded to JSON for each draw.
void BM_TextCacheKeys(benchmark::State &state) {
    const std::vector<Annotation> list = texts(100);
    for (auto _ : state)
        for (const Annotation &a : list)
            benchmark::DoNotOptimize(TextPainter::textCacheKey(a, 2));
    state.SetLabel("ms per 500 keys");
}

BENCHMARK(BM_TextCacheKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsColdCache)
    ->ArgName("distinct")
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsWarmCache)
    ->ArgName("distinct")
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsDirect_Peer)
    ->ArgName("distinct")
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

} // namespace
