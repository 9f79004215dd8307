// The mesh render is a per-pixel loop on the processor (one exponential per point and pixel);
// the canvas renders at 240, 320 or 560 pixels and caches the bitmaps. Each iteration here
// empties the cache first, so it measures a cold render. The OpenCV peer computes the same
// weighted blend (no swirl or grain) with cv::exp over whole planes.

#include "document/paint/FillPatterns.h"
#include "document/paint/MeshGradients.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

namespace {

using namespace pictavo;

// Built-in 7 is the plain case (240 px); built-in 9 is turned (320 px); built-in 0 has grain and
// a swirl (560 px).
const MeshSpec &builtin(int n) {
    static const std::vector<MeshSpec> all = MeshGradients::builtins();
    return all[std::size_t(n)];
}

void BM_MeshRender(benchmark::State &state) {
    const int px = int(state.range(0));
    const MeshSpec &spec = builtin(px == 240 ? 7 : px == 320 ? 9 : 0);
    for (auto _ : state) {
        MeshGradients::clearCache();
        benchmark::DoNotOptimize(MeshGradients::render(spec, px));
    }
    state.SetItemsProcessed(state.iterations() * px * px);
}

void BM_OpenCvMeshBlend(benchmark::State &state) {
    const int px = int(state.range(0));
    const MeshSpec &spec = builtin(7);
    cv::Mat u(px, px, CV_64F), v(px, px, CV_64F);
    for (int j = 0; j < px; ++j)
        for (int i = 0; i < px; ++i) {
            u.at<double>(j, i) = i / double(px - 1);
            v.at<double>(j, i) = j / double(px - 1);
        }
    for (auto _ : state) {
        cv::Mat sum = cv::Mat::zeros(px, px, CV_64F), r = sum.clone(), g = sum.clone(),
                b = sum.clone(), w;
        for (const auto &p : spec.points) {
            cv::Mat du = u - p.x, dv = v - p.y;
            cv::exp((du.mul(du) + dv.mul(dv)) * -spec.sharpness, w);
            w += 0.0001;
            sum += w;
            r += w * p.r;
            g += w * p.g;
            b += w * p.b;
        }
        cv::Mat rgb[3] = {r / sum * 255, g / sum * 255, b / sum * 255}, out;
        cv::merge(rgb, 3, out);
        out.convertTo(out, CV_8UC3);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * px * px);
}

void BM_FillPattern4K(benchmark::State &state) {
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    FillPatterns::Style style;
    style.fillPattern = state.range(0);
    style.patternScale = 12;
    style.patternAngle = 20;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        FillPatterns::drawFillPattern(p, style, QRectF(0, 0, 3840, 2160), 1);
    }
}

} // namespace

BENCHMARK(BM_MeshRender)
    ->Arg(240)
    ->Arg(320)
    ->Arg(560)
    ->UseRealTime() // the swirled render at 560 splits its rows over threads
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvMeshBlend)->Arg(240)->Arg(320)->Arg(560)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPattern4K)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Fill patterns paint with QPainter, which wants a GUI application object.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
