// Union of typical arrow pieces, of a stress set and of long line ribbons (1,000 to 8,000 points,
// as pieces and as one outline), and the silhouette of a long jumping line, each beside
// Clipper's nonzero union of the same polygons. `peakKB` is the most heap one call holds at once,
// working memory kept for later calls included.
// Run:
//   build-bench/bench/geometry/geometry_bench --benchmark_counters_tabular=true
#include "HeapPeak.h"
#include "LineTestSupport.h"
#include "PolygonFixtures.h"

#include "document/geometry/LineCentre.h"
#include "document/geometry/LineSilhouette.h"
#include "foundation/geometry/PolyUnion.h"
#include "foundation/geometry/Stroke.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <thread>

using namespace pictavo;
using namespace pictavo::test;

namespace {

ClipperLib::Paths toClipper(const PolygonSet &set) {
    ClipperLib::Paths out;
    for (const Polygon &c : set) {
        if (c.size() < 3)
            continue;
        ClipperLib::Path p;
        for (const Vec2 &v : c) // the same 1/256 grid the kernel snaps to
            p.emplace_back(std::llround(v.x * 256), std::llround(v.y * 256));
        out.push_back(std::move(p));
    }
    return out;
}

// Peak heap of one call of f, in KB. Run on a thread of its own: the union keeps its working
// memory per thread between calls, and a first call shows what that memory amounts to.
template <typename F> double peakKB(F &&f) {
    std::size_t peak = 0;
    std::thread([&] {
        heap_peak::reset();
        f();
        peak = heap_peak::sinceReset();
    }).join();
    return static_cast<double>(peak) / 1024;
}

std::size_t clipperUnion(const PolygonSet &set) {
    ClipperLib::Clipper c;
    c.AddPaths(toClipper(set), ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    c.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return solution.size();
}

// Arrow piece sets by edge count band: 100-500 edges.
std::vector<PolygonSet> typicalArrowPieces() {
    std::vector<PolygonSet> out;
    for (const PolygonCase &c : arrowPieceSets(200, 5)) {
        const std::size_t e = edgeCount(c.contours);
        if (e >= 100 && e <= 500)
            out.push_back(c.contours);
    }
    return out;
}

void BM_ArrowPieces_PolyUnion(benchmark::State &state) {
    const auto sets = typicalArrowPieces();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(PolyUnion::boundary(sets[i++ % sets.size()]));
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["peakKB"] = peakKB([&] { PolyUnion::boundary(sets[0]); });
}

void BM_ArrowPieces_Clipper(benchmark::State &state) {
    const auto sets = typicalArrowPieces();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(clipperUnion(sets[i++ % sets.size()]));
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["peakKB"] = peakKB([&] { clipperUnion(sets[0]); });
}

void BM_Stress_PolyUnion(benchmark::State &state) {
    const PolygonCase s = stressSet(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(PolyUnion::boundary(s.contours));
    state.counters["edges"] = static_cast<double>(edgeCount(s.contours));
    state.counters["peakKB"] = peakKB([&] { PolyUnion::boundary(s.contours); });
}

void BM_Stress_Clipper(benchmark::State &state) {
    const PolygonCase s = stressSet(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(clipperUnion(s.contours));
    state.counters["edges"] = static_cast<double>(edgeCount(s.contours));
    state.counters["peakKB"] = peakKB([&] { clipperUnion(s.contours); });
}

// A long wavy line of state.range(0) points, 3 wide: its piecewise ribbon (range(1) = 0) or its
// one-contour outline (range(1) = 1), as the silhouette builder unions them.
PolygonSet longLine(const benchmark::State &state) {
    Polygon line;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const double t = static_cast<double>(i) * 0.03;
        line.push_back({t * 20 + 40 * std::cos(t * 3), 40 * std::sin(t * 3.3)});
    }
    const std::vector<double> hw(line.size(), 1.5);
    if (state.range(1) == 1)
        return {Stroke::ribbonOutline(line, hw, Stroke::Cap::butt, Stroke::Cap::round)};
    return Stroke::ribbon(line, hw, Stroke::Cap::round, Stroke::Cap::butt);
}

void BM_LongLine_PolyUnion(benchmark::State &state) {
    const PolygonSet set = longLine(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(PolyUnion::boundary(set));
    state.counters["edges"] = static_cast<double>(edgeCount(set));
    state.counters["peakKB"] = peakKB([&] { PolyUnion::boundary(set); });
}

void BM_LongLine_Clipper(benchmark::State &state) {
    const PolygonSet set = longLine(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(clipperUnion(set));
    state.counters["edges"] = static_cast<double>(edgeCount(set));
    state.counters["peakKB"] = peakKB([&] { clipperUnion(set); });
}

// A 2,000-point leader zig-zagging across 20 earlier lines, with jumps, merged into one outline.
struct JumpingLine {
    std::vector<Annotation> canvas;
    JumpingLine() {
        for (int i = 0; i < 20; ++i)
            canvas.push_back(
                lineAnnotation(Tool::line, {i * 200.0 + 100, -50}, {i * 200.0 + 100, 250}));
        Annotation leader = lineAnnotation(Tool::leader, {0, 0}, {0, 0}, 3, 0, 2);
        leader.lineJump = true;
        std::vector<Vec2> pts;
        for (int i = 0; i < 2000; ++i)
            pts.push_back({i * 2.0, 100 + 40 * std::sin(i * 0.05)});
        leader.points = qpoints(pts);
        canvas.push_back(leader);
    }
    // The outline pieces the silhouette unions: the body ribbon of the jumped polyline.
    PolygonSet pieces() const {
        const Annotation &a = canvas.back();
        Polygon poly;
        for (const QPointF &p : a.points)
            poly.push_back({p.x(), p.y()});
        poly = *LineCentre::lineJumpPolyline(a, canvas, canvas.size() - 1, poly);
        return Stroke::ribbon(poly, std::vector<double>(poly.size(), 1.5), Stroke::Cap::butt,
                              Stroke::Cap::butt);
    }
};

void BM_JumpingLine_Silhouette(benchmark::State &state) {
    const JumpingLine j;
    const SilhouetteOptions merge{true, false};
    bool fellBack = false;
    for (auto _ : state) {
        const LineSilhouette s =
            lineSilhouette(j.canvas.back(), &j.canvas, j.canvas.size() - 1, merge);
        fellBack = s.fellBack;
        benchmark::DoNotOptimize(s.fill.data());
    }
    state.counters["fellBack"] = fellBack;
}

void BM_JumpingLine_ClipperPieces(benchmark::State &state) {
    const PolygonSet pieces = JumpingLine().pieces();
    for (auto _ : state)
        benchmark::DoNotOptimize(clipperUnion(pieces));
    state.counters["edges"] = static_cast<double>(edgeCount(pieces));
    state.counters["peakKB"] = peakKB([&] { clipperUnion(pieces); });
}

void BM_JumpingLine_PolyUnionPieces(benchmark::State &state) {
    const PolygonSet pieces = JumpingLine().pieces();
    for (auto _ : state)
        benchmark::DoNotOptimize(PolyUnion::boundary(pieces));
    state.counters["edges"] = static_cast<double>(edgeCount(pieces));
    state.counters["peakKB"] = peakKB([&] { PolyUnion::boundary(pieces); });
}

} // namespace

BENCHMARK(BM_ArrowPieces_PolyUnion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrowPieces_Clipper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stress_PolyUnion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stress_Clipper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLine_PolyUnion)
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {0, 1}})
    ->ArgNames({"points", "outline"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLine_Clipper)
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {0, 1}})
    ->ArgNames({"points", "outline"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpingLine_Silhouette)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JumpingLine_PolyUnionPieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JumpingLine_ClipperPieces)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
