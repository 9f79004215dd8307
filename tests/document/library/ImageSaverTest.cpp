#include "LibraryFixture.h"

#include "document/library/FilenameDate.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "platform/Utf8.h"

#include <ctime>
#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::LibraryFixture;

// 2025-03-14 09:26:53 in the current time zone.
std::chrono::system_clock::time_point fixedLocalInstant() {
    std::tm tm{};
    tm.tm_year = 2025 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = 9;
    tm.tm_min = 26;
    tm.tm_sec = 53;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

class ImageSaverTest : public LibraryFixture {};

TEST_F(ImageSaverTest, NamesFollowPrefixAndIcuPattern) {
    struct Case {
        const char *prefix;
        const char *pattern;
        const char *expected;
    };
    const Case cases[] = {
        {"", "", "pictavo 2025-03-14 at 09.26.53.png"}, // empty values read as the defaults
        {"Pictavo", "yyyy-MM-dd 'at' HH.mm.ss", "pictavo 2025-03-14 at 09.26.53.png"},
        {"Shot", "yyyyMMdd-HHmmss", "Shot 20250314-092653.png"},
        {"Shot", "EEE d MMM yy h.mm a", "Shot Fri 14 Mar 25 9.26 AM.png"}, // ICU, not Qt syntax
        {"Shot", "''yy''", "Shot '25'.png"},
        // Name parts that would leave the folder or hide the file fall back to the defaults.
        {"../evil", "", "pictavo 2025-03-14 at 09.26.53.png"},
        {"a/b", "", "pictavo 2025-03-14 at 09.26.53.png"},
        {".hidden", "", "pictavo 2025-03-14 at 09.26.53.png"},
        // A date pattern is kept; only what no file name can hold is replaced.
        {"Shot", "yyyy/MM/dd", "Shot 2025-03-14.png"},
        {"Shot", "'../'yyyy", "Shot ..-2025.png"},
    };
    for (const auto &c : cases) {
        Settings::shared().setString(SettingsKeys::filenamePrefix, c.prefix);
        Settings::shared().setString(SettingsKeys::filenameDateFormat, c.pattern);
        EXPECT_EQ(ImageSaver::filename("png", fixedLocalInstant()), c.expected)
            << c.prefix << " / " << c.pattern;
    }
}

TEST(FilenameDateTest, FormatsInTheGivenZoneAndMatchesItsOwnOutput) {
    const double millis = 1741944413000.0; // 2025-03-14T09:26:53Z
    EXPECT_EQ(FilenameDate::format("yyyy-MM-dd 'at' HH.mm.ss", millis, "UTC"),
              "2025-03-14 at 09.26.53");
    EXPECT_EQ(FilenameDate::format("yyyy-MM-dd HH:mm", millis, "Asia/Tokyo"), "2025-03-14 18:26");
    for (const char *pattern :
         {"yyyy-MM-dd 'at' HH.mm.ss", "EEE d MMM yy h.mm a", "''yy''", "yyyy.MM.dd (HH)"}) {
        const auto text = FilenameDate::format(pattern, millis, "UTC");
        ASSERT_TRUE(text) << pattern;
        EXPECT_TRUE(std::regex_match(*text, std::regex(FilenameDate::matchExpression(pattern))))
            << pattern << " -> " << *text;
    }
    EXPECT_FALSE(
        std::regex_match("2025-03-14 at 09-26-53",
                         std::regex(FilenameDate::matchExpression("yyyy-MM-dd 'at' HH.mm.ss"))));
}

TEST_F(ImageSaverTest, UniqueNamesFillTheLowestGap) {
    // A year-only date keeps the name fixed for the length of the test.
    Settings::shared().setString(SettingsKeys::filenameDateFormat, "yyyy");
    const std::string first = ImageSaver::filename("png");
    const std::string base = first.substr(0, first.size() - 4);
    EXPECT_EQ(ImageSaver::uniqueURL("png"), root / first);
    writeFile(root / first);
    writeFile(root / (base + " 3.png"));
    EXPECT_EQ(ImageSaver::uniqueURL("png").filename(), base + " 2.png");
    // Files, folders and dangling links all count as taken.
    fs::create_symlink(outside / "missing", root / (base + " 2.png"));
    fs::create_directory(root / (base + " 4.png"));
    EXPECT_EQ(ImageSaver::uniqueURL("png").filename(), base + " 5.png");
    const auto saved = ImageSaver::save("a", "png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->filename(), base + " 5.png");
}

TEST_F(ImageSaverTest, LongPrefixesAreCutToFitTheNameLimit) {
    // Each prefix alone takes 250 bytes or more; cuts may fall inside a multi-byte character.
    std::string kanji = "a";
    std::string emoji = "ab";
    for (int i = 0; i < 83; ++i)
        kanji += "写";
    for (int i = 0; i < 63; ++i)
        emoji += "😀";
    const std::string prefixes[] = {std::string(250, 'x'), kanji, emoji, std::string(255, 'y')};
    Settings::shared().setString(SettingsKeys::filenameDateFormat, "yyyy-MM-dd 'at' HH.mm.ss");
    for (const auto &prefix : prefixes) {
        SCOPED_TRACE(prefix);
        Settings::shared().setString(SettingsKeys::filenamePrefix, prefix);
        std::vector<fs::path> saved;
        for (int i = 0; i < 3; ++i) {
            const auto url = ImageSaver::save("x", "png");
            ASSERT_TRUE(url);
            saved.push_back(*url);
        }
        for (const auto &url : saved) {
            const std::string name = url.filename().string();
            EXPECT_LE(name.size(), 255u);
            EXPECT_TRUE(isValidUtf8(name));
            EXPECT_EQ(name.substr(0, 8), prefix.substr(0, 8));
            // A movie saved under such a name can still take its edit beside it.
            writeFile(url.parent_path() / ("." + name + ".pvposter.png"));
            const auto copy = HistoryStore::duplicate(url, true);
            ASSERT_TRUE(copy);
            EXPECT_EQ(HistoryStore::sidecarURLs(*copy).size(), 1u);
            EXPECT_EQ(readAll(*copy), "x");
        }
        // The clock may tick between saves; a clash in the same second is numbered.
        EXPECT_NE(saved[0], saved[1]);
        EXPECT_NE(saved[1], saved[2]);
        for (const auto &e : fs::directory_iterator(root))
            fs::remove(e.path());
    }
}

TEST_F(ImageSaverTest, SaveWritesUnderAFreshNameAndNeverThroughALink) {
    const auto a = ImageSaver::save("PNGDATA", "png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->parent_path(), root);
    EXPECT_EQ(readAll(*a), "PNGDATA");
    EXPECT_NE(DebugLog::tail().find("save: wrote .png 7 bytes"), std::string::npos);

    // A link waiting at the next name is left alone; the bytes land under another name.
    const fs::path victim = outside / "victim.txt";
    writeFile(victim, "precious");
    const auto next = ImageSaver::uniqueURL("png");
    fs::create_symlink(victim, next);
    const auto b = ImageSaver::save("NEW", "png");
    ASSERT_TRUE(b);
    EXPECT_NE(*b, next);
    EXPECT_EQ(readAll(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(next));

    EXPECT_FALSE(ImageSaver::save("x", "../png"));
}

// A saved picture is the user's file like any other: its modes are what the umask leaves of
// 0666, whichever umask that is.
TEST_F(ImageSaverTest, ASavedFileGetsTheModesTheUmaskLeaves) {
    const mode_t saved = ::umask(022);
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto &c : cases) {
        ::umask(c.umask);
        const auto file = ImageSaver::save("PNGDATA", "png");
        ASSERT_TRUE(file);
        EXPECT_EQ(fs::status(*file).permissions() & fs::perms::all, fs::perms(c.mode))
            << std::oct << c.umask;
    }
    ::umask(saved);
}

// A name handed out for a later write is not handed out again, whoever asks, until it is
// written or given up; the write never replaces what another program put there meanwhile.
TEST_F(ImageSaverTest, ReservedNamesAreNotTakenTwiceAndTheirWriteReplacesNothing) {
    Settings::shared().setString(SettingsKeys::filenameDateFormat, "yyyy");
    const std::string first = ImageSaver::filename("png");
    const std::string base = first.substr(0, first.size() - 4);
    const auto a = ImageSaver::reserve("png");
    const auto b = ImageSaver::reserve("png");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->filename(), first);
    EXPECT_EQ(b->filename(), base + " 2.png");
    EXPECT_FALSE(fs::exists(*a)) << "nothing lies under a reserved name before its write";
    EXPECT_EQ(ImageSaver::uniqueURL("png").filename(), base + " 3.png");
    const auto saved = ImageSaver::save("other", "png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->filename(), base + " 3.png");

    EXPECT_TRUE(ImageSaver::writeReserved(*a, "PNGDATA"));
    EXPECT_EQ(readAll(*a), "PNGDATA");
    // Another program's file at the second name stays as it is.
    writeFile(*b, "theirs");
    EXPECT_FALSE(ImageSaver::writeReserved(*b, "ours"));
    EXPECT_EQ(readAll(*b), "theirs");

    // Given up unwritten, a name is free again.
    const auto c = ImageSaver::reserve("png");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->filename(), base + " 4.png");
    ImageSaver::release(*c);
    EXPECT_EQ(ImageSaver::uniqueURL("png"), *c);
    EXPECT_FALSE(ImageSaver::reserve("../png"));
}

TEST_F(ImageSaverTest, DirectoryFollowsTheBrowsedSubfolderWhileItExistsInside) {
    fs::create_directories(root / "Work/Sub");
    ASSERT_TRUE(HistoryStore::setCurrentSubfolder("Work/Sub"));
    EXPECT_EQ(ImageSaver::directory(), root / "Work/Sub");
    fs::remove_all(root / "Work/Sub");
    EXPECT_EQ(ImageSaver::directory(), root); // deleted behind our back: the root
    writeFile(root / "Work/Sub");             // now a file
    EXPECT_EQ(ImageSaver::directory(), root);

    // A subfolder that is a link out of the library is not followed.
    fs::create_directory_symlink(outside, root / "away");
    ASSERT_TRUE(HistoryStore::setCurrentSubfolder("away"));
    EXPECT_EQ(ImageSaver::directory(), root);
    for (const char *bad : {"..", "../outside", "/../etc", "a/../../x", "./a"})
        EXPECT_FALSE(HistoryStore::setCurrentSubfolder(std::string(bad))) << bad;
    EXPECT_EQ(HistoryStore::currentSubfolder(), "away");
}

TEST_F(ImageSaverTest, IsInSaveFolder) {
    fs::create_directories(root / "a/b");
    fs::create_directories(base / "Shots2");
    fs::create_directory_symlink(root / "a", outside / "link-in");
    struct Case {
        fs::path path;
        bool inside;
    };
    const Case cases[] = {
        {root / "a/b/x.png", true},
        {root / "x.png", true},
        {root, false},
        {root / "", false},
        {base / "Shots2/x.png", false},
        {outside / "link-in/x.png", true}, // reached through a link into the library
        {root / "../outside/x.png", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageSaver::isInSaveFolder(c.path), c.inside) << c.path;
}

TEST_F(ImageSaverTest, MoveIntoSaveFolderTakesANewNameAndLeavesTheSourceOnFailure) {
    const fs::path temp = outside / "rec.mov";
    writeFile(temp, "MOVIE");
    const auto moved = ImageSaver::moveIntoSaveFolder(temp, "mov");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->parent_path(), root);
    EXPECT_EQ(readAll(*moved), "MOVIE");
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(ImageSaver::moveIntoSaveFolder(outside / "missing.mov", "mov"));
}

} // namespace
} // namespace pictavo
