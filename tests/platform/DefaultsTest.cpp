/*
 * Exercises the key-value store kept in a JSON file, from typed reads up to threads and processes
 * writing one file together, and the atomic file replacement used beside it. The store's tests
 * change a `Defaults` through its setters, then judge the result through the getters, a second
 * instance or the raw file parsed as JSON. A file planted with `writeFileAtomically` plays the
 * part of another program's write, which an open instance has to notice. Failed writes are
 * followed through the return value, the notification and the retry that comes with the next
 * write.
 */
#include "platform/Defaults.h"

#include "ReadOnlyFolder.h"
#include "TestEnvironment.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedJson.h"
#include "platform/NotificationCenter.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {
// Only builds the path: nothing is created or deleted here, so each test needs a name of its own
// to start from an empty store.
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
    // The explicit length 3 keeps the leading zero byte, at which a plain C string would end.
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
    // JSON has no type for bytes or dates, so whatever form the store gives them must not pass for
    // a string or a dictionary of the caller's.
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
        // A missing key and a word that means nothing both have to give false here, where
        // `boolValue` answers with no value.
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
    // `a` was open all along, so it must take the 8 from the file rather than answer with the 7 it
    // wrote itself.
    EXPECT_EQ(a.integer("n"), 8);
}

TEST(Defaults, NonFiniteDoubleIsRefusedAndTheStoreStaysReadable) {
    Defaults d(freshFile("nonfinite.json"));
    d.setDouble("x", 1.0);
    // JSON has no infinity and nlohmann writes it as null, so storing it would lose the number;
    // the refused call must leave 1.0 in place.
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

// A store another program wrote nested deeper than a tree can be copied (the next write copies
// and compares the tree) or longer than the reader's bound: read as empty, no crash, and the
// file is kept aside before the next write, so nothing of it is lost.
TEST(Defaults, AStoreTooDeepOrTooLongIsRefusedAndKeptAside) {
    const std::string deep =
        "{\"a\":" + std::string(300000, '[') + std::string(300000, ']') + ",\"b\":true}";
    // With 6 characters before the filling and 2 after it, the text comes to `maxBytes` + 8 bytes,
    // just over the bound.
    std::string huge = "{\"s\":\"";
    huge.append(BoundedJson::maxBytes, 'x');
    huge += "\"}";
    const struct {
        const char *label;
        const char *file;
        const std::string &text;
    } cases[] = {{"deep", "deep.json", deep}, {"huge", "huge.json", huge}};
    for (const auto &c : cases) {
        const fs::path file = freshFile(c.file);
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(writeFileAtomically(file, c.text)) << c.label;
        Defaults d(file);
        EXPECT_FALSE(d.has("b")) << c.label;
        EXPECT_FALSE(d.has("s")) << c.label;
        d.setBool("fresh", true);
        // A second instance shows that the value can be read back from the file and not just from
        // `d`.
        Defaults again(file);
        EXPECT_EQ(again.boolValue("fresh"), true) << c.label;
        std::string kept;
        ASSERT_TRUE(readFile(fs::path(file.string() + ".unreadable"), kept)) << c.label;
        EXPECT_TRUE(kept == c.text) << c.label;
    }
}

TEST(Defaults, SixteenThreadsLoseNoWrite) {
    const fs::path file = freshFile("hammer.json");
    constexpr int kThreads = 16, kWrites = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &file] {
            Defaults mine(file); // each thread its own instance over the same file
            for (int i = 0; i < kWrites; ++i) {
                // Keys such as t3_17 are unique over all threads, so the final count of 16 x 40 =
                // 640 falls short as soon as one thread's rewrite of the file drops another's key.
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

TEST(Defaults, TwoProcessesWritingTogetherLoseNoWrite) {
    // Two instances of the application starting at once: each process reads, changes and
    // writes the same file. Every key either one wrote must be in the file afterwards.
    // On a memory-backed folder where there is one: every write is flushed to disk, and two
    // thousand flushes on a busy disk would take far longer than the race needs.
    const fs::path parent = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : test::tempHome();
    std::string tmpl = (parent / "pictavo-defaults-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path folder = tmpl;
    // A shared_ptr with a deleter calls it even for a null pointer, so the folder is removed on an
    // early return by a failed ASSERT too. The child leaves by `_exit`, which runs no destructors,
    // and so does not delete the folder while the parent still writes.
    const std::shared_ptr<void> cleanUp(nullptr, [folder](void *) { fs::remove_all(folder); });
    const fs::path file = folder / "two-processes.json";
    constexpr int kWrites = 1000;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child blocks until the parent's byte arrives. It makes no gtest checks, since
        // failures recorded in its copy of the memory would not reach the parent; its exit code
        // tells instead: 0 when each write succeeded, 1 when one failed, 2 when the start signal
        // did not come.
        char go = 0;
        if (::read(start[0], &go, 1) != 1)
            ::_exit(2);
        Defaults mine(file);
        int failed = 0;
        for (int i = 0; i < kWrites; ++i)
            failed += !mine.setInt("child" + std::to_string(i), i);
        ::_exit(failed == 0 ? 0 : 1);
    }
    Defaults mine(file);
    ASSERT_EQ(::write(start[1], "g", 1), 1); // both start together
    for (int i = 0; i < kWrites; ++i)
        EXPECT_TRUE(mine.setInt("parent" + std::to_string(i), i));
    int status = 0;
    // The child's writes are complete only once it has ended, so this wait has to come before the
    // file is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(start[0]);
    ::close(start[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::string text;
    ASSERT_TRUE(readFile(file, text));
    const auto j = nlohmann::json::parse(text);
    for (const char *who : {"parent", "child"}) {
        int missing = 0;
        for (int i = 0; i < kWrites; ++i)
            missing += !j.contains(who + std::to_string(i));
        EXPECT_EQ(missing, 0) << who << "'s writes lost";
    }
    // This process sees the other's writes too.
    EXPECT_EQ(mine.integer("child999"), 999);
}

TEST(Defaults, AnUnwritableStoreReportsEachFailureKeepsTheValueAndRetries) {
    struct Case {
        const char *what;
        // Makes the store's folder unwritable; the returned object makes it writable again
        // when destroyed.
        std::function<std::shared_ptr<void>(const fs::path &folder)> block;
    };
    const Case cases[] = {
        {"the folder is a regular file",
         [](const fs::path &folder) -> std::shared_ptr<void> {
             // With a regular file in its place the folder cannot hold anything, whatever rights
             // the test runs with. The returned pointer is null and exists for its deleter, which
             // swaps the file for a real folder.
             EXPECT_TRUE(writeFileAtomically(folder, "not a folder"));
             return std::shared_ptr<void>(nullptr, [folder](void *) {
                 fs::remove(folder);
                 fs::create_directories(folder);
             });
         }},
        {"the folder is read-only",
         [](const fs::path &folder) -> std::shared_ptr<void> {
             fs::create_directories(folder);
             auto lock = std::make_shared<test::ReadOnlyFolder>(folder);
             EXPECT_TRUE(lock->holds());
             // Held as a `shared_ptr<void>`, it still destroys a `ReadOnlyFolder` once the last
             // owner lets go.
             return lock;
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = freshFile(("blocked" + std::to_string(n++)).c_str());
        const fs::path file = folder / "defaults.json";
        std::vector<nlohmann::json> reports;
        // The observer writes into this round's `reports` by reference, so it has to be removed
        // before the round ends. A post on the main thread is delivered at once, so the reports
        // can be counted without running the event loop.
        const auto token = NotificationCenter::shared().addObserver(
            Defaults::writeFailed,
            [&](const Notification &note) { reports.push_back(note.userInfo); });
        {
            Defaults d(file);
            auto blocked = c.block(folder);
            EXPECT_FALSE(d.setInt("a", 1));
            EXPECT_FALSE(d.setString("b", "two"));
            // Removing a key that is not there yet is still a change to save: it fails and is
            // remembered like the others, and takes "gone" out of the file that the retry finds.
            EXPECT_FALSE(d.remove("gone"));
            // Until restart the values are there; nothing reached the disk.
            EXPECT_EQ(d.integer("a"), 1);
            EXPECT_EQ(d.string("b"), "two");
            EXPECT_FALSE(fs::exists(file));
            ASSERT_EQ(reports.size(), 3u);
            EXPECT_EQ(reports[0]["file"], file.string());
            EXPECT_FALSE(reports[0]["error"].get<std::string>().empty());

            blocked.reset();
            // Meanwhile another process wrote the store; the retry keeps its key as well.
            ASSERT_TRUE(writeFileAtomically(file, R"({"other": 3, "gone": 0})"));
            EXPECT_TRUE(d.setBool("c", true));
        }
        std::string text;
        ASSERT_TRUE(readFile(file, text));
        // The one retry writes a and b from the failed calls and c from its own, drops gone, and
        // leaves other as the second writer stored it.
        EXPECT_EQ(nlohmann::json::parse(text),
                  (nlohmann::json{{"a", 1}, {"b", "two"}, {"c", true}, {"other", 3}}));
        EXPECT_EQ(reports.size(), 3u);
        NotificationCenter::shared().removeObserver(token);
    }
}

TEST(AtomicFile, KeepsTheModeOfTheFileItReplaces) {
    const fs::path file = test::tempHome() / "mode.txt";
    ASSERT_TRUE(writeFileAtomically(file, "a"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(writeFileAtomically(file, "b"));
    // A file that takes the place of another brings its own mode along unless the old mode is
    // carried over; a private 0600 must not open up to 0644 on a rewrite.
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
