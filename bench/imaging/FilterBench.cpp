// Throughput of the filter kit on a 4K image (3840 × 2160, premultiplied ARGB), with OpenCV's own
// cv::GaussianBlur on the same pixels as the peer. Run: build/bench/imaging/imaging_bench
#include "imaging/GaussianBlur.h"
#include "imaging/MedianFilter.h"
#include "imaging/Morphology.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>

namespace {

const QImage &picture4k() {
    static const QImage image = [] {
        QImage im(3840, 2160, QImage::Format_ARGB32_Premultiplied);
        std::uint32_t state = 1;
        for (int y = 0; y < im.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(im.scanLine(y));
            for (int x = 0; x < im.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                line[x] = qRgb((x / 7) & 255, (y / 5) & 255, int(state >> 24));
            }
        }
        return im;
    }();
    return image;
}

void setPixels(benchmark::State &state) {
    state.SetItemsProcessed(state.iterations() * 3840LL * 2160LL);
}

void BM_KitGaussianBlur(benchmark::State &state) {
    const double sigma = double(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pictavo::GaussianBlur::apply(picture4k(), sigma, pictavo::EdgeMode::extend));
    setPixels(state);
}

// The peer: OpenCV's GaussianBlur straight on the image's pixels, with its own default kernel
// size for 8-bit data (about ±3σ) and with the kit's ±4σ.
void BM_OpenCvGaussianBlur(benchmark::State &state) {
    const double sigma = double(state.range(0));
    const bool kitKernel = state.range(1) != 0;
    const QImage &in = picture4k();
    const cv::Mat src(in.height(), in.width(), CV_8UC4, const_cast<uchar *>(in.constBits()),
                      size_t(in.bytesPerLine()));
    const int k = kitKernel ? 2 * int(std::ceil(4 * sigma)) + 1 : 0;
    cv::Mat dst;
    for (auto _ : state) {
        cv::GaussianBlur(src, dst, cv::Size(k, k), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(dst.data);
    }
    setPixels(state);
}

void BM_KitDiscMaximum(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pictavo::Morphology::maximum(picture4k(), double(state.range(0))));
    setPixels(state);
}

void BM_KitMedian3x3(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pictavo::MedianFilter::apply(picture4k()));
    setPixels(state);
}

} // namespace

BENCHMARK(BM_KitGaussianBlur)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvGaussianBlur)
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({32, 0})
    ->Args({32, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitDiscMaximum)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitMedian3x3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
