#include "platform/NiceThreads.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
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

// Work still running when the test program ends: it must finish while the application object is
// still there (the GUI library's pools and caches go with it). The child run below is this same
// binary; it starts the work and returns at once, and the work notes what it found.
TEST(NiceThreadsAtExit, RunningWorkFinishesBeforeTheApplicationGoes) {
    const QByteArray marker = qgetenv("PICTAVO_NICE_EXIT_MARKER");
    if (!marker.isEmpty()) {
        const std::string path = marker.toStdString();
        NiceThreads::behindMain([path] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::FILE *f = std::fopen(path.c_str(), "w");
            if (!f)
                return;
            std::fputs(QCoreApplication::instance() ? "alive" : "gone", f);
            std::fclose(f);
        });
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("marker"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PICTAVO_NICE_EXIT_MARKER"), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=NiceThreadsAtExit.*")});
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the work never finished";
    EXPECT_EQ(f.readAll(), QByteArray("alive"));
}
