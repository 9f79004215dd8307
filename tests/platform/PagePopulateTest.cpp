#include "platform/PagePopulate.h"
#include "ResidentPages.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace pictavo;
using pictavo::test::residentPages;

namespace {

const std::size_t page = test::pageBytes();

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
    ASSERT_TRUE(PagePopulate::populate(base + 100, count * page - 200));
    EXPECT_EQ(residentPages(base, count * page), count);
    for (std::size_t i = 0; i < page; ++i)
        ASSERT_EQ(base[3 * page + i], 0x5a) << i;
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ(base[150 * page + 7 + i], 0xc3) << i;
    EXPECT_EQ(base[0], 0);
    EXPECT_EQ(base[count * page - 1], 0);
}

TEST_F(SharedPages, RefusesWhatItCannotPopulateForWriting) {
    EXPECT_FALSE(PagePopulate::populate(nullptr, page));
    EXPECT_FALSE(PagePopulate::populate(base, 0));
    ASSERT_EQ(mprotect(base, count * page, PROT_READ), 0);
    EXPECT_FALSE(PagePopulate::populate(base, count * page));
    EXPECT_EQ(residentPages(base, count * page), 0u);
}

// The range split among the workers: every part populated, each page's content kept, and a part
// the kernel refuses makes the whole answer false.
TEST_F(SharedPages, PopulatesInTheBackgroundEveryPartOfTheRange) {
    std::memset(base + 197 * page, 0x3c, page); // in the last worker's part
    const auto done = PagePopulate::inBackground(base + 10, count * page - 20);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(done.get());
    EXPECT_EQ(residentPages(base, count * page), count);
    for (std::size_t i = 0; i < page; ++i)
        ASSERT_EQ(base[197 * page + i], 0x3c) << i;
}

TEST_F(SharedPages, AnswersFalseInTheBackgroundWhenAPartIsRefused) {
    // The first half writable, the second read-only: the workers of the second half fail.
    ASSERT_EQ(mprotect(base + (count / 2) * page, (count / 2) * page, PROT_READ), 0);
    const auto done = PagePopulate::inBackground(base, count * page);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(done.get());
    EXPECT_EQ(residentPages(base + (count / 2) * page, (count / 2) * page), 0u);
}
