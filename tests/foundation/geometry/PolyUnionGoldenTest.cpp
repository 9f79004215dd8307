// The union's exact output (every contour, vertex order and coordinate bit) over a broad corpus,
// held as digests recorded from the quadratic reference implementation. Speed-ups of the kernel
// must keep these: callers cache and compare outlines, and the tolerances are tuned on them.
// An intended change of the union's results re-records the digests (the failure prints them).
#include "PolygonFixtures.h"

#include "foundation/geometry/PolyUnion.h"
#include "foundation/geometry/Stroke.h"
#include "platform/ProcessorAvx.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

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

// Points that snap to zeros of either sign (kept in the output as they came in), and vertices
// that cut an edge at the same parameter (taken in the order they were first met).
std::vector<PolygonCase> signedZeroAndTieSets() {
    auto rect = [](double x0, double y0, double x1, double y1) {
        return Polygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    auto reversed = [](const Polygon &p) { return Polygon(p.rbegin(), p.rend()); };
    const double z = 0.3 / 256; // snaps to zero, keeping its sign
    const double q = 2.0 / 256; // within the split distance of a line through 0
    return {
        {"signed zeros", {rect(-z, -z, 10, 10), rect(5, -8, 15, z)}, true},
        {"signed zeros at a shared corner", {rect(-z, -z, 10, 10), rect(10, z, 20, 5)}, true},
        {"signed zeros clockwise",
         {reversed(rect(-z, -z, 10, 10)), reversed(rect(10, z, 20, 5))},
         false},
        {"signed zeros crossed",
         {rect(-10, -z, z, 10), rect(-z, -5, 10, z), rect(-3, -3, 3, 3)},
         true},
        {"tied cuts",
         {rect(0, -1, 10, 0), {{5, q}, {6, 3}, {4, 3}}, {{5, -q}, {4, -3}, {6, -3}}},
         true},
        {"tied cuts on a slant",
         {{{0, 0}, {10, 10}, {0, 10}},
          {{5 - q, 5 + q}, {3, 9}, {2, 9}},
          {{5 + q, 5 - q}, {9, 3}, {9, 4}}},
         false},
    };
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
        {"signed zeros and ties", [] { return signedZeroAndTieSets(); }, 0x6ffa968b1ad1d948ull},
    };
    // The four-lane AVX passes and the baseline paths give the same bits; on a processor without
    // AVX both rounds run the baseline.
    for (const bool avx : {true, false}) {
        setAvxAllowed(avx);
        for (const auto &c : corpora) {
            Digest d;
            for (const PolygonCase &set : c.sets())
                d.add(PolyUnion::boundary(set.contours));
            EXPECT_EQ(d.h, c.digest)
                << c.name << (avx ? "" : " without AVX") << ": 0x" << std::hex << d.h;
        }
    }
    setAvxAllowed(true);
}

// The union keeps its working memory per thread between calls, and gives it back after a call
// too large to keep: a call answers the same whatever the thread ran before it.
TEST(PolyUnionGoldenTest, OutputsDoNotDependOnEarlierCalls) {
    std::vector<PolygonSet> sets;
    for (const PolygonCase &c : arrowPieceSets(6, 9))
        sets.push_back(c.contours);
    sets.push_back(stressSet(3).contours);
    sets.push_back(longRibbon(8000, false)); // beyond what a thread keeps
    for (const PolygonCase &c : signedZeroAndTieSets())
        sets.push_back(c.contours);

    // Each on a thread of its own, with nothing kept from earlier calls.
    std::vector<PolygonSet> fresh(sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i)
        std::thread([&, i] { fresh[i] = PolyUnion::boundary(sets[i]); }).join();
    // Then in turn on this thread, largest and smallest mixed, forwards and backwards.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < sets.size(); ++k) {
            const std::size_t i = round == 0 ? k : sets.size() - 1 - k;
            EXPECT_EQ(PolyUnion::boundary(sets[i]), fresh[i]) << "set " << i << " round " << round;
        }
    }
}

// What a thread keeps after each call, from a thread that ran no union: the ribbon of a
// 1,000-point line is kept (letting it go made every such call fault its memory in again), one of
// 8,000 points is given back, and a later small call keeps its own again.
TEST(PolyUnionGoldenTest, AThreadKeepsTheWorkspaceOfALineButNotOfAHugeOne) {
    struct Step {
        const char *name;
        PolygonSet set;
        bool kept;
    };
    const std::vector<Step> steps = {
        {"1,000-point ribbon", longRibbon(1000, false), true},
        {"8,000-point ribbon", longRibbon(8000, false), false},
        {"arrow pieces", arrowPieceSets(1, 9).front().contours, true},
    };
    std::thread([&] {
        EXPECT_EQ(PolyUnion::workspaceBytes(), 0u);
        for (const Step &s : steps) {
            EXPECT_FALSE(PolyUnion::boundary(s.set).empty()) << s.name;
            const std::size_t held = PolyUnion::workspaceBytes();
            EXPECT_LE(held, PolyUnion::keptWorkspaceBytes) << s.name;
            EXPECT_EQ(held > 0, s.kept) << s.name << ": " << held << " bytes";
        }
    }).join();
}
