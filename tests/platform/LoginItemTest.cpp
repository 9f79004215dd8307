#include "platform/LoginItem.h"
#include "platform/DesktopEntry.h"
#include "platform/Folders.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// XDG_CONFIG_HOME pointed at a folder of its own for one test, put back after it.
class TemporaryConfigHome {
public:
    TemporaryConfigHome() : saved_(std::getenv("XDG_CONFIG_HOME") ?: "") {
        folder_ = test::tempHome() / ("config-" + std::to_string(++count_));
        fs::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~TemporaryConfigHome() { setenv("XDG_CONFIG_HOME", saved_.c_str(), 1); }
    const fs::path &folder() const { return folder_; }

private:
    std::string saved_;
    fs::path folder_;
    static inline int count_ = 0;
};

} // namespace

TEST(DesktopEntry, ExecQuotesOneArgumentAsTheFormatAsks) {
    struct Case {
        const char *program;
        const char *quoted;
    } cases[] = {
        {"/usr/bin/pictavo", R"("/usr/bin/pictavo")"},
        {"/opt/my apps/pictavo", R"("/opt/my apps/pictavo")"},
        // ", ` and $ take one backslash, which the string rules then double.
        {"/opt/a\"b`c$d", R"("/opt/a\\"b\\`c\\$d")"},
        // A backslash becomes two for the quoting and four after the string rules.
        {"/opt/a\\b", R"("/opt/a\\\\b")"},
        // "%" would start a field code.
        {"/opt/100%/pictavo", R"("/opt/100%%/pictavo")"},
        // A line break would end the entry's line and start a key of its own.
        {"/opt/x\nHidden=true", R"("/opt/xHidden=true")"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopEntry::execQuoted(c.program), c.quoted) << c.program;
}

TEST(LoginItem, TheEntryIsInTheAutostartFolderOfTheConfigHome) {
    TemporaryConfigHome home;
    EXPECT_EQ(LoginItem::entryPath(), home.folder() / "autostart" / "com.zantrel.Pictavo.desktop");
    const std::string text = LoginItem::entryText("/usr/bin/pictavo");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    for (const char *line : {"\nType=Application\n", "\nExec=\"/usr/bin/pictavo\"\n",
                             "\nX-GNOME-Autostart-enabled=true\n", "\nIcon=com.zantrel.Pictavo\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_TRUE(LoginItem::entryStarts(text));
}

TEST(LoginItem, AnEntryStartsUnlessTheDesktopIsToldNot) {
    struct Case {
        const char *text;
        bool starts;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=pictavo\n", true},
        {"[Desktop Entry]\nExec=pictavo\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=pictavo\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=pictavo\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=pictavo\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\r\nExec=pictavo\r\nX-GNOME-Autostart-enabled=false\r\n", false},
        // Keys of another group, or that only begin like ours, do not count.
        {"[Desktop Entry]\nExec=pictavo\n[Desktop Action a]\nHidden=true\n", true},
        {"[Desktop Entry]\nExec=pictavo\nHiddenness=true\n", true},
        {"not an entry\nExec=pictavo\n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoginItem::entryStarts(c.text), c.starts) << c.text;
}

TEST(LoginItem, TurningItOnAndOffWritesAndRemovesTheEntry) {
    TemporaryConfigHome home;
    const fs::path entry = LoginItem::entryPath();
    EXPECT_FALSE(LoginItem::isEnabled());

    std::string why;
    ASSERT_TRUE(LoginItem::setEnabled(true, &why)) << why;
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_TRUE(LoginItem::isEnabled());
    // The entry starts this program, by its absolute path.
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    ASSERT_FALSE(program.empty());
    EXPECT_NE(fileText(entry).find("\nExec=" + DesktopEntry::execQuoted(program) + "\n"),
              std::string::npos)
        << fileText(entry);
    // Written atomically: nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), {}), 1);

    ASSERT_TRUE(LoginItem::setEnabled(false, &why)) << why;
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(LoginItem::isEnabled());
    // Turning off what is off is no failure.
    EXPECT_TRUE(LoginItem::setEnabled(false, &why)) << why;
}

TEST(LoginItem, TheEntryOfEarlierVersionsCountsAndGoesWithTheSwitch) {
    TemporaryConfigHome home;
    const fs::path earlier = home.folder() / "autostart" / "pictavo.desktop";
    fs::create_directories(earlier.parent_path());
    std::ofstream(earlier) << "[Desktop Entry]\nType=Application\nExec=pictavo\n";
    EXPECT_TRUE(LoginItem::isEnabled());
    // On: one entry only, else the desktop would start two copies.
    ASSERT_TRUE(LoginItem::setEnabled(true));
    EXPECT_TRUE(fs::exists(LoginItem::entryPath()));
    EXPECT_FALSE(fs::exists(earlier));

    std::ofstream(earlier) << "[Desktop Entry]\nType=Application\nExec=pictavo\n";
    ASSERT_TRUE(LoginItem::setEnabled(false));
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_FALSE(fs::exists(LoginItem::entryPath()));
    EXPECT_FALSE(LoginItem::isEnabled());
}
