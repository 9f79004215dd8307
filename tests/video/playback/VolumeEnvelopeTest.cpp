// The base video's volume envelope: interpolation between points, flat ends, and the flat level
// for envelopes that cannot be read.
#include "video/playback/VolumeEnvelope.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pictavo;
using Points = std::vector<std::vector<double>>;

// Each row builds a fresh envelope with flat level 0.7 and asks it for one time. No row with
// readable points expects 0.7, so that result shows the flat level was used. Halfway works out as
// 0.2 + (2 - 1) / (3 - 1) * 0.8 = 0.6. In the unordered rows, time 4.5 also lies between 0 and 5,
// where interpolation would give 0.9; the expected 0 requires the hold after the last point to win
// over the segment search.
TEST(VolumeEnvelope, InterpolatesBetweenPointsAndHoldsTheEnds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Points points;
        double t, want;
        const char *what;
    } cases[] = {
        {{{1, 0.2}, {3, 1.0}}, 0.5, 0.2, "before the first point"},
        {{{1, 0.2}, {3, 1.0}}, 2, 0.6, "halfway"},
        {{{1, 0.2}, {3, 1.0}}, 5, 1.0, "after the last point"},
        {{{1, 0.2}, {3, 1.0}}, 1, 0.2, "on the first point"},
        {{{0, 0}, {1, 1}, {2, 0}}, 1.5, 0.5, "second segment"},
        {{{0, 0}, {1, 1}, {1, 0.2}, {2, 0}}, 1, 1, "a step: the first segment holding t"},
        {{{0, 0}, {1}, {2, 1}}, 1, 0.5, "a short point in between is stepped over"},
        {{{0, 0.5}, {0, 2}}, 0, 0.5, "two points at one time"},
        {{{0, 2}, {10, 2}}, 5, 2, "above 1 is not limited here"},
        {{}, 3, 0.7, "no points: the flat level"},
        {{{1}, {3, 1}}, 2, 0.7, "first point not a pair"},
        {{{1, 0.2}, {3, 1}, {4}}, 3.5, 0.7, "last point not a pair"},
        {{{1, 0.2}, {3, 1}, {5, 0.4, 9}}, 6, 0.7, "last point of three numbers"},
        {{{0, 0}, {5, 1}, {2, 0.5}, {4, 0}}, 4.5, 0, "out of order: held by the last point"},
        {{{0, 0}, {5, 1}, {2, 0.5}, {4, 0}}, 3, 0.6, "out of order: the first segment holding t"},
        {{{0, nan}, {1, 1}}, 0.5, 0.7, "a number that is no number"},
        {{{1, 0.2}, {3, 1.0}}, nan, 0.7, "a time that is no number"},
    };
    for (const auto &c : cases) {
        const VolumeEnvelope e{0.7, c.points};
        // The tolerance absorbs binary rounding in the interpolation. A NaN result fails too,
        // since its difference compares false with any bound.
        EXPECT_NEAR(e.volumeAt(c.t), c.want, 1e-12) << c.what;
    }
}
