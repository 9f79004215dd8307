/*
 * Builds the polygon sets that the union tests run on, some by hand and the others from random
 * draws. Each random generator seeds one engine and threads it through the shape helpers, so a
 * shape depends on all draws made before it in that call. Adding, dropping or reordering a draw
 * changes the later shapes and with them the digests held in the golden test. Each case also
 * carries a flag, set by hand here, telling whether its contours are simple and counter-clockwise.
 */
#include "PolygonFixtures.h"

#include "foundation/geometry/PolyFlatten.h"
#include "foundation/geometry/Stroke.h"

#include <cmath>
#include <numbers>
#include <random>

namespace pictavo::test {

namespace {

using Rng = std::mt19937;

// The distribution is built anew for each call, so the engine is the only state that passes from
// one draw to the next.
double uniform(Rng &rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// w and h are half extents: w = 3 and h = 40 give a bar 6 by 80 around c. ay is ax turned a
// quarter turn, so the corners run counter-clockwise at any angle.
Polygon rotatedRect(Vec2 c, double w, double h, double angle) {
    const Vec2 ax{std::cos(angle), std::sin(angle)};
    const Vec2 ay{-ax.y, ax.x};
    return {c - ax * w - ay * h, c + ax * w - ay * h, c + ax * w + ay * h, c - ax * w + ay * h};
}

Polygon reversed(const Polygon &p) {
    return Polygon(p.rbegin(), p.rend());
}

// The centre stays within 20 to 180 but the shape may reach past the field: an upright rectangle
// at 180 with half extent 40 ends at 220. Callers flag the result as counter-clockwise, so a new
// kind of shape must keep that orientation.
Polygon randomConvex(Rng &rng) {
    const Vec2 c{uniform(rng, 20, 180), uniform(rng, 20, 180)};
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
        return rotatedRect(c, uniform(rng, 3, 40), uniform(rng, 3, 40), 0);
    case 1:
        return rotatedRect(c, uniform(rng, 3, 40), uniform(rng, 2, 20),
                           uniform(rng, 0, std::numbers::pi));
    case 2: {
        Polygon t;
        for (int i = 0; i < 3; ++i)
            t.push_back(c + Vec2{uniform(rng, -40, 40), uniform(rng, -40, 40)});
        // Three random corners can come in either turning direction.
        return Stroke::ccw(t);
    }
    default:
        return PolyFlatten::circle(c, uniform(rng, 3, 40), true);
    }
}

} // namespace

std::size_t edgeCount(const PolygonSet &set) {
    std::size_t n = 0;
    // A closed contour has as many edges as points. Those under three points enclose nothing and
    // count as zero, as the union ignores them too.
    for (const Polygon &c : set)
        n += c.size() >= 3 ? c.size() : 0;
    return n;
}

std::vector<PolygonCase> randomConvexSets(int count, std::uint32_t seed) {
    // One engine serves the whole call, so a smaller count with the same seed gives the first
    // cases of a larger one.
    Rng rng(seed);
    std::vector<PolygonCase> out;
    for (int k = 0; k < count; ++k) {
        PolygonSet set;
        const int shapes = std::uniform_int_distribution<int>(2, 8)(rng);
        for (int i = 0; i < shapes; ++i)
            set.push_back(randomConvex(rng));
        out.push_back({"convex#" + std::to_string(k), std::move(set), true});
    }
    return out;
}

std::vector<PolygonCase> randomTangledSets(int count, std::uint32_t seed) {
    Rng rng(seed);
    std::vector<PolygonCase> out;
    for (int k = 0; k < count; ++k) {
        PolygonSet set;
        const int shapes = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int i = 0; i < shapes; ++i) {
            // About one shape in three is a clockwise convex one, whose negative winding can
            // cancel a positive overlap to 0.
            if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
                set.push_back(reversed(randomConvex(rng)));
                continue;
            }
            Polygon zig;
            const int n = std::uniform_int_distribution<int>(4, 12)(rng);
            for (int j = 0; j < n; ++j)
                zig.push_back({uniform(rng, 10, 190), uniform(rng, 10, 190)});
            set.push_back(std::move(zig));
        }
        out.push_back({"tangled#" + std::to_string(k), std::move(set), false});
    }
    return out;
}

std::vector<PolygonCase> adversarialSets() {
    auto rect = [](double x0, double y0, double x1, double y1) {
        return Polygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    // Snapping rounds 0.3 of a step away: 10 + off lands on 10 and 5 - off on 5.
    const double off = 0.3 / 256; // under a grid step
    std::vector<PolygonCase> out = {
        {"shared edge", {rect(0, 0, 10, 10), rect(10, 0, 20, 10)}, true},
        {"collinear overlap", {rect(0, 0, 10, 10), rect(5, 0, 15, 10)}, true},
        {"touching corners", {rect(0, 0, 10, 10), rect(10, 10, 20, 20), rect(0, 5, 30, 6)}, true},
        {"duplicate", {rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(5, 5, 12, 12)}, true},
        {"cross", {rect(0, 4, 20, 6), rect(9, -5, 11, 15)}, true},
        {"off grid", {rect(off, off, 10 + off, 10 - off), rect(5 - off, 5 + off, 15, 15)}, true},
        {"near parallel",
         {{{0, 0}, {100, 0}, {100, 10}, {0, 10}}, {{0, 0.01}, {100, 0.02}, {100, 5}, {0, 5}}},
         true},
        {"thin bars", {rect(0, 0, 100, 1), rect(0, 0.5, 100, 1.2), rect(40, -20, 40.8, 20)}, true},
        {"comb",
         {rect(0, 0, 100, 3), rect(0, 0, 3, 30), rect(20, 0, 23, 30), rect(40, 0, 43, 30),
          rect(60, 0, 63, 30), rect(80, 0, 83, 30), rect(0, 27, 100, 30)},
         true},
        {"star fan",
         {rotatedRect({50, 50}, 40, 3, 0), rotatedRect({50, 50}, 40, 3, 0.5),
          rotatedRect({50, 50}, 40, 3, 1.0), rotatedRect({50, 50}, 40, 3, 1.5),
          rotatedRect({50, 50}, 40, 3, 2.0), rotatedRect({50, 50}, 40, 3, 2.5)},
         true},
        {"concentric discs",
         {PolyFlatten::circle({0, 0}, 30, true), PolyFlatten::circle({0, 0}, 20, false),
          PolyFlatten::circle({0, 0}, 10, true), rect(-40, -2, 40, 2)},
         false},
        {"far away",
         {rect(150000, 250000, 150010, 250010), rect(150005.5, 250005.5, 150020, 250020)},
         true},
        {"bow tie", {{{0, 0}, {20, 20}, {20, 0}, {0, 20}}}, false},
        {"winding two",
         {{{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}, {0, 20}}},
         false},
    };
    // A ring of overlapping discs around a hole.
    PolygonCase ring{"disc ring", {}, true};
    // Neighbouring centres lie 2 * 40 * sin(15°), about 20.7, apart, less than two radii (26), so
    // the discs overlap all round. They reach inwards only to 40 - 13 = 27, which leaves the
    // middle open.
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * std::numbers::pi * i / 12;
        ring.contours.push_back(
            PolyFlatten::circle({40 * std::cos(a), 40 * std::sin(a)}, 13, true));
    }
    out.push_back(std::move(ring));
    return out;
}

// Each round adds two cases, the outline first and then the pieces, so a count of 150 gives 300.
std::vector<PolygonCase> arrowPieceSets(int count, std::uint32_t seed) {
    Rng rng(seed);
    std::vector<PolygonCase> out;
    for (int k = 0; k < count; ++k) {
        // At least two points, because the head takes its direction from the last segment.
        const int n = std::uniform_int_distribution<int>(2, 12)(rng);
        Polygon line;
        Vec2 p{uniform(rng, 0, 50), uniform(rng, 0, 50)};
        double heading = uniform(rng, 0, 2 * std::numbers::pi);
        for (int i = 0; i < n; ++i) {
            line.push_back(p);
            heading += uniform(rng, -1.2, 1.2);
            // The step after the last point is drawn but not stored; its draw still moves the
            // engine on for what follows.
            p = p + Vec2{std::cos(heading), std::sin(heading)} * uniform(rng, 8, 60);
        }
        const double w = uniform(rng, 1, 12);
        const std::vector<double> hw(line.size(), w / 2);
        const bool round = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
        const Stroke::Cap cap = round ? Stroke::Cap::round : Stroke::Cap::butt;
        // A chevron head at the end, as the silhouette builder makes it.
        const Vec2 tip = line.back();
        const Vec2 d = tip - line[line.size() - 2];
        const double a = std::atan2(d.y, d.x), th = std::numbers::pi / 7;
        // With th at pi / 7 the first term is about 1.15 w, so 4.5 w decides: w = 4 gives arms of
        // 18.
        const double arm = std::max(w / (2 * std::sin(th)), 4.5 * w);
        auto dir = [](double phi) { return Vec2{std::cos(phi), std::sin(phi)}; };
        const Vec2 w1 = tip - dir(a - th) * arm, w2 = tip - dir(a + th) * arm;
        // w1 lies exactly arm away from tip, so dividing by arm gives a unit normal.
        const Vec2 n1 = Vec2{-(w1 - tip).y, (w1 - tip).x} / arm;
        const Vec2 n2 = Vec2{-(w2 - tip).y, (w2 - tip).x} / arm;
        // A positive dot product means the normal points towards the other arm; the offset then
        // goes the opposite way, so the thickness w is always added on the outer side.
        const Vec2 o1 = dot(n1, w2 - w1) > 0 ? w1 - n1 * w : w1 + n1 * w;
        const Vec2 o2 = dot(n2, w1 - w2) > 0 ? w2 - n2 * w : w2 + n2 * w;
        // The outer edges run w away from the arms and meet w / sin(th) beyond tip, about 9.2 for
        // w = 4. The tip itself is the notch of the chevron, where the line ends.
        const Polygon head = Stroke::ccw({tip + dir(a) * (w / std::sin(th)), o1, w1, tip, w2, o2});

        PolygonSet outline = {Stroke::ribbonOutline(line, hw, cap, cap), head};
        out.push_back({"arrow outline#" + std::to_string(k), std::move(outline), false});
        PolygonSet pieces = Stroke::ribbon(line, hw, cap, cap);
        pieces.push_back(head);
        out.push_back({"arrow pieces#" + std::to_string(k), std::move(pieces), true});
    }
    return out;
}

// Bars are 40 to 240 long and 2 to 8 thick, as the drawn values are half extents.
PolygonCase stressSet(std::uint32_t seed) {
    Rng rng(seed);
    PolygonCase c{"stress", {}, true};
    for (int i = 0; i < 40; ++i)
        c.contours.push_back(PolyFlatten::circle({uniform(rng, 0, 300), uniform(rng, 0, 300)},
                                                 uniform(rng, 8, 40), true));
    for (int i = 0; i < 40; ++i)
        c.contours.push_back(rotatedRect({uniform(rng, 0, 300), uniform(rng, 0, 300)},
                                         uniform(rng, 20, 120), uniform(rng, 1, 4),
                                         uniform(rng, 0, std::numbers::pi)));
    return c;
}

} // namespace pictavo::test
