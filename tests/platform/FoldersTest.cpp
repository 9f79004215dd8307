/*
 * Compares the folders derived from the environment with paths below the temporary home, while
 * XDG_CACHE_HOME and user-dirs.dirs are rewritten between calls.
 */
#include "platform/Folders.h"

#include "TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;
namespace fs = std::filesystem;

TEST(Folders, FollowTheXdgVariablesAndTheirFallbacks) {
    const fs::path home = test::tempHome();
    EXPECT_EQ(Folders::bundleIdentifierFolder(), home / ".local/share/com.zantrel.Pictavo");
    EXPECT_EQ(Folders::productFolder(), home / ".local/share/Pictavo");
    EXPECT_EQ(Folders::defaultsFile(), home / ".config/com.zantrel.Pictavo/defaults.json");
    EXPECT_EQ(Folders::logsFolder(), home / ".local/state/Pictavo/Logs");

    const std::string saved = std::getenv("XDG_CACHE_HOME");
    // A relative value counts as unset, so this gives the same .cache fallback as unsetenv below.
    // The saved value goes back last because the environment outlives the test.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    EXPECT_EQ(Folders::cacheHome(), home / ".cache");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(Folders::cacheFolder(), home / ".cache/com.zantrel.Pictavo");
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

TEST(Folders, DesktopComesFromUserDirs) {
    const fs::path home = test::tempHome();
    const fs::path dirs = Folders::configHome() / "user-dirs.dirs";
    EXPECT_EQ(Folders::desktop(), home / "Desktop");
    struct Case {
        const char *line;
        fs::path expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", home / "Schreibtisch"},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"", home / "Desktop"}, // the home folder itself is refused
    };
    for (const auto &c : cases) {
        // The stream is a temporary: the file is flushed and closed before desktop() reads it, and
        // each pass replaces the previous case's text.
        std::ofstream(dirs) << "# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n" << c.line << "\n";
        EXPECT_EQ(Folders::desktop(), c.expected) << c.line;
    }
    fs::remove(dirs);
}
