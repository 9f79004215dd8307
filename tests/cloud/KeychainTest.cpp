#include "platform/Keychain.h"
#include "KeychainWait.h"
#include "TestEnvironment.h"
#include "platform/Defaults.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::inKeychainStore;
using test::storedInKeychain;

std::string fileText(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class KeychainFileTest : public testing::Test {
protected:
    void SetUp() override {
        Keychain::useStore(Keychain::Store::file);
        std::error_code ec;
        fs::remove(Keychain::filePath(), ec);
    }
};

TEST_F(KeychainFileTest, ItemsAreSetReplacedAndRemovedInAPrivateFile) {
    EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt);
    ASSERT_TRUE(storedInKeychain("first", "cloudToken"));
    ASSERT_TRUE(storedInKeychain("a@b.c", "cloudEmail"));
    EXPECT_EQ(inKeychainStore("cloudToken"), "first");
    ASSERT_TRUE(storedInKeychain("second", "cloudToken"));
    EXPECT_EQ(inKeychainStore("cloudToken"), "second");
    EXPECT_EQ(inKeychainStore("cloudEmail"), "a@b.c");
    ASSERT_TRUE(storedInKeychain(std::string(), "cloudTier"));
    EXPECT_EQ(inKeychainStore("cloudTier"), ""); // the empty value is a value
    ASSERT_TRUE(storedInKeychain(std::nullopt, "cloudTier"));
    EXPECT_EQ(inKeychainStore("cloudTier"), std::nullopt);
    Keychain::remove("cloudToken");
    Keychain::remove("cloudToken"); // a missing item is no error
    EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt);
    EXPECT_EQ(inKeychainStore("cloudEmail"), "a@b.c");
    // A write is read back at once, before the store has it, and is in the file once the
    // queue is drained.
    Keychain::set("third", "cloudTier");
    EXPECT_EQ(Keychain::get("cloudTier"), "third");
    ASSERT_TRUE(Keychain::flush());
    EXPECT_NE(fileText(Keychain::filePath()).find("\"third\""), std::string::npos);
    Keychain::remove("cloudTier");

    struct stat st {};
    ASSERT_EQ(::lstat(Keychain::filePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A file widened by someone else is made private again on the next read.
    fs::permissions(Keychain::filePath(), fs::perms(0644));
    EXPECT_EQ(inKeychainStore("cloudEmail"), "a@b.c");
    ASSERT_EQ(::lstat(Keychain::filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(KeychainFileTest, ALinkInThePlaceOfTheFileIsNotFollowed) {
    const fs::path elsewhere = test::tempHome() / "planted.json";
    std::ofstream(elsewhere) << R"({"cloudToken":"planted"})";
    fs::create_directories(Keychain::filePath().parent_path());
    fs::create_symlink(elsewhere, Keychain::filePath());
    EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt);
    ASSERT_TRUE(storedInKeychain("mine", "cloudToken"));
    EXPECT_FALSE(fs::is_symlink(Keychain::filePath()));
    EXPECT_EQ(fileText(elsewhere), R"({"cloudToken":"planted"})");
    EXPECT_EQ(inKeychainStore("cloudToken"), "mine");
}

TEST_F(KeychainFileTest, TextThatIsNoUtf8IsNotStoredAndABrokenFileReadsEmpty) {
    EXPECT_FALSE(storedInKeychain(std::string("\xff\xfe"), "cloudToken"));
    EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt);
    // A file that is no JSON object reads as empty, and the next write starts a new one.
    fs::create_directories(Keychain::filePath().parent_path());
    std::ofstream(Keychain::filePath()) << "{\"cloudToken\":\"\xff\"}";
    EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt);
    ASSERT_TRUE(storedInKeychain("ok", "cloudEmail"));
    EXPECT_EQ(inKeychainStore("cloudEmail"), "ok");
}

// A file the reader refuses (nested too deep for a tree, longer than the store's bound, no JSON)
// reads as empty; the next write keeps it beside the new one instead of replacing it, so
// whatever the user had in it is not lost.
TEST_F(KeychainFileTest, AFileTheReaderRefusesIsKeptAsideAtTheNextWrite) {
    const std::string deep =
        "{\"cloudToken\":\"t\",\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
    const std::string huge = "{\"cloudToken\":\"" + std::string(2u << 20, 'a') + "\"}";
    const struct {
        const char *label;
        std::string text;
    } cases[] = {{"deep", deep}, {"huge", huge}, {"no json", "{\"cloudToken\":"}};
    for (const auto &c : cases) {
        const fs::path file = Keychain::filePath();
        const fs::path aside = file.string() + ".unreadable";
        std::error_code ec;
        fs::remove(aside, ec);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt) << c.label;
        ASSERT_TRUE(storedInKeychain("fresh", "cloudEmail")) << c.label;
        EXPECT_EQ(inKeychainStore("cloudEmail"), "fresh") << c.label;
        EXPECT_EQ(fileText(aside), c.text) << c.label;
        // The store is readable again: a second write keeps nothing more aside.
        fs::remove(aside, ec);
        ASSERT_TRUE(storedInKeychain("again", "cloudEmail")) << c.label;
        EXPECT_FALSE(fs::exists(aside)) << c.label;
    }
}

// An item made when none is read (the device identifier): one asked for on the main thread
// before the store was read is made for the moment, and the stored one, if any, stays and is
// read from then on.
TEST_F(KeychainFileTest, AnItemAddedBeforeItWasReadLeavesTheStoredOne) {
    ASSERT_TRUE(storedInKeychain("STORED", "cloudDeviceID"));
    Keychain::useStore(Keychain::Store::file); // memory forgotten, as at a launch
    EXPECT_FALSE(Keychain::known("cloudDeviceID"));
    EXPECT_EQ(Keychain::add("cloudDeviceID", "MADE"), "MADE");
    ASSERT_TRUE(Keychain::flush());
    EXPECT_EQ(Keychain::get("cloudDeviceID"), "STORED");
    EXPECT_EQ(inKeychainStore("cloudDeviceID"), "STORED");
    // Known to be missing: the one made is stored, and stays.
    Keychain::remove("cloudDeviceID");
    EXPECT_EQ(Keychain::add("cloudDeviceID", "NEW"), "NEW");
    EXPECT_EQ(Keychain::add("cloudDeviceID", "OTHER"), "NEW");
    EXPECT_EQ(inKeychainStore("cloudDeviceID"), "NEW");
    Keychain::remove("cloudDeviceID");
}

TEST_F(KeychainFileTest, TheTokenNeverReachesTheDefaultsFile) {
    ASSERT_TRUE(storedInKeychain("tok-NEVER-IN-DEFAULTS", "cloudToken"));
    Defaults::standard().setBool("keychainProbe", true);
    EXPECT_EQ(fileText(Defaults::standard().file()).find("NEVER-IN-DEFAULTS"), std::string::npos);
    Defaults::standard().remove("keychainProbe");
}

// With no session bus the items go to the file without waiting for anything.
TEST(KeychainStore, WithoutASessionBusTheFileIsUsed) {
    const char *saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string restore = saved ? saved : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Keychain::useStore(Keychain::Store::undecided);
    EXPECT_EQ(Keychain::store(), Keychain::Store::file);
    // A bus that is not there answers no better.
    setenv("DBUS_SESSION_BUS_ADDRESS",
           ("unix:path=" + (test::tempHome() / "no-bus").string()).c_str(), 1);
    Keychain::useStore(Keychain::Store::undecided);
    EXPECT_EQ(Keychain::store(), Keychain::Store::file);
    if (saved)
        setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Keychain::useStore(Keychain::Store::file);
}

} // namespace
} // namespace pictavo
