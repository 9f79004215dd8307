#include "kit/hosting/BackingStorePrefault.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace pictavo;

namespace {

const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));

// The pages of [begin, begin + bytes) that are in memory, by mincore.
std::size_t residentPages(const void *begin, std::size_t bytes) {
    const auto from = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(begin) + bytes - from;
    std::vector<unsigned char> in((length + page - 1) / page);
    if (mincore(reinterpret_cast<void *>(from), length, in.data()) != 0)
        return 0;
    std::size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

// Shared anonymous memory: shmem, as the display server's shared segment is.
struct SharedPages : ::testing::Test {
    static constexpr std::size_t count = 200; // more than one of the populating steps
    unsigned char *base = nullptr;
    void SetUp() override {
        void *m =
            mmap(nullptr, count * page, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(m, MAP_FAILED);
        base = static_cast<unsigned char *>(m);
    }
    void TearDown() override { munmap(base, count * page); }
};

} // namespace

TEST_F(SharedPages, PopulatesEveryPageOfAnUnalignedRangeAndKeepsWhatTheyHold) {
    // Two pages already written (the main thread may have painted some), the rest never touched.
    std::memset(base + 3 * page, 0x5a, page);
    std::memset(base + 150 * page + 7, 0xc3, 100);
    ASSERT_EQ(residentPages(base, count * page), 2u);
    // From inside the first page to inside the last: both ends' pages count.
    ASSERT_TRUE(BackingStorePrefault::populate(base + 100, count * page - 200));
    EXPECT_EQ(residentPages(base, count * page), count);
    for (std::size_t i = 0; i < page; ++i)
        ASSERT_EQ(base[3 * page + i], 0x5a) << i;
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ(base[150 * page + 7 + i], 0xc3) << i;
    EXPECT_EQ(base[0], 0);
    EXPECT_EQ(base[count * page - 1], 0);
}

TEST_F(SharedPages, RefusesWhatItCannotPopulateForWriting) {
    EXPECT_FALSE(BackingStorePrefault::populate(nullptr, page));
    EXPECT_FALSE(BackingStorePrefault::populate(base, 0));
    ASSERT_EQ(mprotect(base, count * page, PROT_READ), 0);
    EXPECT_FALSE(BackingStorePrefault::populate(base, count * page));
    EXPECT_EQ(residentPages(base, count * page), 0u);
}

// The range split among the workers: every part populated, each page's content kept, and a part
// the kernel refuses makes the whole answer false.
TEST_F(SharedPages, PopulatesInTheBackgroundEveryPartOfTheRange) {
    std::memset(base + 197 * page, 0x3c, page); // in the last worker's part
    const auto done = BackingStorePrefault::populateInBackground(base + 10, count * page - 20);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(done.get());
    EXPECT_EQ(residentPages(base, count * page), count);
    for (std::size_t i = 0; i < page; ++i)
        ASSERT_EQ(base[197 * page + i], 0x3c) << i;
}

TEST_F(SharedPages, AnswersFalseInTheBackgroundWhenAPartIsRefused) {
    // The first half writable, the second read-only: the workers of the second half fail.
    ASSERT_EQ(mprotect(base + (count / 2) * page, (count / 2) * page, PROT_READ), 0);
    const auto done = BackingStorePrefault::populateInBackground(base, count * page);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(done.get());
    EXPECT_EQ(residentPages(base + (count / 2) * page, (count / 2) * page), 0u);
}

TEST(BackingStorePrefaultTest, LeavesAPlatformWithoutAKeptImageAlone) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        GTEST_SKIP() << "the xcb case is BackingStorePrefaultX11Test";
    QWidget window;
    window.resize(320, 200);
    window.winId();
    EXPECT_FALSE(BackingStorePrefault::start(window).has_value());
}

// On X: the window's store is sized to the window before its first paint, and every page of
// the pixels the first paint writes is in memory once the workers are done.
TEST(BackingStorePrefaultX11Test, SizesTheStoreAndPopulatesItsPixels) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.resize(1000, 700);
    window.winId(); // the native window and its store, as a show makes them
    const auto done = BackingStorePrefault::start(window);
    ASSERT_TRUE(done.has_value());
    ASSERT_EQ(done->wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(done->get());
    QBackingStore *store = window.backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), window.size());
    const auto *image = static_cast<const QImage *>(store->paintDevice());
    ASSERT_FALSE(image->isNull());
    EXPECT_GE(image->width(), 1000);
    const std::size_t bytes = std::size_t(image->sizeInBytes());
    EXPECT_EQ(
        residentPages(image->constBits(), bytes),
        (bytes + (reinterpret_cast<std::uintptr_t>(image->constBits()) & (page - 1)) + page - 1) /
            page);
}
