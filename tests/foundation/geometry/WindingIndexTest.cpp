#include "PolygonFixtures.h"

#include "foundation/geometry/Geo.h"
#include "foundation/geometry/WindingIndex.h"
#include "platform/ProcessorAvx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Query points where a skipped edge would show: every vertex and edge midpoint, the next doubles
// around each vertex (the half-open y test and the row bounds), points just left and right of
// each edge, and random points over and beyond the bounds.
std::vector<Vec2> probesFor(const PolygonSet &set, std::uint32_t seed) {
    std::vector<Vec2> out;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const Polygon &c : set) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Vec2 a = c[i], b = c[(i + 1) % c.size()];
            out.push_back(a);
            out.push_back((a + b) / 2);
            for (double dy : {-1.0, 1.0}) {
                const double y = std::nextafter(a.y, a.y + dy);
                out.push_back({a.x, y});
                out.push_back({std::nextafter(a.x, a.x - 1), y});
                out.push_back({std::nextafter(a.x, a.x + 1), y});
            }
            const double len = distance(a, b);
            if (len > 0) {
                const Vec2 n = Vec2{-(b - a).y, (b - a).x} / len;
                for (double o : {1e-9, 1e-3, 0.05})
                    for (double s : {-1.0, 1.0})
                        out.push_back((a + b) / 2 + n * (o * s));
            }
            minX = any ? std::min(minX, a.x) : a.x;
            maxX = any ? std::max(maxX, a.x) : a.x;
            minY = any ? std::min(minY, a.y) : a.y;
            maxY = any ? std::max(maxY, a.y) : a.y;
            any = true;
        }
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-0.2, 1.2);
    for (int i = 0; i < 400; ++i)
        out.push_back({minX + (maxX - minX) * u(rng), minY + (maxY - minY) * u(rng)});
    return out;
}

std::size_t checkAgainstGeo(const PolygonSet &set, std::uint32_t seed) {
    const WindingIndex index(set);
    std::size_t nonzero = 0;
    const std::vector<Vec2> probes = probesFor(set, seed);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const Vec2 p = probes[i];
        const int want = Geo::winding(set, p);
        EXPECT_EQ(index.winding(p), want) << p.x << "," << p.y;
        nonzero += want != 0;
        // Two at once, as the union asks for both sides of a piece: the neighbouring probe is
        // mostly close by (the same cell), sometimes far.
        const Vec2 q = probes[(i + 1) % probes.size()];
        EXPECT_EQ(index.winding(p, q), std::make_pair(want, Geo::winding(set, q)))
            << p.x << "," << p.y << " and " << q.x << "," << q.y;
        // Four at once, as the union probes both sides of a piece at two distances: each lane
        // answers for its own point.
        const Vec2 four[4] = {p, q, probes[(i + 2) % probes.size()],
                              probes[(i + 3) % probes.size()]};
        int w[4];
        index.windings(four, w);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w[k], Geo::winding(set, four[k]))
                << "lane " << k << " at " << four[k].x << "," << four[k].y;
    }
    return nonzero;
}

} // namespace

TEST(WindingIndexTest, EqualsGeoWindingOnHandMadeSets) {
    const Polygon square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Polygon hole = {{2, 2}, {2, 8}, {8, 8}, {8, 2}};
    const struct {
        const char *name;
        PolygonSet set;
    } cases[] = {
        {"nothing", {}},
        {"only short contours", {{{0, 0}, {5, 5}}, {{1, 1}}}},
        {"only horizontal edges", {{{0, 0}, {5, 0}, {9, 0}}}},
        {"square with hole", {square, hole}},
        {"square twice", {square, square}},
        // Tall edges over a wide, flat set: fewer rows than edges.
        {"comb of tall bars",
         [] {
             PolygonSet s;
             for (int i = 0; i < 60; ++i)
                 s.push_back({{i * 3.0, 0}, {i * 3.0 + 1, 0}, {i * 3.0 + 1, 500}, {i * 3.0, 500}});
             s.push_back({{-5, 100}, {200, 100}, {200, 101}, {-5, 101}});
             return s;
         }()},
        {"repeated points and bow tie", {{{0, 0}, {0, 0}, {20, 20}, {20, 0}, {20, 0}, {0, 20}}}},
        {"far coordinates", {{{-7e6, -7e6}, {7e6, -7e6}, {7e6 - 0.5, 7e6}, {-7e6, 7e6 + 0.25}}}},
        // One long contour cut into chains whose chords end inside rows, and a flat stroke whose
        // every row holds edges along its whole length.
        {"long wavy outline",
         [] {
             Polygon top, bottom;
             for (int i = 0; i <= 600; ++i) {
                 const double x = i * 1.7, y = 3 * std::sin(i * 0.11) + 0.01 * i;
                 top.push_back({x, y + 1.5});
                 bottom.push_back({x, y - 1.5});
             }
             top.insert(top.end(), bottom.rbegin(), bottom.rend());
             return PolygonSet{top};
         }()},
        {"spiral",
         [] {
             Polygon s;
             for (int i = 0; i < 400; ++i)
                 s.push_back({std::cos(i * 0.2) * i * 0.3, std::sin(i * 0.2) * i * 0.3});
             return PolygonSet{s, {{-60, -60}, {60, -60}, {60, 60}}};
         }()},
        // Long zig-zags whose teeth share the top and bottom y: chords that end on the bounds.
        {"crowns",
         [] {
             Polygon up, down;
             for (int i = 0; i < 40; ++i) {
                 up.insert(up.end(), {{i * 10.0, 0}, {i * 10.0 + 3, 100}, {i * 10.0 + 6, 40}});
                 down.insert(down.end(),
                             {{i * 10.0 + 2, 100}, {i * 10.0 + 5, 0}, {i * 10.0 + 8, 70}});
             }
             return PolygonSet{up, down};
         }()},
        // Values outside what the skipping is proven for are tested on every query.
        {"tiny rises", {{{0, 0}, {10, 1e-120}, {20, 0}, {10, 5}}, {{0, 1}, {30, 1}, {15, 2}}}},
        {"huge coordinates", {{{-1e150, 0}, {1e150, 1}, {0, 1e150}}, {{0, 0}, {5, 0}, {5, 5}}}},
        {"not finite",
         {{{0, 0}, {std::nan(""), 5}, {10, 10}, {0, 10}},
          {{0, 0}, {10, 0}, {std::numeric_limits<double>::infinity(), 5}},
          {{1, 1}, {9, 1}, {9, 9}, {1, 9}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkAgainstGeo(c.set, 1);
    }
}

TEST(WindingIndexTest, EqualsGeoWindingOnFixtureSets) {
    std::vector<PolygonCase> sets = randomTangledSets(40, 3);
    for (PolygonCase &c : adversarialSets())
        sets.push_back(std::move(c));
    for (PolygonCase &c : arrowPieceSets(10, 9))
        sets.push_back(std::move(c));
    sets.push_back(stressSet(2));
    for (const bool avx : {true, false}) { // the four-lane AVX pass and the baseline one
        setAvxAllowed(avx);
        SCOPED_TRACE(avx ? "with AVX where the processor has it" : "without AVX");
        std::size_t inside = 0;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            SCOPED_TRACE(sets[i].name);
            inside += checkAgainstGeo(sets[i].contours, static_cast<std::uint32_t>(i));
        }
        EXPECT_GT(inside, 1000u); // the probes reach the covered parts, not only the outside
    }
    setAvxAllowed(true);
}
