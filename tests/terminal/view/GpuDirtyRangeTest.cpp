#include "terminal/view/gpu/GpuDirtyRange.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using Lines = GpuDirtyRange::Lines;

// Damaged viewport rows turned into the ring's lines: shifted by the top line, clipped to the
// ring, and the whole screen for a range outside it (a full invalidation reports the row count
// as its end).
TEST(GpuDirtyRange, DamagedRowsBecomeRingLines) {
    struct Case {
        const char *name;
        std::int64_t start, end, rows, yDisp, count;
        std::optional<Lines> expected;
    };
    const Case cases[] = {
        {"one row on the live screen", 3, 3, 24, 100, 124, Lines{103, 103}},
        {"a band", 2, 5, 24, 0, 24, Lines{2, 5}},
        {"full invalidation", 0, 24, 24, 76, 100, Lines{76, 99}},
        {"start past end", 5, 2, 24, 10, 100, Lines{10, 33}},
        {"negative start", -1, 2, 24, 10, 100, Lines{10, 33}},
        {"ring shorter than the screen", 0, 23, 24, 0, 5, Lines{0, 4}},
        {"rows past the ring", 10, 12, 24, 0, 5, Lines{4, 4}},
        {"full invalidation, ring shorter", 0, 24, 24, 0, 5, Lines{0, 4}},
        {"empty ring", 0, 0, 24, 0, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GpuDirtyRange::ofDamage(c.start, c.end, c.rows, c.yDisp, c.count), c.expected)
            << c.name;
}

// Updates before a frame widen what it builds again; the frame takes it, and the next finds
// nothing.
TEST(GpuDirtyRange, UpdatesWidenItUntilAFrameTakesIt) {
    GpuDirtyRange dirty;
    EXPECT_EQ(dirty.take(), std::nullopt);
    dirty.add(std::nullopt);
    EXPECT_EQ(dirty.pending(), std::nullopt);
    dirty.add(Lines{40, 41});
    dirty.add(Lines{12, 12});
    dirty.add(std::nullopt);
    EXPECT_EQ(dirty.pending(), (Lines{12, 41}));
    EXPECT_EQ(dirty.take(), (Lines{12, 41}));
    EXPECT_EQ(dirty.pending(), std::nullopt);
    EXPECT_EQ(dirty.take(), std::nullopt);
}
