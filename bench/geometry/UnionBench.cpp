// Union of typical arrow pieces and of a stress set, and the silhouette of a long jumping line,
// each beside Clipper's nonzero union of the same polygons. Run:
//   build/bench/geometry/geometry_bench --benchmark_counters_tabular=true
#include "LineTestSupport.h"
#include "PolygonFixtures.h"

#include "document/geometry/LineCentre.h"
#include "document/geometry/LineSilhouette.h"
#include "foundation/geometry/PolyUnion.h"
#include "foundation/geometry/Stroke.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>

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
}

void BM_ArrowPieces_Clipper(benchmark::State &state) {
    const auto sets = typicalArrowPieces();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(clipperUnion(sets[i++ % sets.size()]));
}

void BM_Stress_PolyUnion(benchmark::State &state) {
    const PolygonCase s = stressSet(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(PolyUnion::boundary(s.contours));
    state.counters["edges"] = static_cast<double>(edgeCount(s.contours));
}

void BM_Stress_Clipper(benchmark::State &state) {
    const PolygonCase s = stressSet(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(clipperUnion(s.contours));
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
}

void BM_JumpingLine_PolyUnionPieces(benchmark::State &state) {
    const PolygonSet pieces = JumpingLine().pieces();
    for (auto _ : state)
        benchmark::DoNotOptimize(PolyUnion::boundary(pieces));
}

} // namespace

BENCHMARK(BM_ArrowPieces_PolyUnion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrowPieces_Clipper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stress_PolyUnion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stress_Clipper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JumpingLine_Silhouette)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JumpingLine_PolyUnionPieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JumpingLine_ClipperPieces)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
