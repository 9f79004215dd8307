#include "platform/UserFileRead.h"

#include "FifoTrap.h"
#include "TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using Failure = UserFileRead::Failure;

// The one check every reader of a path from outside asks first: a regular file this process can
// open, of at most the reader's limit. Nothing of it waits on the file, so a FIFO without a
// writer is answered at once; reading agrees with checking.
TEST(UserFileRead, TheCheckAndTheReadAgreeAndNeverWait) {
    test::FifoTrap fifo("movie.mp4");
    ASSERT_TRUE(fifo.made());
    const fs::path dir = fifo.path().parent_path();
    std::ofstream(dir / "ten.bin") << "0123456789";
    fs::create_symlink(dir / "ten.bin", dir / "link.bin");
    fs::create_symlink(fifo.path(), dir / "link-to-fifo.mp4");
    struct Case {
        fs::path path;
        std::int64_t limit;
        std::optional<Failure> failure;
    } cases[] = {
        {dir / "ten.bin", 10, std::nullopt},
        {dir / "link.bin", 10, std::nullopt},
        {dir / "ten.bin", 9, Failure::tooLarge},
        {dir / "ten.bin", -1, Failure::tooLarge},
        {fifo.path(), 1 << 20, Failure::notRegularFile},
        {dir / "link-to-fifo.mp4", 1 << 20, Failure::notRegularFile},
        {"/dev/zero", 1 << 20, Failure::notRegularFile},
        {dir, 1 << 20, Failure::notRegularFile},
        {dir / "missing", 1 << 20, Failure::unreadable},
    };
    for (const Case &c : cases) {
        std::optional<Failure> checked;
        UserFileRead::Result read;
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] {
            checked = UserFileRead::check(c.path, c.limit);
            read = UserFileRead::read(c.path, c.limit);
        })) << c.path;
        EXPECT_EQ(checked, c.failure) << c.path;
        EXPECT_EQ(read.bytes.has_value(), !c.failure) << c.path;
        if (c.failure && !read.bytes) {
            EXPECT_EQ(read.failure, *c.failure) << c.path;
        }
    }
    EXPECT_STREQ(UserFileRead::describe(Failure::notRegularFile), "not a regular file");
}

} // namespace
} // namespace pictavo
