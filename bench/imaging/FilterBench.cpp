// Throughput of the filter kit on a 4K image (3840 × 2160, premultiplied ARGB), with OpenCV's own
// kernels on the same pixels as the peers: cv::GaussianBlur for the blur, an area reduction
// followed by a nearest-neighbour enlargement for the square mosaic (the cell filters of other
// shapes are held against that same square mosaic), cv::dilate with an elliptic element for the
// disc maximum. Run: build-bench/bench/imaging/imaging_bench
#include "imaging/Crystallize.h"
#include "imaging/GaussianBlur.h"
#include "imaging/HexagonalPixellate.h"
#include "imaging/MedianFilter.h"
#include "imaging/Morphology.h"
#include "imaging/Pixellate.h"

#include "shared/InterleavedRounds.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>

namespace {

QImage noisyPicture(int width, int height) {
    QImage im(width, height, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t state = 1;
    for (int y = 0; y < im.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(im.scanLine(y));
        for (int x = 0; x < im.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgb((x / 7) & 255, (y / 5) & 255, int(state >> 24));
        }
    }
    return im;
}

const QImage &picture4k() {
    static const QImage image = noisyPicture(3840, 2160);
    return image;
}

// A 5K capture: its pixels (59 MB) lie above the size the C library still serves from memory
// it keeps (32 MB), so a result of this size is a fresh mapping whoever allocates it.
const QImage &picture5k() {
    static const QImage image = noisyPicture(5120, 2880);
    return image;
}

cv::Mat matOf(const QImage &in) {
    return cv::Mat(in.height(), in.width(), CV_8UC4, const_cast<uchar *>(in.constBits()),
                   size_t(in.bytesPerLine()));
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
    const cv::Mat src = matOf(picture4k());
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

// The peer of the disc maximum: cv::dilate with OpenCV's elliptic element of the same diameter
// (for whole radii the same set of offsets as the kit's disc, give or take the rim).
void BM_OpenCvDilateEllipse(benchmark::State &state) {
    const int r = int(state.range(0));
    const cv::Mat src = matOf(picture4k());
    const cv::Mat disc =
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1));
    cv::Mat dst;
    for (auto _ : state) {
        cv::dilate(src, dst, disc, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        benchmark::DoNotOptimize(dst.data);
    }
    setPixels(state);
}

// Cell filters. Arguments: 0 square, 1 hexagonal, 2 crystallise; then the cell size.
void BM_KitCells(benchmark::State &state) {
    const double s = double(state.range(1));
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(pictavo::Pixellate::apply(picture4k(), s));
            break;
        case 1:
            benchmark::DoNotOptimize(pictavo::HexagonalPixellate::apply(picture4k(), s));
            break;
        default:
            benchmark::DoNotOptimize(pictavo::Crystallize::apply(picture4k(), s));
        }
    }
    setPixels(state);
}

// The peer of the square mosaic: OpenCV's area reduction by the cell size (the mean of every
// cell) followed by a nearest-neighbour enlargement back to the full size.
void BM_OpenCvAreaMosaic(benchmark::State &state) {
    const int s = int(state.range(0));
    const cv::Mat src = matOf(picture4k());
    cv::Mat small, dst;
    for (auto _ : state) {
        cv::resize(src, small, cv::Size((src.cols + s - 1) / s, (src.rows + s - 1) / s), 0, 0,
                   cv::INTER_AREA);
        cv::resize(small, dst, src.size(), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(dst.data);
    }
    setPixels(state);
}

void BM_KitMedian3x3(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pictavo::MedianFilter::apply(picture4k()));
    setPixels(state);
}

// The median beside cv::medianBlur on the same pixels in interleaved rounds, each making its
// result afresh as a caller of either would: counters `ours_ms`, `medianBlur_ms` and the median
// of the per-round ratios with its quartiles (goal at most 1.0x). range(0): 0 = a 4K capture,
// 1 = a 5K one.
void BM_Median3x3BesideOpenCv(benchmark::State &state) {
    const QImage &picture = state.range(0) == 1 ? picture5k() : picture4k();
    pictavo::bench::InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        error = "the median made no image";
        return !pictavo::MedianFilter::apply(picture).isNull();
    });
    rounds.add("medianBlur", [&](std::string &error) {
        cv::Mat dst;
        cv::medianBlur(matOf(picture), dst, 3);
        error = "medianBlur made no matrix";
        return !dst.empty();
    });
    rounds.run(state);
    state.SetItemsProcessed(state.iterations() * picture.width() * picture.height());
}

} // namespace

BENCHMARK(BM_KitGaussianBlur)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvGaussianBlur)
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({32, 0})
    ->Args({32, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitDiscMaximum)
    ->Arg(10)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvDilateEllipse)
    ->Arg(10)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitCells)
    ->ArgNames({"shape", "size"})
    ->Args({0, 16})
    ->Args({1, 16})
    ->Args({2, 16})
    ->MeasureProcessCPUTime()
    ->UseRealTime() // the kit and OpenCV both split rows over threads
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvAreaMosaic)
    ->Arg(16)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitMedian3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median3x3BesideOpenCv)
    ->ArgName("5k")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(31)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The shared picture is built before any timing: inside the first timed iteration it made the
// first figures of a run meaningless.
int main(int argc, char **argv) {
    picture4k();
    picture5k();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
