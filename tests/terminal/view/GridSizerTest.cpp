/*
 * Drives a GridSizer with frame sizes in points and checks the column and row requests that come
 * out. Requests leave through the submit callback given at construction, which the fixture records
 * in a vector, or through the managed callback once one is set. In the managed case nothing is
 * submitted until applyManagedResize is called. The sizer keeps its state through a test, so later
 * expectations build on earlier calls.
 */
#include "terminal/view/GridSizer.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// Cells of 10 × 20 points on an 80 × 25 grid.
class GridSizerTest : public ::testing::Test {
protected:
    GridSizerTest() { sizer.setCellSize(QSizeF(10, 20)); }

    std::vector<GridSizer::Submission> submitted;
    // Declared after `submitted`, so the vector the callback writes to exists before the sizer and
    // outlives it.
    GridSizer sizer{80, 25, [this](const GridSizer::Submission &s) { submitted.push_back(s); }};
};

} // namespace

TEST_F(GridSizerTest, RequestsRecordTheirMinimumsButPassTheAskedSize) {
    // Asking for 1 × 0 records 2 × 1 as the requested size, while the submission still carries the
    // 1 × 0.
    sizer.resize(1, 0);
    EXPECT_EQ(sizer.requestedCols(), 2);
    EXPECT_EQ(sizer.requestedRows(), 1);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].cols, 1);
    EXPECT_EQ(submitted[0].rows, 0);
    EXPECT_EQ(submitted[0].generation, 1u);
    EXPECT_FALSE(submitted[0].clearSelection);
}

TEST_F(GridSizerTest, FrameChanges) {
    struct Case {
        const char *name;
        QSizeF frame;
        bool resized;
        std::int64_t cols, rows;
    };
    // The cases run in order on one sizer. Fractions of a cell are dropped: 805 / 10 gives 80
    // columns and 519 / 20 gives 25 rows, the grid already there. Refused frames leave the 81 × 25
    // of the second case standing. The last case records one column, without the minimum of two
    // that resize() applies.
    const Case cases[] = {
        {"same grid", QSizeF(805, 519), false, 80, 25},
        {"one column more", QSizeF(810, 500), true, 81, 25},
        {"zero frame", QSizeF(0, 0), false, 81, 25},
        {"narrower than a cell", QSizeF(9, 500), false, 81, 25},
        {"lower than a cell", QSizeF(500, 19), false, 81, 25},
        {"smallest grid", QSizeF(10, 20), true, 1, 1},
    };
    std::uint64_t generation = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = submitted.size();
        EXPECT_EQ(sizer.processSizeChange(c.frame), c.resized);
        EXPECT_EQ(submitted.size(), before + (c.resized ? 1 : 0));
        generation += c.resized ? 1 : 0;
        EXPECT_EQ(sizer.requestedGeneration(), generation);
        EXPECT_EQ(sizer.requestedCols(), c.cols);
        EXPECT_EQ(sizer.requestedRows(), c.rows);
        if (c.resized) {
            EXPECT_TRUE(submitted.back().clearSelection);
        }
    }
}

TEST_F(GridSizerTest, HoldAndRelease) {
    sizer.holdGridSize(40, 10);
    ASSERT_EQ(submitted.size(), 1u);
    // The frame has room for 100 × 50 cells, but a held grid ignores it until released.
    EXPECT_FALSE(sizer.processSizeChange(QSizeF(1000, 1000)));
    EXPECT_EQ(sizer.synchronizeToFrame(QSizeF(1000, 1000)), GridSizer::SyncResult::alreadyInSync);
    EXPECT_EQ(sizer.releaseGridSize(QSizeF(1000, 1000)), GridSizer::SyncResult::resized);
    EXPECT_EQ(sizer.requestedCols(), 100);
    EXPECT_EQ(sizer.releaseGridSize(QSizeF(1000, 1000)), GridSizer::SyncResult::alreadyInSync);
    // Five points are less than one cell of 10, so no grid can be worked out yet.
    EXPECT_EQ(sizer.releaseGridSize(QSizeF(5, 1000)), GridSizer::SyncResult::deferred);

    // Without a cell size even a large frame cannot be divided into cells.
    GridSizer unmeasured(80, 25, [](const GridSizer::Submission &) {});
    EXPECT_EQ(unmeasured.releaseGridSize(QSizeF(1000, 1000)), GridSizer::SyncResult::deferred);
}

TEST_F(GridSizerTest, ManagedRequestsCarryTheirArming) {
    std::vector<std::uint64_t> asked;
    sizer.setManagedRequest(
        [&](std::int64_t, std::int64_t, std::uint64_t generation) { asked.push_back(generation); });
    sizer.armRepaintOverflowOnNextResize();
    ASSERT_TRUE(sizer.processSizeChange(QSizeF(900, 500)));
    sizer.resize(70, 20); // not armed: the first arming stays pending
    ASSERT_EQ(asked, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_TRUE(submitted.empty());

    struct Case {
        std::uint64_t generation;
        bool armed;
    };
    // Order matters: generations 2 and 0 must not use up the arming that belongs to request 1. The
    // first apply of 1 takes it, so the second finds none.
    const Case cases[] = {{2, false}, {0, false}, {1, true}, {1, false}};
    for (const Case &c : cases) {
        sizer.applyManagedResize(90, 25, c.generation);
        EXPECT_EQ(submitted.back().armRepaintOverflow, c.armed) << c.generation;
        EXPECT_TRUE(submitted.back().clearSelection);
    }
    EXPECT_EQ(sizer.requestedGeneration(), 2u) << "applying does not count as a request";
}

TEST_F(GridSizerTest, ManagedScrollbackIsClamped) {
    // Scrollback is held between 0 and 100,000 lines.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {250'000, 100'000}, {-5, 0}, {5000, 5000}, {100'000, 100'000}};
    for (const auto &[asked, applied] : cases) {
        sizer.applyManagedResize(80, 25, 0, asked, true, "steadyBar");
        EXPECT_EQ(submitted.back().scrollback, applied);
        EXPECT_EQ(submitted.back().narrowFlags, true);
        EXPECT_EQ(submitted.back().cursorStyle, "steadyBar");
    }
}
