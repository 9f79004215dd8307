/*
 * Checks how the control server decides whether a request needs a token, and how that token is
 * kept on disk. The fixture gives each test an absent folder, a cleared environment variable and a
 * user default that the test sets. Tests build a ControlAuth through the fixture, then compare
 * what it returns with the bytes, permission bits and link status of the file it leaves behind.
 * The order of calls matters in the last test, where one object is questioned before and after the
 * user default changes.
 */
#include "control/server/ControlAuth.h"

#include "TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

class ControlAuthTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The parent is removed, not just the token file, so the folder is missing too and a test
        // that expects one must create it or have the code under test do so.
        dir = test::tempHome() / "auth" / "Pictavo";
        fs::remove_all(dir.parent_path());
        unsetenv(ControlAuth::envVariable);
    }
    void TearDown() override { unsetenv(ControlAuth::envVariable); }

    // Each call builds a new object on the same path, which is how a test imitates a restart or a
    // second process. The callback captures the fixture and reads userDefault when it is called,
    // so a later change to the field reaches objects already made.
    std::unique_ptr<ControlAuth> make() {
        return std::make_unique<ControlAuth>(dir / "control.token", [this] { return userDefault; });
    }
    // Keeps only the nine permission bits. The struct starts zeroed, so a failed stat yields 0 and
    // the comparisons with 0600 and 0700 fail.
    static unsigned mode(const fs::path &p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }
    static std::string read(const fs::path &p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    std::optional<bool> userDefault;
};

TEST_F(ControlAuthTest, EnvironmentDecidesOverTheUserDefault) {
    struct Case {
        const char *env; // nullptr: absent
        std::optional<bool> userDefault;
        bool required;
    } cases[] = {
        {"REQUIRED", false, true},
        {"Required", std::nullopt, true},
        {"required", true, true},
        {"off", true, false},
        {"0", true, false},
        {"true", true, false},
        {"yes", true, false},
        {"", true, false},
        {nullptr, true, true},
        {nullptr, false, false},
        // Unset: required, so a fresh installation is not open to the machine's other users.
        {nullptr, std::nullopt, true},
    };
    for (const Case &c : cases) {
        if (c.env)
            setenv(ControlAuth::envVariable, c.env, 1);
        else
            unsetenv(ControlAuth::envVariable);
        userDefault = c.userDefault;
        EXPECT_EQ(make()->required(), c.required)
            << (c.env ? c.env : "(absent)") << " / " << c.userDefault.value_or(false);
    }
}

TEST_F(ControlAuthTest, MadeTokenIsPrivateHexInAPrivateFolder) {
    userDefault = true;
    auto auth = make();
    const std::string token = auth->token();
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}"))) << token;
    EXPECT_EQ(read(dir / "control.token"), token); // no line feed
    EXPECT_EQ(mode(dir / "control.token"), 0600u);
    EXPECT_EQ(mode(dir), 0700u);
    EXPECT_NE(make()->loadOrCreate(), std::string()); // a second process reads the same file
    EXPECT_EQ(make()->loadOrCreate(), token);
}

TEST_F(ControlAuthTest, ExistingFileIsReadTrimmedOrReplacedWhenBlank) {
    struct Case {
        const char *content;
        const char *token; // nullptr: a fresh token replaces the file
    } cases[] = {
        {"abc123\n", "abc123"},
        {"  my own token \r\n", "my own token"},
        {"", nullptr},
        {" \n\t\n", nullptr},
    };
    for (const Case &c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the mode is changed and the token is read.
        std::ofstream(dir / "control.token") << c.content;
        ::chmod((dir / "control.token").c_str(), 0644);
        const std::string token = make()->loadOrCreate();
        if (c.token) {
            EXPECT_EQ(token, c.token);
        } else {
            EXPECT_EQ(token.size(), 64u) << "blank file replaced";
            EXPECT_EQ(read(dir / "control.token"), token);
        }
        // Checked for kept files as well as replaced ones: each starts at 0644 and must end at
        // 0600.
        EXPECT_EQ(mode(dir / "control.token"), 0600u) << c.content;
    }
}

TEST_F(ControlAuthTest, TokenFileThroughALinkIsNeitherReadNorFollowed) {
    fs::create_directories(dir);
    const fs::path elsewhere = test::tempHome() / "auth" / "elsewhere";
    std::ofstream(elsewhere) << "stolen";
    fs::create_symlink(elsewhere, dir / "control.token");
    const std::string token = make()->loadOrCreate();
    // A length of 64 shows a fresh token; the linked file's text would have given 6.
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(read(elsewhere), "stolen"); // the link's target is untouched
    EXPECT_FALSE(fs::is_symlink(dir / "control.token"));
}

TEST_F(ControlAuthTest, RequestsNeedTheExactTokenOnlyWhileRequired) {
    userDefault = false; // the user turned the requirement off
    auto auth = make();
    const nlohmann::json any{{"cmd", "ping"}};
    EXPECT_FALSE(auth->deny(&any));
    EXPECT_FALSE(auth->deny(nullptr));
    EXPECT_FALSE(fs::exists(dir / "control.token")) << "off: no file is made";

    // The same object is used on purpose: it must notice the new default without being rebuilt.
    userDefault = std::nullopt; // never set: required
    const std::string token = auth->token();
    const nlohmann::json good{{"cmd", "ping"}, {"token", token}};
    EXPECT_FALSE(auth->deny(&good));
    std::string upper = token;
    for (char &ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Near misses: wrong case, a number, an empty string, no token, and the right token plus one
    // character (65 in all), which a prefix comparison would let through.
    const nlohmann::json refused[] = {
        {{"cmd", "ping"}, {"token", upper}},       {{"cmd", "ping"}, {"token", 42}},
        {{"cmd", "ping"}, {"token", ""}},          {{"cmd", "ping"}},
        {{"cmd", "ping"}, {"token", token + "0"}},
    };
    for (const auto &r : refused) {
        const auto reply = auth->deny(&r);
        // Stops the test here if nothing was returned, because the next line dereferences the
        // reply.
        ASSERT_TRUE(reply) << r.dump();
        EXPECT_EQ((*reply)["error"], ControlAuth::refusalText);
    }
    EXPECT_TRUE(auth->deny(nullptr));
}

} // namespace
} // namespace pictavo
