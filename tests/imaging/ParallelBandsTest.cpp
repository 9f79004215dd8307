// Row bands over threads.
#include "imaging/ParallelBands.h"

#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace pictavo;

TEST(ParallelBands, EveryRowOnceInConsecutiveBands) {
    struct Case {
        int rows, minRows;
    };
    for (const Case c :
         {Case{1, 1}, Case{7, 1}, Case{1000, 10}, Case{1000, 400}, Case{5, 100}, Case{0, 1}}) {
        std::mutex mutex;
        std::vector<int> seen(std::size_t(std::max(c.rows, 0)), 0);
        std::vector<std::pair<int, int>> bands;
        imaging::forEachBand(c.rows, c.minRows, [&](int first, int end) {
            std::lock_guard lock(mutex);
            bands.emplace_back(first, end);
            for (int y = first; y < end; ++y)
                ++seen[std::size_t(y)];
        });
        for (int y = 0; y < c.rows; ++y)
            ASSERT_EQ(seen[std::size_t(y)], 1) << c.rows << " rows, row " << y;
        EXPECT_EQ(int(bands.size()), c.rows == 0 ? 0 : imaging::bandCount(c.rows, c.minRows));
        for (const auto &[first, end] : bands)
            EXPECT_GE(end - first, std::min(c.rows, c.minRows)) << c.rows << " rows";
    }
}

TEST(ParallelBands, NestedCallsFinishAndFailuresReachTheCaller) {
    // Bands that themselves split work: the pool may be busy with the outer bands, so the inner
    // callers must be able to do all their bands alone.
    std::atomic<long> total{0};
    imaging::forEachBand(64, 1, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            imaging::forEachBand(100, 1, [&](int a, int b) { total += b - a; });
    });
    EXPECT_EQ(total.load(), 64 * 100);

    std::atomic<int> ran{0};
    EXPECT_THROW(imaging::forEachBand(800, 1,
                                      [&](int first, int) {
                                          ++ran;
                                          if (first == 0)
                                              throw std::runtime_error("band failed");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), imaging::bandCount(800, 1)); // the other bands still ran
}

TEST(ParallelBands, PiecesInTheGlobalPoolRunThereOnly) {
    // Qt's raster engine blends in place only on its global pool's threads: a piece run on the
    // calling thread (not one of them) would have its large fills handed over and waited for.
    QThreadPool *const pool = QThreadPool::globalInstance();
    for (const int count : {0, 1, 3, 16}) {
        // Helpers of earlier calls that found no piece left may still hold pool threads for a
        // moment on a loaded machine; with no thread free the caller rightly works alone.
        pool->waitForDone();
        std::mutex mutex;
        std::vector<int> runs(std::size_t(count), 0);
        int outside = 0;
        imaging::forEachPieceInGlobalPool(count, [&](int piece) {
            std::lock_guard lock(mutex);
            ++runs[std::size_t(piece)];
            outside += pool->contains(QThread::currentThread()) ? 0 : 1;
        });
        EXPECT_EQ(runs, std::vector<int>(std::size_t(count), 1)) << count << " pieces";
        EXPECT_EQ(outside, 0) << count << " pieces";
    }

    // Called again from a piece (a split inside a band), and with the pool's every thread
    // taken by such callers: each works through its pieces itself.
    std::atomic<int> inner{0};
    imaging::forEachPieceInGlobalPool(pool->maxThreadCount() + 1, [&](int) {
        imaging::forEachPieceInGlobalPool(8, [&](int) { ++inner; });
    });
    EXPECT_EQ(inner.load(), (pool->maxThreadCount() + 1) * 8);

    std::atomic<int> ran{0};
    EXPECT_THROW(imaging::forEachPieceInGlobalPool(4,
                                                   [&](int piece) {
                                                       ++ran;
                                                       if (piece == 2)
                                                           throw std::runtime_error("piece failed");
                                                   }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 4); // the other pieces still ran
}

TEST(ParallelBands, ABusyGlobalPoolDoesNotHoldThePiecesUp) {
    // Every thread of the pool taken by long work (a text recognition, say): the pieces must not
    // wait for it to end. The blockers are let go after the call, or after 10 s should the call
    // wait for them after all.
    QThreadPool *const pool = QThreadPool::globalInstance();
    std::mutex mutex;
    std::condition_variable changed;
    int blocking = 0;
    bool release = false;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            std::unique_lock lock(mutex);
            ++blocking;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10),
                                     [&] { return blocking == threads; }));
    }
    // With every pool thread held, a piece that waited for the pool would run on one of its
    // threads once a blocker gave up; worked through at once, each runs on the caller.
    const QThread *const caller = QThread::currentThread();
    std::atomic<int> ran{0}, onCaller{0};
    imaging::forEachPieceInGlobalPool(3, [&](int) {
        ++ran;
        onCaller += QThread::currentThread() == caller ? 1 : 0;
    });
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    pool->waitForDone();
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(onCaller.load(), 3);
}
