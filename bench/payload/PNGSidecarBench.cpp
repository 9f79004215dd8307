// The cost of an editable PNG against a plain one. Saving a capture always encodes its pixels
// once (the plain libpng encode below); embedding the document then takes that PNG and adds the
// Description, and reopening extracts it again. Each benchmark reports its time as a ratio to
// the plain encode ("xPlainEncode").

#include "document/payload/EditablePayload.h"
#include "document/payload/PNGSidecar.h"
#include "platform/PngText.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

using namespace pictavo;

namespace {

constexpr std::uint32_t kWidth = 5472; // 20 megapixels, the size of a 5K display capture
constexpr std::uint32_t kHeight = 3648;

// Screen-like content: flat panels, a gradient, and a band of photo-like noise.
const std::vector<std::uint8_t> &capturePixels() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
        std::mt19937 rng(7);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                auto *p = &rgba[(std::size_t(y) * kWidth + x) * 4];
                if (y > kHeight / 2 && y < kHeight / 2 + 600) {
                    const std::uint32_t r = rng();
                    p[0] = r & 0xff;
                    p[1] = (r >> 8) & 0xff;
                    p[2] = (r >> 16) & 0xff;
                } else if (x < kWidth / 4) {
                    p[0] = p[1] = p[2] = ((y / 40) % 2) ? 236 : 250;
                } else {
                    p[0] = std::uint8_t(x * 255 / kWidth);
                    p[1] = std::uint8_t(y * 255 / kHeight);
                    p[2] = 180;
                }
                p[3] = 255;
            }
        return rgba;
    }();
    return pixels;
}

std::string plainEncode() {
    auto png = PngText::encodeRgba(capturePixels().data(), kWidth, kHeight, kWidth * 4, {});
    if (!png)
        throw std::runtime_error("plain encode failed");
    return *png;
}

const QByteArray &plainPng() {
    static const QByteArray png = QByteArray::fromStdString(plainEncode());
    return png;
}

const EditablePayload &payload() {
    static const EditablePayload p = [] {
        EditablePayload q;
        q.baseImagePNG = plainPng();
        q.basePointWidth = kWidth / 2.0;
        q.basePointHeight = kHeight / 2.0;
        for (int i = 0; i < 50; ++i)
            q.annotations.emplace_back(Tool::arrow, QPointF(10 * i, 20), QPointF(10 * i + 80, 90),
                                       Color::systemRed());
        return q;
    }();
    return p;
}

const QByteArray &editablePng() {
    static const QByteArray png = PNGSidecar::embedOrThrow(payload(), plainPng());
    return png;
}

// Seconds of one plain encode: the best of five, after one to warm the caches up.
double plainEncodeSeconds() {
    static const double seconds = [] {
        benchmark::DoNotOptimize(plainEncode());
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(plainEncode());
            best = std::min(
                best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return seconds;
}

template <class F> void timed(benchmark::State &state, F &&work) {
    const double plain = plainEncodeSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["xPlainEncode"] = total / double(state.iterations()) / plain;
    state.counters["pngMB"] = plainPng().size() / 1e6;
    state.counters["editableMB"] = editablePng().size() / 1e6;
}

void BM_PlainLibpngEncode(benchmark::State &state) {
    timed(state, [] { benchmark::DoNotOptimize(plainEncode()); });
}

void BM_Embed(benchmark::State &state) {
    timed(state, [] { benchmark::DoNotOptimize(PNGSidecar::embedOrThrow(payload(), plainPng())); });
}

void BM_Extract(benchmark::State &state) {
    timed(state, [] {
        auto p = PNGSidecar::extract(editablePng());
        if (!p)
            throw std::runtime_error("extract failed");
        benchmark::DoNotOptimize(p);
    });
}

} // namespace

BENCHMARK(BM_PlainLibpngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Embed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
