/*
 * Computes overlap ratios, buffers and convex hulls with GEOS. Each public function creates its
 * own context object, turns its Qt input into GEOS geometry, runs the operation and reads the
 * result back before that object goes out of scope. Results therefore leave as plain numbers,
 * points or Qt paths, not as GEOS pointers.
 */
#include "GeosPeer.h"

#include <QPolygonF>
#include <geos_c.h>

namespace pictavo::test {

namespace {

// One GEOS context per call site; every geometry made through it is freed with it.
struct Geos {
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry *> owned;
    // Geometries go first, because destroying them still needs the live context.
    ~Geos() {
        for (GEOSGeometry *g : owned)
            GEOSGeom_destroy_r(ctx, g);
        GEOS_finish_r(ctx);
    }
    GEOSGeometry *keep(GEOSGeometry *g) {
        if (g)
            owned.push_back(g);
        return g;
    }
    GEOSGeometry *polygon(const QPolygonF &ring) {
        const unsigned n = unsigned(ring.size());
        // A linear ring must end on its first point. Three distinct corners give a count of 4, and
        // index 3 wraps to corner 0; a ring that is already closed keeps its count. The wrap
        // divides by n, so the ring must not be empty, which the size check in shape() ensures.
        const bool closed = n > 0 && ring.front() == ring.back();
        const unsigned count = closed ? n : n + 1;
        GEOSCoordSequence *seq = GEOSCoordSeq_create_r(ctx, count, 2);
        for (unsigned i = 0; i < count; ++i)
            GEOSCoordSeq_setXY_r(ctx, seq, i, ring[int(i % n)].x(), ring[int(i % n)].y());
        // The ring takes over the sequence and the polygon takes over the ring, so the caller has
        // just the polygon to free.
        GEOSGeometry *shell = GEOSGeom_createLinearRing_r(ctx, seq);
        return GEOSGeom_createPolygon_r(ctx, shell, nullptr, 0);
    }
    // The filled path as one geometry: the non-zero union of its flattened subpaths, taken as
    // the symmetric difference so that holes of an odd-even path stay holes.
    GEOSGeometry *shape(const QPainterPath &path) {
        GEOSGeometry *acc = nullptr;
        for (const QPolygonF &ring : path.toFillPolygons()) {
            if (ring.size() < 3)
                continue;
            GEOSGeometry *raw = polygon(ring);
            GEOSGeometry *valid = GEOSMakeValid_r(ctx, raw);
            GEOSGeom_destroy_r(ctx, raw);
            if (!acc) {
                acc = valid;
                continue;
            }
            GEOSGeometry *next = GEOSSymDifference_r(ctx, acc, valid);
            GEOSGeom_destroy_r(ctx, acc);
            GEOSGeom_destroy_r(ctx, valid);
            acc = next;
        }
        // Intermediates are destroyed by hand in the loop, so only the final geometry is
        // registered; registering them earlier would free them twice.
        return keep(acc ? acc : GEOSGeom_createEmptyPolygon_r(ctx));
    }
    double area(const GEOSGeometry *g) {
        double a = 0;
        GEOSArea_r(ctx, g, &a);
        return a;
    }
    QPainterPath path(const GEOSGeometry *g) {
        QPainterPath out;
        // A single polygon counts as one part, so this loop handles polygons and multipolygons
        // alike. Parts and rings are borrowed from g and must not be freed here.
        const int parts = GEOSGetNumGeometries_r(ctx, g);
        for (int i = 0; i < parts; ++i) {
            const GEOSGeometry *part = GEOSGetGeometryN_r(ctx, g, i);
            if (GEOSGeomTypeId_r(ctx, part) != GEOS_POLYGON)
                continue;
            appendRing(out, GEOSGetExteriorRing_r(ctx, part));
            for (int h = 0; h < GEOSGetNumInteriorRings_r(ctx, part); ++h)
                appendRing(out, GEOSGetInteriorRingN_r(ctx, part, h));
        }
        out.setFillRule(Qt::OddEvenFill);
        return out;
    }
    void appendRing(QPainterPath &out, const GEOSGeometry *ring) {
        const GEOSCoordSequence *seq = GEOSGeom_getCoordSeq_r(ctx, ring);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(ctx, seq, &n);
        QPolygonF poly;
        for (unsigned i = 0; i < n; ++i) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(ctx, seq, i, &x, &y);
            poly << QPointF(x, y);
        }
        out.addPolygon(poly);
        out.closeSubpath();
    }
};

} // namespace

double intersectionOverUnion(const QPainterPath &a, const QPainterPath &b) {
    Geos g;
    GEOSGeometry *ga = g.shape(a);
    GEOSGeometry *gb = g.shape(b);
    const double both = g.area(g.keep(GEOSIntersection_r(g.ctx, ga, gb)));
    const double either = g.area(g.keep(GEOSUnion_r(g.ctx, ga, gb)));
    // Two 2x2 squares sharing half their area give 2 / 6, a third. Two empty shapes count as
    // identical instead of dividing by zero.
    return either > 0 ? both / either : 1;
}

QPainterPath geosBuffer(const QPainterPath &shape, double distance) {
    Geos g;
    GEOSGeometry *s = g.shape(shape);
    GEOSGeometry *b = g.keep(
        GEOSBufferWithStyle_r(g.ctx, s, distance, 32, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 10));
    return g.path(b);
}

GeosHull geosConvexHull(const std::vector<QPointF> &points) {
    Geos g;
    GEOSCoordSequence *seq = GEOSCoordSeq_create_r(g.ctx, unsigned(points.size()), 2);
    for (unsigned i = 0; i < points.size(); ++i)
        GEOSCoordSeq_setXY_r(g.ctx, seq, i, points[i].x(), points[i].y());
    // The hull depends on the vertices alone, so joining the points in a line, in whatever order,
    // does not change it.
    GEOSGeometry *multi = g.keep(GEOSGeom_createLineString_r(g.ctx, seq));
    GEOSGeometry *hull = g.keep(GEOSConvexHull_r(g.ctx, multi));
    GeosHull out;
    out.area = g.area(hull);
    // Collinear points yield a line rather than a polygon, leaving the ring empty and the area 0.
    if (GEOSGeomTypeId_r(g.ctx, hull) == GEOS_POLYGON) {
        const GEOSCoordSequence *ring =
            GEOSGeom_getCoordSeq_r(g.ctx, GEOSGetExteriorRing_r(g.ctx, hull));
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(g.ctx, ring, &n);
        // Stops before the repeated closing point: a square arrives as 5 coordinates and leaves as
        // 4.
        for (unsigned i = 0; i + 1 < n; ++i) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(g.ctx, ring, i, &x, &y);
            out.ring.emplace_back(x, y);
        }
    }
    return out;
}

} // namespace pictavo::test
