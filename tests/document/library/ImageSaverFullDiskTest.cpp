// A save that runs out of room leaves nothing behind under any name.
#include "LibraryFixture.h"

#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::LibraryFixture;

class ImageSaverFullDiskTest : public LibraryFixture {
protected:
    void expectFailedSaveLeavesNothing(const fs::path &folder) {
        const std::string big(1 << 20, 'P');
        EXPECT_FALSE(ImageSaver::save(big, "png"));
        EXPECT_TRUE(HistoryStore::recent(10).empty());
        EXPECT_TRUE(fs::is_empty(folder)) << "no partial or temporary file is left";
        // A capture that fits still saves afterwards.
        const auto small = ImageSaver::save("small", "png");
        ASSERT_TRUE(small);
        EXPECT_EQ(readAll(*small), "small");
    }
};

TEST_F(ImageSaverFullDiskTest, OnASmallTmpfs) {
    const fs::path mountPoint = base / "small";
    fs::create_directories(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
    Settings::shared().setString(SettingsKeys::exportDirectory, mountPoint.string());
    expectFailedSaveLeavesNothing(mountPoint);
    ::umount2(mountPoint.c_str(), MNT_DETACH);
}

TEST_F(ImageSaverFullDiskTest, AtTheFileSizeLimit) {
    // Where mounting is not allowed, the process's file size limit fails the write the same way.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    expectFailedSaveLeavesNothing(root);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

} // namespace
} // namespace pictavo
