#include "capture/ShakeDetector.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pictavo;

namespace {

struct Move {
    double x, y, t;
    bool button = false;
};

// Left-right swings: `swings` runs of `steps` events each, every run covering `amplitude`
// points in `seconds`, alternating direction; the first run goes right. Starts at time `t0`.
std::vector<Move> zigzag(int swings, double amplitude, double seconds, double t0 = 100,
                         int steps = 6, bool vertical = false) {
    std::vector<Move> out;
    double pos = 500, t = t0;
    out.push_back({pos, pos, t});
    for (int s = 0; s < swings; ++s) {
        const double dir = s % 2 == 0 ? 1 : -1;
        for (int i = 0; i < steps; ++i) {
            pos += dir * amplitude / steps;
            t += seconds / steps;
            out.push_back(vertical ? Move{500, pos, t} : Move{pos, 500, t});
        }
    }
    // One last step back, so the final swing ends in a reversal.
    t += seconds / steps;
    out.push_back(vertical ? Move{500, pos + 1, t} : Move{pos + (swings % 2 ? -1 : 1), 500, t});
    return out;
}

int run(ShakeDetector &d, const std::vector<Move> &moves) {
    int fired = 0;
    d.onShake = [&] { ++fired; };
    for (const Move &m : moves)
        d.handle({m.x, m.y}, m.t, m.button);
    return fired;
}

std::vector<Move> concat(std::vector<Move> a, const std::vector<Move> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(ShakeDetector, StrictnessSetsThresholdsAndClamps) {
    struct Case {
        double s;
        int reversals;
        double minSwing, maxDuration;
    } cases[] = {
        {0, 3, 30, 0.42},   {0.5, 5, 55, 0.30}, {1, 7, 80, 0.18},
        {1.7, 7, 80, 0.18}, {-2, 3, 30, 0.42},  {0.125, 4, 36.25, 0.39}, // 3.5 rounds up to 4
    };
    for (const Case &c : cases) {
        ShakeDetector d;
        d.setStrictness(c.s);
        EXPECT_EQ(d.requiredReversals(), c.reversals) << c.s;
        EXPECT_DOUBLE_EQ(d.minSwing(), c.minSwing) << c.s;
        EXPECT_NEAR(d.maxSwingDuration(), c.maxDuration, 1e-12) << c.s;
    }
}

// Every trace ends with a step back, so n swings end in n turns; the turn that starts the first
// swing never counts (were it counted, the one-swing-short cases would fire).
TEST(ShakeDetector, TracesAtEachStrictness) {
    struct Case {
        const char *name;
        double strictness;
        std::vector<Move> trace;
        int fires;
    } cases[] = {
        {"loose: 3 swings of 35 pt", 0, zigzag(3, 35, 0.1), 1},
        {"loose: 2 swings are 2 reversals", 0, zigzag(2, 35, 0.1), 0},
        {"loose: swings of 25 pt are too short", 0, zigzag(6, 25, 0.1), 0},
        {"loose: 0.2 s swings are fast enough", 0, zigzag(3, 40, 0.2), 1},
        {"default: 5 swings of 60 pt", 0.5, zigzag(5, 60, 0.1), 1},
        {"default: 4 swings are 4 reversals", 0.5, zigzag(4, 60, 0.1), 0},
        {"default: 50 pt swings are too short", 0.5, zigzag(8, 50, 0.1), 0},
        {"default: 0.35 s swings are too slow", 0.5, zigzag(8, 60, 0.35), 0},
        {"default: reversals spread beyond 0.7 s age out", 0.5, zigzag(8, 60, 0.25), 0},
        {"default: purely vertical shaking", 0.5, zigzag(10, 200, 0.08, 100, 6, true), 0},
        {"strict: 7 swings of 85 pt", 1, zigzag(7, 85, 0.08), 1},
        {"strict: 6 swings are 6 reversals", 1, zigzag(6, 85, 0.08), 0},
        {"strict: 70 pt swings are too short", 1, zigzag(8, 70, 0.08), 0},
        {"strict: 0.2 s swings are too slow", 1, zigzag(8, 85, 0.2), 0},
        {"a long shake fires once within the cooldown", 0.5, zigzag(20, 60, 0.1), 1},
        {"two shakes 2 s apart fire twice", 0.5,
         concat(zigzag(6, 60, 0.1), zigzag(6, 60, 0.1, 102.5)), 2},
        {"a second shake 1 s later is inside the cooldown", 0.5,
         concat(zigzag(6, 60, 0.1), zigzag(8, 60, 0.1, 100.9)), 1},
    };
    for (const Case &c : cases) {
        ShakeDetector d;
        d.setStrictness(c.strictness);
        EXPECT_EQ(run(d, c.trace), c.fires) << c.name;
    }
}

TEST(ShakeDetector, HeldButtonNeverShakesAndClearsProgress) {
    ShakeDetector d;
    d.setStrictness(0.5);
    // Dragging through a whole shake.
    auto dragged = zigzag(8, 60, 0.1);
    for (Move &m : dragged)
        m.button = true;
    EXPECT_EQ(run(d, dragged), 0);

    // Four counted reversals, a click, then three more: without the reset they would all be
    // within 0.7 s and fire.
    auto before = zigzag(4, 60, 0.08, 200);
    const double tClick = before.back().t + 0.01;
    before.push_back({before.back().x, 500, tClick, true});
    auto after = zigzag(3, 60, 0.08, tClick + 0.01);
    ShakeDetector e;
    e.setStrictness(0.5);
    EXPECT_EQ(run(e, concat(before, after)), 0);
    // The same without the click does fire, so the trace itself is a shake.
    ShakeDetector f;
    f.setStrictness(0.5);
    auto plain = zigzag(4, 60, 0.08, 200);
    EXPECT_EQ(run(f, concat(plain, zigzag(3, 60, 0.08, tClick + 0.01))), 1);
}
