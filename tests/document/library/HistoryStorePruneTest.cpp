#include "LibraryFixture.h"

#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"

#include <QProcess>
#include <QStringList>
#include <limits>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::LibraryFixture;

class HistoryStorePruneTest : public LibraryFixture {
protected:
    // Dates the file the way a user would: `touch -d "<when>"`.
    void touchDate(const fs::path &p, const char *when) {
        const int rc =
            QProcess::execute("touch", {"-h", "-d", when, QString::fromStdString(p.string())});
        ASSERT_EQ(rc, 0) << p;
    }
    void setDays(std::int64_t days) {
        Settings::shared().setInt(SettingsKeys::autoDeleteAfterDays.key, days);
    }
};

TEST_F(HistoryStorePruneTest, TrashesOnlyOldCapturesOfTheAppWithTheirSidecars) {
    const std::string old = "pictavo 2025-01-02 at 10.00.00";
    struct File {
        std::string path;
        const char *when;
        bool trashed;
    };
    const File files[] = {
        {old + ".png", "25 hours ago", true},
        {old + " 2.png", "3 days ago", true},
        {old + ".mov", "25 hours ago", true},
        {"." + old + ".mov.pvproj", "25 hours ago", true}, // sidecars go with their movie
        {"." + old + ".mov.pvposter.png", "1 hour ago", true},
        {"pictavo 2025-06-01 at 08.00.00.png", "1 hour ago", false}, // too young
        {"IMG_1234.jpg", "3 days ago", false},                       // the user's own photo
        {"holiday pictavo 2025-01-02 at 10.00.00.png", "3 days ago", false},
        {old + " のコピー.png", "3 days ago", false}, // not a name the app saves under
        {"pictavo 2025-01-02 at 10-00-00.png", "3 days ago", false}, // another date pattern
        {"sub/" + old + ".png", "3 days ago", false},                // only the root is pruned
        {old + ".txt", "3 days ago", false},
    };
    for (const auto &f : files) {
        writeFile(root / f.path);
        touchDate(root / f.path, f.when);
    }
    fs::create_directory(root / (old + " 3.png")); // a folder named like a capture
    touchDate(root / (old + " 3.png"), "3 days ago");
    writeFile(outside / "photo.png", "mine");
    fs::create_symlink(outside / "photo.png", root / (old + " 4.png"));
    touchDate(root / (old + " 4.png"), "3 days ago");

    int posts = 0;
    const auto token = NotificationCenter::shared().addObserver(
        HistoryStore::didChange, [&](const Notification &) { ++posts; });

    for (const int days : {0, -3}) {
        setDays(days);
        EXPECT_EQ(HistoryStore::pruneOldCaptures(), 0);
    }
    EXPECT_EQ(posts, 0);

    setDays(1);
    EXPECT_EQ(HistoryStore::pruneOldCaptures(), 3);
    EXPECT_EQ(posts, 1);
    for (const auto &f : files) {
        EXPECT_EQ(fs::exists(root / f.path), !f.trashed) << f.path;
        const std::string name = fs::path(f.path).filename().string();
        if (f.trashed) {
            EXPECT_TRUE(hasTrashInfo(name)) << name;
        }
    }
    EXPECT_TRUE(fs::is_directory(root / (old + " 3.png")));
    EXPECT_TRUE(fs::is_symlink(root / (old + " 4.png")));
    EXPECT_EQ(readAll(outside / "photo.png"), "mine");
    EXPECT_NE(DebugLog::tail().find("autoDelete: 3 files → Trash (older than 1d)"),
              std::string::npos);

    // Nothing left to prune: no summary, no notification.
    EXPECT_EQ(HistoryStore::pruneOldCaptures(), 0);
    EXPECT_EQ(posts, 1);
    NotificationCenter::shared().removeObserver(token);
}

TEST_F(HistoryStorePruneTest, FollowsTheConfiguredPrefixAndPattern) {
    // What the app saves under the current settings it prunes; names it did not make stay.
    struct Case {
        std::string prefix;
        const char *pattern;
        std::string notOwn;
    };
    const std::string longPrefix(250, 'p');
    const Case cases[] = {
        {"Grab", "yyyyMMdd-HHmmss", "pictavo 2025-01-02 at 10.00.00.png"},
        {"Grab", "yyyyMMdd-HHmmss", "Grab holiday.png"},
        {"Grab", "yyyy/MM/dd", "Grab 2025-01-02 x.png"},
        // A prefix too long for the name limit is cut in the names, which stay the app's; the
        // same prefix cut elsewhere is not a name the app makes.
        {longPrefix, "yyyy", longPrefix.substr(0, 100) + " 2025.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notOwn);
        Settings::shared().setString(SettingsKeys::filenamePrefix, c.prefix);
        Settings::shared().setString(SettingsKeys::filenameDateFormat, c.pattern);
        const auto first = ImageSaver::save("a", "png");
        const auto second = ImageSaver::save("b", "png"); // numbered when in the same second
        ASSERT_TRUE(first && second);
        writeFile(root / c.notOwn);
        for (const auto &p : {*first, *second, root / c.notOwn})
            touchDate(p, "3 days ago");
        setDays(1);
        EXPECT_EQ(HistoryStore::pruneOldCaptures(), 2);
        EXPECT_FALSE(fs::exists(*first));
        EXPECT_FALSE(fs::exists(*second));
        EXPECT_TRUE(fs::exists(root / c.notOwn));
        fs::remove(root / c.notOwn);
    }
}

TEST_F(HistoryStorePruneTest, HugeDayCountsPruneNothing) {
    const std::string ancient = "pictavo 2001-01-01 at 10.00.00.png";
    const std::string recent = "pictavo 2025-01-02 at 10.00.00.png";
    writeFile(root / ancient);
    writeFile(root / recent);
    touchDate(root / ancient, "2001-01-01");
    touchDate(root / recent, "3 days ago");
    struct Case {
        std::int64_t days;
        int pruned;
    };
    const Case cases[] = {
        {std::numeric_limits<std::int64_t>::max(), 0},
        {std::numeric_limits<std::int64_t>::max() / 86400 + 1, 0}, // days x 86400 overflows
        {10'000'000, 0}, // reaches back before the clock's earliest time
        {130'000, 0},    // just past it (about 356 years)
        {3650 * 3, 0},   // 30 years: neither file is that old
        {3650 * 2, 1},   // 20 years: the one from 2001 is
    };
    for (const auto &c : cases) {
        setDays(c.days);
        EXPECT_EQ(HistoryStore::pruneOldCaptures(), c.pruned) << c.days;
    }
    EXPECT_FALSE(fs::exists(root / ancient));
    EXPECT_TRUE(fs::exists(root / recent));
}

TEST_F(HistoryStorePruneTest, NeverRunsOnTheDesktopWhenTheChosenFolderIsMissing) {
    const fs::path onDesktop = Folders::desktop() / "pictavo 2025-01-02 at 10.00.00.png";
    writeFile(onDesktop);
    touchDate(onDesktop, "3 days ago");
    Settings::shared().setString(SettingsKeys::exportDirectory, (base / "unplugged").string());
    ASSERT_EQ(Settings::shared().exportDirectory(), Folders::desktop());
    setDays(1);
    EXPECT_EQ(HistoryStore::pruneOldCaptures(), 0);
    EXPECT_TRUE(fs::exists(onDesktop));
    fs::remove(onDesktop);
}

} // namespace
} // namespace pictavo
