#include "PolygonFixtures.h"
#include "PolygonPeers.h"

#include "foundation/geometry/Geo.h"
#include "foundation/geometry/PolyUnion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace pictavo;
using namespace pictavo::test;

#ifdef PICTAVO_POLY_PEERS

namespace {

struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

Box boundsOf(const PolygonSet &set) {
    Box b;
    for (const Polygon &c : set)
        for (const Vec2 &v : c) {
            b.minX = std::min(b.minX, v.x);
            b.minY = std::min(b.minY, v.y);
            b.maxX = std::max(b.maxX, v.x);
            b.maxY = std::max(b.maxY, v.y);
        }
    return b;
}

double totalArea(const PolygonSet &set) {
    double a = 0;
    for (const Polygon &c : set)
        a += Geo::signedArea(c);
    return a;
}

// Points this close to either outline are left out of the containment comparison: snapping to
// the 1/256 grid moves edges by up to half a diagonal step, and the union classifies pieces by
// probing 0.05 to either side, so it closes gaps narrower than that.
constexpr double boundaryBand = 0.1;

struct Tally {
    int cases = 0, answered = 0, gaveUp = 0, untouched = 0, disagreed = 0;
};

// Checks one case against Clipper (and GEOS when the set is a plain union of simple polygons).
void compare(const PolygonCase &c, Tally &tally) {
    SCOPED_TRACE(c.name);
    ++tally.cases;
    const PolygonSet ours = PolyUnion::boundary(c.contours);
    // The kernel drops traced contours of area below 1 (slivers) by design; so does the
    // reference here.
    const PolygonSet clipper = clipperUnion(c.contours);
    PolygonSet reference;
    for (const Polygon &contour : clipper)
        if (std::abs(Geo::signedArea(contour)) >= 1)
            reference.push_back(contour);
    const double refArea = totalArea(reference);
    if (ours.empty()) {
        if (std::abs(refArea) > 1)
            ++tally.gaveUp;
        return;
    }
    ++tally.answered;
    const bool untouched = ours == c.contours;
    tally.untouched += untouched;

    // Area within 1e-3 of the size, plus what snapping to the 1/256 grid may move: up to half
    // a grid step across every unit of outline (thin bodies have much outline per area).
    const double area = untouched ? refArea : totalArea(ours);
    if (!untouched) {
        double perimeter = 0;
        for (const Polygon &contour : reference)
            for (std::size_t i = 0; i < contour.size(); ++i)
                perimeter += distance(contour[i], contour[(i + 1) % contour.size()]);
        EXPECT_NEAR(area, refArea, 1e-3 * std::abs(refArea) + perimeter / 512);
        for (const Polygon &contour : ours)
            for (const Vec2 &v : contour) {
                EXPECT_EQ(v.x * 256, std::round(v.x * 256));
                EXPECT_EQ(v.y * 256, std::round(v.y * 256));
            }
        // Orientation: every contour has the region it bounds on its left, so outer contours
        // run counter-clockwise and holes clockwise. Probed just off the middle of each
        // contour's longest edge, against the result itself.
        for (const Polygon &contour : ours) {
            std::size_t best = 0;
            double bestLen = -1;
            for (std::size_t i = 0; i < contour.size(); ++i) {
                const double len = distance(contour[i], contour[(i + 1) % contour.size()]);
                if (len > bestLen) {
                    bestLen = len;
                    best = i;
                }
            }
            const Vec2 a = contour[best], b = contour[(best + 1) % contour.size()];
            const Vec2 m = (a + b) / 2, n = Vec2{-(b - a).y, (b - a).x} / bestLen;
            EXPECT_TRUE(Geo::contains(ours, m + n * 1e-4)) << "left of longest edge";
            EXPECT_FALSE(Geo::contains(ours, m - n * 1e-4)) << "right of longest edge";
        }
    }

    std::unique_ptr<GeosUnion> geos;
    if (c.simpleCounterClockwise) {
        geos = std::make_unique<GeosUnion>(c.contours);
        ASSERT_TRUE(geos->valid());
        EXPECT_NEAR(geos->area(), totalArea(clipper), std::max(1e-6 * refArea, 1e-6));
    }

    const Box b = boundsOf(c.contours);
    const int steps = 60;
    int mismatches = 0;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j) {
            const Vec2 p{b.minX + (b.maxX - b.minX) * (i + 0.37) / steps,
                         b.minY + (b.maxY - b.minY) * (j + 0.61) / steps};
            if (Geo::distToContours(reference, p) < boundaryBand ||
                Geo::distToContours(ours, p) < boundaryBand)
                continue;
            const bool want = Geo::contains(reference, p);
            mismatches += Geo::contains(ours, p) != want;
            if (geos) {
                EXPECT_EQ(geos->contains(p), want) << p.x << "," << p.y;
            }
        }
    tally.disagreed += mismatches > 0;
}

void report(const char *set, const Tally &t) {
    std::cout << "[ union vs Clipper/GEOS ] " << set << ": " << t.cases << " cases, " << t.answered
              << " answered (" << t.untouched << " untouched), " << t.gaveUp << " gave up, "
              << t.disagreed << " answered with containment differences\n";
}

} // namespace

TEST(PolyUnionAgreementTest, RandomConvexSets) {
    Tally t;
    for (const PolygonCase &c : randomConvexSets(300, 11))
        compare(c, t);
    report("random convex", t);
    EXPECT_EQ(t.disagreed, 0);
    EXPECT_LT(t.gaveUp * 4, t.cases); // the union answers most plain sets
}

TEST(PolyUnionAgreementTest, RandomTangledSets) {
    Tally t;
    for (const PolygonCase &c : randomTangledSets(300, 23))
        compare(c, t);
    report("random tangled", t);
    EXPECT_LT(t.gaveUp * 10, t.cases);
    // Self-crossing zig-zags make holes that touch at vertices; the union traces those apart and
    // drops the parts under area 1, where the reference keeps one larger hole. A handful of
    // sample points fall in such slivers.
    EXPECT_LE(t.disagreed * 50, t.answered);
}

TEST(PolyUnionAgreementTest, AdversarialSets) {
    Tally t;
    for (const PolygonCase &c : adversarialSets())
        compare(c, t);
    report("adversarial", t);
    EXPECT_EQ(t.disagreed, 0);
}

TEST(PolyUnionAgreementTest, ArrowPieces) {
    Tally t;
    for (const PolygonCase &c : arrowPieceSets(150, 5))
        compare(c, t);
    Tally stress;
    compare(stressSet(7), stress);
    report("arrow pieces", t);
    report("stress", stress);
    EXPECT_EQ(t.disagreed + stress.disagreed, 0);
    EXPECT_EQ(stress.answered, 1);
    EXPECT_LT(t.gaveUp * 4, t.cases);
}

#else

TEST(PolyUnionAgreementTest, NeedsPeerLibraries) {
    GTEST_SKIP() << "the test binary is built without Clipper and GEOS (PICTAVO_POLY_PEERS)";
}

#endif
