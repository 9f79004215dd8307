#include "platform/Defaults.h"

#include "TestEnvironment.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {
fs::path freshFile(const char *name) {
    return test::tempHome() / "defaults" / name;
}
} // namespace

TEST(Defaults, TypedReadsAnswerOnlyTheirOwnType) {
    Defaults d(freshFile("types.json"));
    d.setBool("b", true);
    d.setInt("i", 42);
    d.setDouble("x", 2.5);
    d.setString("s", "text");
    d.setData("blob", std::string("\0\x01\xff", 3));
    d.setDate("when", 1700000000.5);
    d.setArray("a", nlohmann::json::array({"fr"}));
    d.setDictionary("m", {{"k", 1}});

    EXPECT_EQ(d.boolValue("b"), true);
    EXPECT_EQ(d.integer("i"), 42);
    EXPECT_EQ(d.number("i"), 42.0);
    EXPECT_EQ(d.number("x"), 2.5);
    EXPECT_EQ(d.integer("x"), std::nullopt); // not integral
    EXPECT_EQ(d.string("s"), "text");
    EXPECT_EQ(d.data("blob"), std::string("\0\x01\xff", 3));
    EXPECT_EQ(d.date("when"), 1700000000.5);
    EXPECT_EQ(d.array("a"), nlohmann::json::array({"fr"}));
    EXPECT_EQ(d.dictionary("m"), (nlohmann::json{{"k", 1}}));

    // Another type under the key reads as absent.
    EXPECT_EQ(d.boolValue("s"), std::nullopt);
    EXPECT_EQ(d.boolValue("i"), std::nullopt);
    EXPECT_EQ(d.integer("b"), std::nullopt);
    EXPECT_EQ(d.string("blob"), std::nullopt);
    EXPECT_EQ(d.dictionary("blob"), std::nullopt);
    EXPECT_EQ(d.dictionary("when"), std::nullopt);
    EXPECT_EQ(d.data("s"), std::nullopt);
    EXPECT_EQ(d.boolValue("missing"), std::nullopt);
}

TEST(Defaults, BoolReadingIsLenient) {
    Defaults d(freshFile("lenient.json"));
    struct Case {
        const char *key;
        std::function<void()> store;
        bool expected;
    } cases[] = {
        {"t", [&] { d.setBool("t", true); }, true},
        {"f", [&] { d.setBool("f", false); }, false},
        {"one", [&] { d.setInt("one", 1); }, true},
        {"zero", [&] { d.setInt("zero", 0); }, false},
        {"yes", [&] { d.setString("yes", "YES"); }, true},
        {"word", [&] { d.setString("word", "maybe"); }, false},
        {"absent", [] {}, false},
    };
    for (auto &c : cases) {
        c.store();
        EXPECT_EQ(d.boolReading(c.key), c.expected) << c.key;
    }
}

TEST(Defaults, InstancesOverOneFileAgreeAndWritesPersist) {
    const fs::path file = freshFile("shared.json");
    Defaults a(file);
    Defaults b(file);
    a.setString("k", "v1");
    EXPECT_EQ(b.string("k"), "v1");
    b.remove("k");
    EXPECT_FALSE(a.has("k"));
    a.setInt("n", 7);

    // What another process wrote is read back: replace the file behind the store's back.
    std::string text;
    ASSERT_TRUE(readFile(file, text));
    auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["n"], 7);
    j["n"] = 8;
    ASSERT_TRUE(writeFileAtomically(file, j.dump()));
    EXPECT_EQ(a.integer("n"), 8);
}

TEST(Defaults, NonFiniteDoubleIsRefusedAndTheStoreStaysReadable) {
    Defaults d(freshFile("nonfinite.json"));
    d.setDouble("x", 1.0);
    d.setDouble("x", std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.number("x"), 1.0);
}

TEST(Defaults, UnreadableFileIsKeptAsideBeforeTheNextWrite) {
    const fs::path file = freshFile("corrupt.json");
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(writeFileAtomically(file, "{ not json"));
    Defaults d(file);
    EXPECT_FALSE(d.has("anything"));
    d.setBool("fresh", true);
    EXPECT_EQ(d.boolValue("fresh"), true);
    std::string kept;
    ASSERT_TRUE(readFile(fs::path(file.string() + ".unreadable"), kept));
    EXPECT_EQ(kept, "{ not json");
}

TEST(Defaults, SixteenThreadsLoseNoWrite) {
    const fs::path file = freshFile("hammer.json");
    constexpr int kThreads = 16, kWrites = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &file] {
            Defaults mine(file); // each thread its own instance over the same file
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                mine.setInt(key, i);
                EXPECT_EQ(mine.integer(key), i);
            }
        });
    }
    for (auto &th : threads)
        th.join();
    std::string text;
    ASSERT_TRUE(readFile(file, text));
    const auto j = nlohmann::json::parse(text); // never torn
    EXPECT_EQ(j.size(), static_cast<size_t>(kThreads * kWrites));
}

TEST(AtomicFile, KeepsTheModeOfTheFileItReplaces) {
    const fs::path file = test::tempHome() / "mode.txt";
    ASSERT_TRUE(writeFileAtomically(file, "a"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(writeFileAtomically(file, "b"));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text;
    ASSERT_TRUE(readFile(file, text));
    EXPECT_EQ(text, "b");
}

TEST(AtomicFile, FailureLeavesTheTargetUntouchedAndNoTemporaryFile) {
    const fs::path folder = test::tempHome() / "atomic-fail";
    const fs::path target = folder / "occupied";
    fs::create_directories(target / "inner"); // a folder cannot be replaced by a file
    std::string error;
    EXPECT_FALSE(writeFileAtomically(target, "new", &error));
    EXPECT_NE(error.find("occupied"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target / "inner"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u); // the temporary file is gone
}
