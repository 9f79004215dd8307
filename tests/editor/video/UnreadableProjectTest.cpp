/*
 * Checks that an unreadable project file is renamed out of the way before a save can overwrite it.
 * The one test takes a single sidecar path through its states in order: absent, damaged,
 * undecodable a second time, then properly saved. Later steps rely on files that earlier ones left
 * in the temporary directory.
 */
#include "editor/video/UnreadableProject.h"
#include "video/model/VideoProjectStore.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

void write(const fs::path &p, const std::string &text) {
    std::ofstream(p) << text;
}
std::string read(const fs::path &p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(UnreadableProject, ADamagedProjectIsKeptAsideUnderAFreeNameBeforeASave) {
    QTemporaryDir dir;
    const fs::path movie = fs::path(dir.path().toStdString()) / "clip.mov";
    const fs::path sidecar = VideoProjectStore::sidecarURL(movie);
    EXPECT_FALSE(UnreadableProject::keepAside(sidecar)) << "no file: nothing to keep";

    write(sidecar, "{\"annotations\": [ broken");
    const auto first = UnreadableProject::keepAside(sidecar);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filename().string(), ".clip.mov.pvproj.unreadable");
    EXPECT_FALSE(fs::exists(sidecar));

    // This text is valid JSON, but trimIn holds a string, so it still does not decode as a
    // project. The plain name is taken by now, so the suffix becomes -2.
    write(sidecar, "{\"trimIn\": \"later build\"}");
    const auto second = UnreadableProject::keepAside(sidecar);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filename().string(), ".clip.mov.pvproj.unreadable-2");
    EXPECT_EQ(read(*first), "{\"annotations\": [ broken") << "the first one is not replaced";

    VideoProject good;
    good.trimOut = 3;
    ASSERT_TRUE(VideoProjectStore::save(good, movie));
    EXPECT_FALSE(UnreadableProject::keepAside(sidecar)) << "a project that decodes stays";
    EXPECT_TRUE(fs::exists(sidecar));
}

} // namespace
} // namespace pictavo
