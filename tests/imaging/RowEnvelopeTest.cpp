// The nearest point along one pixel row, found from the lower envelope of the distances: every
// pixel must get the point a direct search gives, exact ties included (to the lower rank), however
// many points tie at one pixel centre.
#include "imaging/RowEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace pictavo::imaging;

namespace {

// The cell of every pixel of the row from its runs.
std::vector<std::uint32_t> labelsOf(const std::vector<CellRun> &runs, int width) {
    std::vector<std::uint32_t> labels;
    std::uint32_t x = 0;
    for (const CellRun &r : runs) {
        EXPECT_GT(r.end, x) << "empty or backward run";
        for (; x < r.end; ++x)
            labels.push_back(r.cell);
    }
    EXPECT_EQ(x, std::uint32_t(width)) << "the runs do not cover the row";
    return labels;
}

// The nearest point to each pixel centre by direct search, ties to the lower rank.
std::vector<std::uint32_t> directLabels(const std::vector<EnvelopePoint> &points, int width,
                                        std::int64_t half, std::int64_t Y) {
    std::vector<std::uint32_t> labels;
    for (int x = 0; x < width; ++x) {
        const std::int64_t X = (2 * std::int64_t(x) + 1) * half;
        std::int64_t best = INT64_MAX;
        std::uint32_t cell = 0;
        for (const EnvelopePoint &p : points) {
            const std::int64_t dx = X - p.x, dy = Y - p.y, d = dx * dx + dy * dy;
            if (d < best || (d == best && p.cell < cell)) {
                best = d;
                cell = p.cell;
            }
        }
        labels.push_back(cell);
    }
    return labels;
}

std::vector<std::uint32_t> envelopeLabels(std::vector<EnvelopePoint> points, int width,
                                          std::int64_t half, std::int64_t Y) {
    std::stable_sort(points.begin(), points.end(),
                     [](const EnvelopePoint &a, const EnvelopePoint &b) { return a.x < b.x; });
    RowEnvelope envelope;
    envelope.build(points.data(), int(points.size()), Y);
    std::vector<CellRun> runs;
    envelope.appendRuns(width, half, runs);
    return labelsOf(runs, width);
}

} // namespace

// Units of half a pixel (pixel centres at odd X, the row at Y = 1): points on whole units tie
// exactly wherever two, three or four of them lie on a circle about a pixel centre.
TEST(RowEnvelope, TiesAtAPixelCentreGoToTheLowerRank) {
    struct Case {
        const char *what;
        std::vector<EnvelopePoint> points;
    };
    // Pixel 2 has its centre at X = 5; (5 ± 3, 1 ± 4) and (5 ± 5, 1) all lie 5 units from it.
    const Case cases[] = {
        {"two, the left one ranked first", {{2, 5, 0}, {8, 5, 1}}},
        {"two, the right one ranked first", {{2, 5, 1}, {8, 5, 0}}},
        {"three, the middle one ranked first (a piece of no width)",
         {{0, 1, 1}, {8, -3, 0}, {10, 1, 2}}},
        {"three, the left one ranked first", {{0, 1, 0}, {2, -3, 1}, {10, 1, 2}}},
        {"three, the right one ranked first", {{0, 1, 1}, {2, -3, 2}, {10, 1, 0}}},
        {"four on one circle", {{0, 1, 3}, {2, 5, 2}, {8, -3, 1}, {10, 1, 0}}},
        {"four on one circle, middle ranks first", {{0, 1, 3}, {2, 5, 0}, {8, -3, 1}, {10, 1, 2}}},
        {"one place, two points", {{6, 4, 1}, {6, 4, 0}, {20, 1, 2}}},
        {"one column, the farther ranked first", {{6, 9, 0}, {6, 3, 1}, {20, 1, 2}}},
        {"a single point", {{-40, 30, 7}}},
        {"all far off the row's ends", {{-90, 0, 0}, {-70, 2, 1}, {60, 0, 2}, {75, 1, 3}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(envelopeLabels(c.points, 12, 1, 1), directLabels(c.points, 12, 1, 1)) << c.what;
}

// Random points on a coarse grid, so that exact ties (two-, three- and more-way) are frequent,
// in units of half a pixel and of 1/256: every pixel as a direct search gives it.
TEST(RowEnvelope, AgreesWithADirectSearch) {
    std::mt19937 random(4242);
    for (int round = 0; round < 3000; ++round) {
        const bool coarse = round % 3 != 2;
        const std::int64_t half = coarse ? 1 : 128;
        const int width = 1 + int(random() % 40);
        const int spread = coarse ? 3 + int(random() % 12) : 256 * 8;
        const int count = 1 + int(random() % 24);
        std::vector<EnvelopePoint> points;
        for (int k = 0; k < count; ++k) {
            const int x = int(random() % std::uint32_t(2 * width * half + 2 * spread)) - spread;
            const int y = int(random() % std::uint32_t(2 * spread + 1)) - spread;
            points.push_back({x, y, std::uint32_t(random() % 1000)});
        }
        const std::int64_t Y = coarse ? 2 * int(random() % 5) + 1 : 128;
        ASSERT_EQ(envelopeLabels(points, width, half, Y), directLabels(points, width, half, Y))
            << "round " << round;
    }
}
