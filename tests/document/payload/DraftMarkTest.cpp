/*
 * Checks the draft mark, which lives in an extended attribute beside the file's content rather
 * than in it. The tests work on real files in the test home and skip themselves where the file
 * system refuses user attributes, because DraftMark stays silent there and the checks would fail
 * for no fault of its own. One test asks an outside tool, so the attribute's name is checked
 * independently of Xattr.
 */
#include "TestEnvironment.h"

#include "document/payload/DraftMark.h"
#include "platform/Xattr.h"

#include <QProcess>
#include <QStandardPaths>
#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

fs::path freshFile(const char *name) {
    const fs::path file = test::tempHome() / name;
    std::ofstream(file) << "png";
    return file;
}

// Support is found out by writing and removing a probe attribute, which leaves the file unmarked
// for the test.
bool userAttributesWork(const fs::path &file) {
    return Xattr::set(file, "probe", "1") && Xattr::remove(file, "probe");
}

// What getfattr reports for the draft attribute of `file`: its exit status.
int getfattrStatus(const fs::path &file) {
    QProcess p;
    // The caller must first check that the tool is installed, since findExecutable gives an empty
    // path otherwise.
    p.start(QStandardPaths::findExecutable("getfattr"),
            {"-n", "user.com.zantrel.pictavo.draft", QString::fromStdString(file.string())});
    p.waitForFinished();
    return p.exitCode();
}

} // namespace

TEST(DraftMark, SetClearAndQuery) {
    const fs::path file = freshFile("draft.png");
    if (!userAttributesWork(file))
        GTEST_SKIP() << "the test folder's file system has no user attributes";
    EXPECT_FALSE(DraftMark::isSet(file));
    DraftMark::set(file, true);
    EXPECT_TRUE(DraftMark::isSet(file));
    EXPECT_EQ(Xattr::get(file, "user.com.zantrel.pictavo.draft"), std::string("\x01", 1));
    DraftMark::set(file, true); // again: still set
    EXPECT_TRUE(DraftMark::isSet(file));
    DraftMark::set(file, false);
    EXPECT_FALSE(DraftMark::isSet(file));
    DraftMark::set(file, false); // removing an absent mark changes nothing
    EXPECT_FALSE(DraftMark::isSet(file));
    // Marking and clearing must leave the file's bytes alone.
    std::ifstream in(file);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "png");
}

TEST(DraftMark, AnyValueCountsEvenAnEmptyOne) {
    const fs::path file = freshFile("empty-mark.png");
    if (!userAttributesWork(file))
        GTEST_SKIP() << "the test folder's file system has no user attributes";
    // The name is given here without the "user." prefix, and isSet must still find it. Only the
    // attribute's presence counts, not its value.
    ASSERT_TRUE(Xattr::set(file, "com.zantrel.pictavo.draft", ""));
    EXPECT_TRUE(DraftMark::isSet(file));
}

TEST(DraftMark, OtherToolsSeeTheMark) {
    if (QStandardPaths::findExecutable("getfattr").isEmpty())
        GTEST_SKIP() << "getfattr (attr) is not installed";
    const fs::path file = freshFile("seen.png");
    if (!userAttributesWork(file))
        GTEST_SKIP() << "the test folder's file system has no user attributes";
    DraftMark::set(file, true);
    EXPECT_EQ(getfattrStatus(file), 0);
    DraftMark::set(file, false);
    EXPECT_NE(getfattrStatus(file), 0);
}

TEST(DraftMark, PlacesWithoutAttributesAnswerFalseQuietly) {
    // procfs has no user attributes; a missing file and an empty path have no attributes either.
    for (const fs::path &where :
         {fs::path("/proc/self/comm"), test::tempHome() / "missing.png", fs::path()}) {
        EXPECT_NO_THROW(DraftMark::set(where, true)) << where;
        EXPECT_FALSE(DraftMark::isSet(where)) << where;
        EXPECT_NO_THROW(DraftMark::set(where, false)) << where;
    }
    // Marking a missing file must not create it.
    EXPECT_FALSE(fs::exists(test::tempHome() / "missing.png"));
}
