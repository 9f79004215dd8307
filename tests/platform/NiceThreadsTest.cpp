#include "platform/NiceThreads.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace pictavo;

// A lowered thread keeps its level, passes it to the threads it starts, stops at 19, and leaves
// the thread that started it as it was.
TEST(NiceThreads, LoweringIsPerThreadInheritedAndClamped) {
    const int base = NiceThreads::currentLevel();
    int lowered = -100, child = -100, clamped = -100, unchanged = -100;
    std::thread([&] {
        NiceThreads::lower(0);
        unchanged = NiceThreads::currentLevel();
        NiceThreads::lower(3);
        lowered = NiceThreads::currentLevel();
        std::thread([&] { child = NiceThreads::currentLevel(); }).join();
        NiceThreads::lower(100);
        clamped = NiceThreads::currentLevel();
    }).join();
    EXPECT_EQ(unchanged, base);
    EXPECT_EQ(lowered, std::min(19, base + 3));
    EXPECT_EQ(child, lowered);
    EXPECT_EQ(clamped, 19);
    EXPECT_EQ(NiceThreads::currentLevel(), base);
}

// Work that must not hold up the interface runs below the main thread, however many tasks a
// thread of that pool has run before.
TEST(NiceThreads, BehindMainRunsBelowTheMainThread) {
    const int expected = std::min(19, NiceThreads::currentLevel() + NiceThreads::behindMainSteps);
    std::mutex mutex;
    std::vector<int> seen;
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i)
        NiceThreads::behindMain([&] {
            const int level = Dispatch::isMainThread() ? -100 : NiceThreads::currentLevel();
            {
                std::lock_guard lock(mutex);
                seen.push_back(level);
            }
            ++done;
        });
    QElapsedTimer t;
    t.start();
    while (done.load() < 8 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 8u);
    for (int level : seen)
        EXPECT_EQ(level, expected);
}
