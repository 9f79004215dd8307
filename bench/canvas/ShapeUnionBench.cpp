// Merge Shapes of 50 overlapping stroked stars: our union with the stroke outlines, the union
// and the walk back into vector subpaths, beside Clipper's nonzero union of the same flattened
// outlines (built once, outside the timing).
// Run:
//   build-bench/bench/canvas/canvas_union_bench --benchmark_counters_tabular=true
#include "canvas/interaction/ShapeUnion.h"
#include "canvas/interaction/paths/AnchorPaths.h"
#include "document/Annotation.h"

#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>

using namespace pictavo;

namespace {

// Fifty stars on a spiral, each overlapping its neighbours, stroked 6 points wide.
std::vector<Annotation> stars() {
    std::vector<Annotation> out;
    for (int i = 0; i < 50; ++i) {
        const double a = i * 0.7, r = 20 + i * 6;
        const QPointF c(600 + r * std::cos(a), 600 + r * std::sin(a));
        Annotation s(Tool::star, c - QPointF(45, 45), c + QPointF(45, 45), Color::rgba(1, 0, 0));
        s.lineWidth = 6;
        s.rotation = i * 0.13;
        out.push_back(s);
    }
    return out;
}

std::size_t ourMerge(const std::vector<Annotation> &shapes) {
    QPainterPath path;
    for (const Polygon &p : ShapeUnion::unionOutline(shapes)) {
        QPolygonF poly;
        for (const Vec2 &v : p)
            poly << QPointF(v.x, v.y);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    return AnchorPaths::flattenedSubpaths(path, 1).size();
}

std::size_t clipperUnion(const ClipperLib::Paths &paths) {
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    c.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return solution.size();
}

void BM_MergeStars_Ours(benchmark::State &state) {
    const std::vector<Annotation> shapes = stars();
    std::size_t contours = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(contours = ourMerge(shapes));
    state.counters["contours"] = double(contours);
}

void BM_MergeStars_Clipper(benchmark::State &state) {
    ClipperLib::Paths paths;
    for (const Annotation &a : stars())
        for (const Polygon &c : ShapeUnion::region(a)) {
            ClipperLib::Path p;
            for (const Vec2 &v : c) // the same 1/256 grid our union snaps to
                p.emplace_back(std::llround(v.x * 256), std::llround(v.y * 256));
            paths.push_back(std::move(p));
        }
    std::size_t contours = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(contours = clipperUnion(paths));
    state.counters["contours"] = double(contours);
    state.counters["inputPolygons"] = double(paths.size());
}

} // namespace

BENCHMARK(BM_MergeStars_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeStars_Clipper)->Unit(benchmark::kMillisecond);
