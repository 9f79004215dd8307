#include "platform/AtomicFile.h"

#include "TestEnvironment.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pictavo;
namespace fs = std::filesystem;

TEST(AtomicFile, ReadsOnlyRegularFiles) {
    const fs::path dir = test::tempHome() / "atomic-read";
    fs::create_directories(dir);
    ASSERT_TRUE(writeFileAtomically(dir / "a.txt", "bytes"));
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(dir / "a.txt", dir / "link");

    struct Case {
        fs::path path;
        bool readable;
        const char *contents;
    };
    const Case cases[] = {
        {dir / "a.txt", true, "bytes"},
        {dir / "link", true, "bytes"},      // a link to a file reads its target
        {dir, false, ""},                   // a folder used to read as an empty file
        {fifo, false, ""},                  // a FIFO without a writer would block forever
        {dir / "missing", false, ""},
    };
    for (const Case &c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(readFile(c.path, out), c.readable) << c.path;
        EXPECT_EQ(out, c.readable ? std::string(c.contents) : std::string("untouched")) << c.path;
    }
}

// A save into a folder that is not there fails and says which folder is missing; nothing is
// created on the way. A save beside an existing file replaces it.
TEST(AtomicFile, AMissingFolderIsAnErrorNotCreated) {
    const fs::path dir = test::tempHome() / "atomic-missing";
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        fs::path target;
        bool written;
    };
    const Case cases[] = {
        {dir / "a.png", true},
        {dir / "typo" / "a.png", false},
        {dir / "typo" / "deeper" / "a.png", false},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(writeFileAtomically(c.target, "png", &error), c.written) << c.target;
        std::string out;
        EXPECT_EQ(readFile(c.target, out), c.written) << c.target;
        if (!c.written) {
            EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
            EXPECT_NE(error.find((dir / "typo").string()), std::string::npos) << error;
        }
    }
    EXPECT_FALSE(fs::exists(dir / "typo"));
}

namespace {
std::vector<std::string> folderListing(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// Both durabilities give the same result: the whole new contents under the name, the mode of a
// replaced file kept (0644 for a new one), no temporary left beside it.
TEST(AtomicFile, NewAndReplacedFilesEndTheSameWhicheverDurability) {
    const fs::path dir = test::tempHome() / "atomic-durability";
    struct Case {
        const char *name;
        Durability durability;
        bool existed;
    };
    const Case cases[] = {
        {"synced, new", Durability::synced, false},
        {"synced, replacing", Durability::synced, true},
        {"synced when replacing, new", Durability::syncedWhenReplacing, false},
        {"synced when replacing, replacing", Durability::syncedWhenReplacing, true},
    };
    for (const Case &c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path target = dir / "picture.png";
        if (c.existed) {
            ASSERT_TRUE(writeFileAtomically(target, "old contents that are longer"));
            ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        }
        std::string error;
        ASSERT_TRUE(writeFileAtomically(target, "new", &error, c.durability)) << c.name << error;
        std::string out;
        ASSERT_TRUE(readFile(target, out)) << c.name;
        EXPECT_EQ(out, "new") << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.existed ? 0600u : 0644u) << c.name;
        EXPECT_EQ(folderListing(dir), std::vector<std::string>{"picture.png"}) << c.name;
    }
}

// A file written as it is made shows nothing under its name until it is committed; one given up
// (discarded, or dropped unfinished) leaves the name as it was and no temporary behind.
TEST(AtomicFile, AWriterShowsItsFileOnlyOnCommit) {
    const fs::path dir = test::tempHome() / "atomic-writer";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "model.bin";
    std::string out;
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(target));
        ASSERT_TRUE(writer.write("part", 4));
        EXPECT_FALSE(fs::exists(target));
        writer.discard();
        EXPECT_TRUE(folderListing(dir).empty());
        ASSERT_TRUE(writer.open(target));
        ASSERT_TRUE(writer.write("part", 4));
    } // dropped unfinished
    EXPECT_TRUE(folderListing(dir).empty());

    ASSERT_TRUE(writeFileAtomically(target, "before"));
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(target));
    ASSERT_TRUE(writer.write("whole", 5));
    ASSERT_TRUE(readFile(target, out));
    EXPECT_EQ(out, "before");
    std::string error;
    ASSERT_TRUE(writer.commit(Durability::syncedWhenReplacing, &error)) << error;
    ASSERT_TRUE(readFile(target, out));
    EXPECT_EQ(out, "whole");
    EXPECT_EQ(folderListing(dir), std::vector<std::string>{"model.bin"});

    // A folder that goes away before the commit: an error, and nothing appears anywhere.
    EXPECT_FALSE(writer.open(dir / "never-made" / "x.bin"));
    fs::create_directories(dir / "sub");
    ASSERT_TRUE(writer.open(dir / "sub" / "x.bin"));
    ASSERT_TRUE(writer.write("x", 1));
    fs::remove_all(dir / "sub");
    EXPECT_FALSE(writer.commit(Durability::syncedWhenReplacing, &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(folderListing(dir), std::vector<std::string>{"model.bin"});
}

TEST(AtomicFile, TemporaryNamesAreRecognisedExactly) {
    struct Case {
        const char *name;
        bool temporary;
    } cases[] = {
        {".shot.png.tmp-a1B2c3", true},  {".defaults.json.tmp-XXXXXX", true},
        {"shot.png.tmp-a1B2c3", false},  // not hidden: a user's own file
        {".shot.png.tmp-a1B2c", false},  // five letters
        {".shot.png.tmp-a1B2c!", false}, // not mkstemp's alphabet
        {".tmp-a1B2c3", false},          // no target name
        {".shot.png.tmp_a1B2c3", false}, {".shot.png", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAtomicTemporaryName(c.name), c.temporary) << c.name;
}

// A writer killed before its rename leaves its temporary; the next save into that folder takes
// away what has lain untouched for a minute, and nothing else: not a fresh temporary (a writer
// may still be filling it), not a user's file, a folder or a link of the same pattern.
TEST(AtomicFile, TheNextSaveRemovesLeftoversOlderThanAMinute) {
    const fs::path dir = test::tempHome() / "atomic-leftovers";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const auto make = [&](const char *name, bool aged) {
        ASSERT_TRUE(std::ofstream(dir / name) << "partial");
        if (aged)
            fs::last_write_time(dir / name, old);
    };
    make(".shot.png.tmp-Ab12Cd", true);
    make(".notes.txt.tmp-000000", true);
    make(".shot.png.tmp-Fresh1", false);
    make("shot.png.tmp-Ab12Cd", true);
    make("keep.txt", true);
    fs::create_directory(dir / ".dir.tmp-Ab12Cd");
    fs::create_symlink(dir / "keep.txt", dir / ".link.tmp-Ab12Cd");

    ASSERT_TRUE(writeFileAtomically(dir / "shot.png", "png"));
    struct Case {
        const char *name;
        bool remains;
    } cases[] = {
        {".shot.png.tmp-Ab12Cd", false},
        {".notes.txt.tmp-000000", false},
        {".shot.png.tmp-Fresh1", true},
        {"shot.png.tmp-Ab12Cd", true},
        {"keep.txt", true},
        {".dir.tmp-Ab12Cd", true},
        {".link.tmp-Ab12Cd", true},
        {"shot.png", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), c.remains) << c.name;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 6u) << "only the two leftovers went";
}

// A temporary this process still fills is never a leftover, however long it has lain untouched.
TEST(AtomicFile, AnOpenWritersTemporaryIsNeverSwept) {
    const fs::path dir = test::tempHome() / "atomic-open-writer";
    fs::remove_all(dir);
    fs::create_directories(dir);
    AtomicFileWriter slow;
    ASSERT_TRUE(slow.open(dir / "download.bin"));
    ASSERT_TRUE(slow.write("a", 1));
    fs::path temporary;
    for (const auto &e : fs::directory_iterator(dir))
        temporary = e.path();
    ASSERT_TRUE(isAtomicTemporaryName(temporary.filename().string()));
    fs::last_write_time(temporary, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    EXPECT_EQ(removeLeftoverTemporaries(dir, std::chrono::minutes(1)), 0u);
    ASSERT_TRUE(slow.write("b", 1));
    ASSERT_TRUE(slow.commit(Durability::synced));
    std::string out;
    ASSERT_TRUE(readFile(dir / "download.bin", out));
    EXPECT_EQ(out, "ab");
    // Once committed, its name is free for the sweep again (nothing of it is left to find).
    EXPECT_EQ(removeLeftoverTemporaries(dir, std::chrono::minutes(1)), 0u);
}
