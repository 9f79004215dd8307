/*
 * Checks the temporary files behind the cards against the real file system: their modes, their
 * separate folders, the names that are refused and the clearing of old entries. Small helpers read
 * a path's mode and set its age, and the tests combine them with write(), folder() and
 * removeStale(). The tests work below one root in XDG_RUNTIME_DIR, so the one that swaps this root
 * for a link takes the link away before it ends.
 */
#include "panels/QuickAccessOverlayTempFiles.h"

#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

// Uses lstat so that a link would report its own mode and not that of its target. The mask 07777
// keeps the set-id and sticky bits, so a comparison with 0700 fails on those too.
mode_t tempFilesMode(const fs::path &p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

void tempFilesAge(const fs::path &p, std::chrono::hours age) {
    const auto when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(p.c_str(), &times), 0);
}

TEST(QuickAccessOverlayTempFiles, FilesArePrivateAndNeverShared) {
    const auto a =
        QuickAccessOverlayTempFiles::write("first", "Pictavo 2026-01-02 at 10.00.00.png");
    const auto b =
        QuickAccessOverlayTempFiles::write("second", "Pictavo 2026-01-02 at 10.00.00.png");
    ASSERT_TRUE(a && b);
    // Two cards made in the same second keep their own files under the same friendly name.
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->filename(), b->filename());
    QFile fa(QString::fromStdString(a->string()));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), "first");
    EXPECT_EQ(tempFilesMode(*a), 0600u);
    // The layout is root, then a folder per written file, then the friendly name, hence the two
    // steps up.
    const fs::path root = a->parent_path().parent_path();
    EXPECT_EQ(root, fs::path(std::getenv("XDG_RUNTIME_DIR")) / "pictavo");
    EXPECT_EQ(tempFilesMode(root), 0700u);
    EXPECT_EQ(tempFilesMode(a->parent_path()), 0700u);
}

TEST(QuickAccessOverlayTempFiles, NamesThatLeaveTheFolderAreRefused) {
    for (const char *name : {"", ".", "..", "../escape.png", "a/b.png"})
        EXPECT_FALSE(QuickAccessOverlayTempFiles::write("x", name)) << name;
}

TEST(QuickAccessOverlayTempFiles, AFolderLeftOpenIsMadePrivateAndALinkIsRefused) {
    const auto dir = QuickAccessOverlayTempFiles::folder();
    ASSERT_TRUE(dir);
    ::chmod(dir->c_str(), 0755);
    ASSERT_TRUE(QuickAccessOverlayTempFiles::folder());
    EXPECT_EQ(tempFilesMode(*dir), 0700u);

    // Someone planted a link to a folder of their choosing.
    const fs::path elsewhere = dir->parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The link can take this path only once the real folder is gone.
    fs::remove_all(*dir);
    fs::create_directory_symlink(elsewhere, *dir);
    std::string error;
    EXPECT_FALSE(QuickAccessOverlayTempFiles::folder(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(QuickAccessOverlayTempFiles::write("x", "a.png"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(*dir);
}

TEST(QuickAccessOverlayTempFiles, OnlyEntriesOlderThanADayAreRemoved) {
    const auto old = QuickAccessOverlayTempFiles::write("old", "old.png");
    const auto recent = QuickAccessOverlayTempFiles::write("recent", "recent.png");
    ASSERT_TRUE(old && recent);
    // Ages the folder around the file, after the write, because creating the file would set the
    // folder's time to now. 25 and 23 hours lie on either side of the one-day limit.
    tempFilesAge(old->parent_path(), std::chrono::hours(25));
    tempFilesAge(recent->parent_path(), std::chrono::hours(23));
    EXPECT_GE(QuickAccessOverlayTempFiles::removeStale(), 1);
    EXPECT_FALSE(fs::exists(*old));
    EXPECT_TRUE(fs::exists(*recent));
}

} // namespace
