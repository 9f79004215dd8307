// The mesh render is a per-pixel loop on the processor (one exponential per point and pixel);
// the canvas renders at 240, 320 or 560 pixels and caches the bitmaps. Each iteration here
// empties the cache first, so it measures a cold render. The OpenCV peer computes the same
// weighted blend (no swirl or grain) with cv::exp over whole planes.
//
// The mesh render runs twice: first in a process with no application object, then after a
// QGuiApplication exists (the X11 platform under xvfb-run, else offscreen), with the events the
// application has pending handled before each render as the GUI thread would. Creating the X11
// platform leaves the vector unit's upper state dirty on AVX-512 machines, which slows scalar
// floating point several times until a vzeroupper (see imaging/VectorState.h); the `dirty`
// counter is the share of renders that started in that state, and the second argument 1 dirties
// it on purpose before every render.
// Run: xvfb-run -a build-bench/bench/paint/paint_bench

#include "document/paint/FillPatterns.h"
#include "document/paint/MeshGradients.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

using namespace pictavo;

// Built-in 7 is the plain case (240 px); built-in 9 is turned (320 px); built-in 0 has grain and
// a swirl (560 px).
const MeshSpec &builtin(int n) {
    static const std::vector<MeshSpec> all = MeshGradients::builtins();
    return all[std::size_t(n)];
}

#if defined(__x86_64__)
// Whether XGETBV with ECX = 1 reports the state components in use.
bool reportsStateInUse() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX) ||
        __get_cpuid_max(0, nullptr) < 0xD)
        return false;
    __cpuid_count(0xD, 1, a, b, c, d);
    return (a & (1u << 2)) != 0;
}

// The upper halves of the YMM registers are not in their initial state (bit 2 of XINUSE).
bool upperStateDirty() {
    static const bool supported = reportsStateInUse();
    if (!supported)
        return false;
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & (1u << 2)) != 0;
}

void dirtyUpperState() {
    if (reportsStateInUse())
        asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
}
#else
bool upperStateDirty() {
    return false;
}
void dirtyUpperState() {}
#endif

// range(0): bitmap pixels; range(1) (in the GUI process): 1 to dirty the upper state on purpose.
void BM_MeshRender(benchmark::State &state) {
    const int px = int(state.range(0));
    const bool inApp = QGuiApplication::instance() != nullptr;
    const bool dirtyOnPurpose = inApp && state.range(1) != 0;
    const MeshSpec &spec = builtin(px == 240 ? 7 : px == 320 ? 9 : 0);
    long dirty = 0;
    for (auto _ : state) {
        MeshGradients::clearCache();
        if (inApp)
            QCoreApplication::processEvents();
        if (dirtyOnPurpose)
            dirtyUpperState();
        dirty += upperStateDirty();
        benchmark::DoNotOptimize(MeshGradients::render(spec, px));
    }
    state.counters["dirty"] = double(dirty) / double(std::max<long>(1, state.iterations()));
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

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // One reporter for both runs: the library's own is torn down with the first.
    benchmark::ConsoleReporter reporter(isatty(STDOUT_FILENO)
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
    // The swirled render at 560 splits its rows over threads, hence real time.
    for (int px : {240, 320, 560})
        benchmark::RegisterBenchmark("BM_MeshRenderNoApp", BM_MeshRender)
            ->Arg(px)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();

    // Fill patterns paint with QPainter, which wants a GUI application object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("\nInside a QGuiApplication (platform %s):\n",
                qPrintable(QGuiApplication::platformName()));
    for (int px : {240, 320, 560})
        for (int dirtied : {0, 1})
            benchmark::RegisterBenchmark("BM_MeshRenderGuiApp", BM_MeshRender)
                ->ArgNames({"px", "dirtied"})
                ->Args({px, dirtied})
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    for (int px : {240, 320, 560})
        benchmark::RegisterBenchmark("BM_OpenCvMeshBlend", BM_OpenCvMeshBlend)
            ->Arg(px)
            ->Unit(benchmark::kMillisecond);
    for (int pattern = 1; pattern <= 5; ++pattern)
        benchmark::RegisterBenchmark("BM_FillPattern4K", BM_FillPattern4K)
            ->Arg(pattern)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
