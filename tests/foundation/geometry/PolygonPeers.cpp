/*
 * Gives two outside answers for the union of a polygon set. Clipper is called once and hands back
 * contours, while GEOS keeps its union in an object that then answers area and point queries. Both
 * skip contours of fewer than three points.
 */
#include "PolygonPeers.h"

#ifdef PICTAVO_POLY_PEERS

#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <cmath>

namespace pictavo::test {

namespace {
// A power of two, so scaling and unscaling change only the exponent and rounding is the one loss:
// 0.1 becomes 104857.6, is stored as 104858 and comes back as about 0.1000004.
constexpr double clipperScale = 1048576.0;
}

PolygonSet clipperUnion(const PolygonSet &contours) {
    ClipperLib::Paths paths;
    for (const Polygon &c : contours) {
        if (c.size() < 3)
            continue;
        ClipperLib::Path path;
        for (const Vec2 &v : c)
            path.emplace_back(std::llround(v.x * clipperScale), std::llround(v.y * clipperScale));
        paths.push_back(std::move(path));
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    PolygonSet out;
    for (const ClipperLib::Path &path : solution) {
        Polygon c;
        for (const ClipperLib::IntPoint &p : path)
            c.push_back({p.X / clipperScale, p.Y / clipperScale});
        out.push_back(std::move(c));
    }
    return out;
}

struct GeosUnion::State {
    GEOSContextHandle_t ctx = GEOS_init_r();
    GEOSGeometry *result = nullptr;
    const GEOSPreparedGeometry *prepared = nullptr;
};

GeosUnion::GeosUnion(const PolygonSet &polygons) : state_(std::make_unique<State>()) {
    GEOSContextHandle_t ctx = state_->ctx;
    std::vector<GEOSGeometry *> parts;
    for (const Polygon &c : polygons) {
        if (c.size() < 3)
            continue;
        GEOSCoordSequence *seq = GEOSCoordSeq_create_r(ctx, c.size() + 1, 2);
        // Runs one step past the last point and wraps, because GEOS wants a closed ring: a square
        // gives five coordinates, the fifth equal to the first.
        for (std::size_t i = 0; i <= c.size(); ++i) {
            const Vec2 &v = c[i % c.size()];
            GEOSCoordSeq_setXY_r(ctx, seq, i, v.x, v.y);
        }
        GEOSGeometry *ring = GEOSGeom_createLinearRing_r(ctx, seq);
        parts.push_back(GEOSGeom_createPolygon_r(ctx, ring, nullptr, 0));
    }
    // Ownership moves from sequence to ring to polygon to collection, so destroying the collection
    // frees all the inputs.
    GEOSGeometry *collection = GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, parts.data(),
                                                           static_cast<unsigned>(parts.size()));
    state_->result = GEOSUnaryUnion_r(ctx, collection);
    GEOSGeom_destroy_r(ctx, collection);
    if (state_->result)
        state_->prepared = GEOSPrepare_r(ctx, state_->result);
}

GeosUnion::~GeosUnion() {
    // The prepared geometry refers to the result, so it goes first, and the context they both need
    // goes last.
    if (state_->prepared)
        GEOSPreparedGeom_destroy_r(state_->ctx, state_->prepared);
    if (state_->result)
        GEOSGeom_destroy_r(state_->ctx, state_->result);
    GEOS_finish_r(state_->ctx);
}

// Must hold before area() or contains() is called, as neither checks for a missing union.
bool GeosUnion::valid() const {
    return state_->prepared != nullptr;
}

double GeosUnion::area() const {
    double a = 0;
    GEOSArea_r(state_->ctx, state_->result, &a);
    return a;
}

bool GeosUnion::contains(Vec2 p) const {
    GEOSGeometry *pt = GEOSGeom_createPointFromXY_r(state_->ctx, p.x, p.y);
    // Intersects also counts points on the boundary. GEOS returns 2 on an exception, which the
    // comparison turns into false.
    const bool in = GEOSPreparedIntersects_r(state_->ctx, state_->prepared, pt) == 1;
    GEOSGeom_destroy_r(state_->ctx, pt);
    return in;
}

} // namespace pictavo::test

#endif
