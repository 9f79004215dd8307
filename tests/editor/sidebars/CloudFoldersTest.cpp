// The cloud space's folder tree as the sidebar derives it from a listing.
#include "editor/sidebars/CloudFolders.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {
// No folder means that the file lies at the root. The id has a default because the folder checks
// here don't depend on it.
CloudFile fileIn(std::optional<std::string> folder, std::string id = "f") {
    CloudFile f;
    f.id = std::move(id);
    f.folder = std::move(folder);
    return f;
}
} // namespace

TEST(CloudFolders, AFileAloneMakesEveryAncestorAppear) {
    // "a//b/c" without any folder entry: a at the root, b in a, c in b.
    const auto known = CloudFolders::known({}, {fileIn("a//b/c")});
    // Empty parts between slashes are dropped, and each remaining prefix becomes a folder, parents
    // first.
    EXPECT_EQ(known, (std::vector<std::string>{"a", "a/b", "a/b/c"}));
    // Children come back as bare names, not as full paths.
    EXPECT_EQ(CloudFolders::children(known, std::nullopt), std::vector<std::string>{"a"});
    EXPECT_EQ(CloudFolders::children(known, "a"), std::vector<std::string>{"b"});
    EXPECT_EQ(CloudFolders::children(known, "a/b"), std::vector<std::string>{"c"});
    EXPECT_TRUE(CloudFolders::children(known, "a/b/c").empty());
    // The file lies in a/b/c, however its folder text was spelt.
    EXPECT_TRUE(CloudFolders::holds("a/b/c", fileIn("a//b/c")));
    // A folder holds only the files directly in it, and that goes for the root as well.
    EXPECT_FALSE(CloudFolders::holds(std::nullopt, fileIn("a//b/c")));
    EXPECT_TRUE(CloudFolders::holds(std::nullopt, fileIn(std::nullopt)));
    EXPECT_TRUE(CloudFolders::holds(std::nullopt, fileIn("")));
}

TEST(CloudFolders, CountsAreDirectFilesOnlyAndNamesSortLikeTheFileManager) {
    const std::vector<CloudFile> files = {fileIn("a"), fileIn("a"), fileIn("a/b"), fileIn("a/b/c"),
                                          fileIn(std::nullopt)};
    // The files in a/b and a/b/c don't count towards a.
    EXPECT_EQ(CloudFolders::directCount(files, "a"), 2);
    EXPECT_EQ(CloudFolders::directCount(files, "a/b"), 1);
    EXPECT_EQ(CloudFolders::directCount(files, "x"), 0);
    const auto known = CloudFolders::known({"f10", "f9", "B", "a", "a"}, {});
    // The doubled "a" appears once, case is ignored (a before B), and digits compare as numbers
    // (f9 before f10).
    EXPECT_EQ(CloudFolders::children(known, std::nullopt),
              (std::vector<std::string>{"a", "B", "f9", "f10"}));
}

// A typed name is trimmed, and its slashes become hyphens because a slash would start another
// level. If nothing is left after trimming, there is no name.
TEST(CloudFolders, NamesPathsAndContainment) {
    struct Case {
        QString typed;
        std::optional<std::string> name;
    };
    for (const Case &c : std::vector<Case>{{"a/b", "a-b"},
                                           {"  New  ", "New"},
                                           {"   ", std::nullopt},
                                           {"\n\t", std::nullopt},
                                           {"/", "-"}})
        EXPECT_EQ(CloudFolders::newFolderName(c.typed), c.name) << c.typed.toStdString();
    EXPECT_EQ(CloudFolders::join(std::nullopt, "x"), "x");
    EXPECT_EQ(CloudFolders::join("a/b", "x"), "a/b/x");
    EXPECT_EQ(CloudFolders::parent("a/b/c"), "a/b");
    EXPECT_EQ(CloudFolders::parent("a"), std::nullopt);
    EXPECT_EQ(CloudFolders::title("a/b/c").toStdString(), "c");
    // This path has no part to use as a title, so its own text is returned.
    EXPECT_EQ(CloudFolders::title("/").toStdString(), "/");
    EXPECT_TRUE(CloudFolders::within("a/b", "a/b"));
    EXPECT_TRUE(CloudFolders::within("a/b/c", "a"));
    // Sharing first letters isn't enough: the match has to end at a slash or at the end of the
    // path.
    EXPECT_FALSE(CloudFolders::within("ab", "a"));
    EXPECT_FALSE(CloudFolders::within(std::nullopt, "a"));
}
