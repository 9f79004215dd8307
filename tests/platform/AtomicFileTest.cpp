#include "platform/AtomicFile.h"

#include "TestEnvironment.h"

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
