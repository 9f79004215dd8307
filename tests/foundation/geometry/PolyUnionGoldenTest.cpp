// The union's exact output (every contour, vertex order and coordinate bit) over a broad corpus,
// held as digests recorded from the quadratic reference implementation. Speed-ups of the kernel
// must keep these: callers cache and compare outlines, and the tolerances are tuned on them.
// An intended change of the union's results re-records the digests (the failure prints them).
#include "PolygonFixtures.h"

#include "foundation/geometry/PolyUnion.h"
#include "foundation/geometry/Stroke.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace pictavo;
using namespace pictavo::test;

namespace {

struct Digest {
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a

    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 0x100000001b3ull;
        }
    }
    void add(const PolygonSet &set) {
        add(set.size());
        for (const Polygon &c : set) {
            add(c.size());
            for (const Vec2 &v : c) {
                add(std::bit_cast<std::uint64_t>(v.x));
                add(std::bit_cast<std::uint64_t>(v.y));
            }
        }
    }
};

// Long ribbons like those of a line of a few thousand points: the sizes where a faster search
// matters most.
PolygonSet longRibbon(int points, bool outline) {
    Polygon line;
    for (int i = 0; i < points; ++i) {
        const double t = i * 0.03;
        line.push_back({t * 20 + 40 * std::cos(t * 3), 40 * std::sin(t * 3.3)});
    }
    const std::vector<double> hw(line.size(), 1.5);
    if (outline)
        return {Stroke::ribbonOutline(line, hw, Stroke::Cap::butt, Stroke::Cap::round)};
    return Stroke::ribbon(line, hw, Stroke::Cap::round, Stroke::Cap::butt);
}

} // namespace

TEST(PolyUnionGoldenTest, OutputsMatchTheRecordedUnion) {
    const struct {
        const char *name;
        std::function<std::vector<PolygonCase>()> sets;
        std::uint64_t digest;
    } corpora[] = {
        {"random convex", [] { return randomConvexSets(300, 11); }, 0xf20acc96a3731ab0ull},
        {"random tangled", [] { return randomTangledSets(300, 23); }, 0x8edf32f529e72db9ull},
        {"adversarial", [] { return adversarialSets(); }, 0x4d7a868dcb95e92cull},
        {"arrow pieces", [] { return arrowPieceSets(150, 5); }, 0x4b797eeda0f41493ull},
        {"stress",
         [] {
             return std::vector<PolygonCase>{stressSet(7), stressSet(8)};
         },
         0x5f4832c8a51ba538ull},
        {"long ribbons",
         [] {
             return std::vector<PolygonCase>{{"pieces", longRibbon(1500, false), false},
                                             {"outline", longRibbon(1500, true), false}};
         },
         0x5fccf0cf6f03c9eeull},
    };
    for (const auto &c : corpora) {
        Digest d;
        for (const PolygonCase &set : c.sets())
            d.add(PolyUnion::boundary(set.contours));
        EXPECT_EQ(d.h, c.digest) << c.name << ": 0x" << std::hex << d.h;
    }
}
