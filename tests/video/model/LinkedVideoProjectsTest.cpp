// Linked video objects read their movies' projects from the real files beside the movies.
#include "video/model/LinkedVideoProjects.h"

#include "video/model/VideoProjectStore.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

// The directory is deleted with the Folder, so paths taken from it are good only while it lives.
// path() just joins names and creates nothing.
struct Folder {
    QTemporaryDir dir;
    fs::path path(const char *name) const { return fs::path(dir.path().toStdString()) / name; }
};

// A project with one object that carries an embedded copy of its own, and a video object
// playing `plays` when given.
VideoProject projectWith(std::optional<fs::path> plays) {
    VideoProject p;
    p.trimOut = 4;
    Annotation nested(Tool::object, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
    // Gives read() something to strip: the copy it returns must have no payload on any annotation.
    nested.smartPayload = QByteArray("nested copy");
    p.annotations.push_back(nested);
    if (plays) {
        Annotation clip(Tool::object, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
        clip.videoObjectPath = QString::fromStdString(plays->string());
        clip.videoSrcIn = 0;
        clip.videoSrcOut = 4;
        p.annotations.push_back(clip);
    }
    return p;
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// caller goes on.
void writeBytes(const fs::path &file, const std::string &bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

TEST(LinkedVideoProjects, AMoviesSidecarAndABlankProjectAreReadOneLevelDeep) {
    Folder f;
    const fs::path movie = f.path("film.mp4");
    const fs::path blank = f.path("Blank.pvvproj");
    writeBytes(movie, "not read");
    // The project plays a different movie from the one it belongs to; if it played film.mp4 it
    // would count as own footage and read() would give nothing.
    ASSERT_TRUE(VideoProjectStore::save(projectWith(f.path("other.mp4")), movie));
    ASSERT_TRUE(VideoProjectStore::save(projectWith(std::nullopt), blank));
    // Only the movie gets a poster, so the blank project covers the case without one.
    writeBytes(VideoProjectStore::posterURL(movie), "poster bytes");

    for (const fs::path &u : {movie, blank}) {
        SCOPED_TRACE(u.string());
        const auto r = LinkedVideoProjects::read(u);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->project);
        const VideoProject copy = VideoProjectStore::decode(*r->project);
        ASSERT_FALSE(copy.annotations.empty());
        for (const Annotation &a : copy.annotations)
            EXPECT_FALSE(a.smartPayload) << "copies one level deep";
        EXPECT_DOUBLE_EQ(copy.trimOut, 4);
        EXPECT_EQ(r->poster, u == movie ? std::optional(QByteArray("poster bytes")) : std::nullopt)
            << "a project without a poster still gives its copy";
    }
}

TEST(LinkedVideoProjects, OwnFootageMissingAndDamagedProjectsGiveNothing) {
    Folder f;
    const fs::path own = f.path("own.mp4");
    // The save succeeds, so the empty result below comes from the footage check and not from an
    // absent project. The folder "sub" is never created, so the paths must match even though one
    // of their parts does not exist.
    ASSERT_TRUE(VideoProjectStore::save(projectWith(f.path("./sub/../own.mp4")), own));
    EXPECT_FALSE(LinkedVideoProjects::read(own)) << "its own footage, through dot segments";
    EXPECT_FALSE(LinkedVideoProjects::read(f.path("none.mp4")));
    const fs::path damaged = f.path("damaged.mp4");
    // The JSON is cut off before its closing brace, and read() must answer with nothing instead of
    // throwing.
    writeBytes(VideoProjectStore::sidecarURL(damaged), "{\"annotations\": 3");
    EXPECT_FALSE(LinkedVideoProjects::read(damaged));

    // The same check on a project's bytes, with no file read: the answer depends on which movie it
    // is asked about, and bytes that are not a project count as not own footage.
    const QByteArray ownCopy = QByteArray::fromStdString(projectWith(own).toJsonText());
    EXPECT_TRUE(LinkedVideoProjects::isOwnFootage(ownCopy, own));
    EXPECT_FALSE(LinkedVideoProjects::isOwnFootage(ownCopy, f.path("film.mp4")));
    EXPECT_FALSE(LinkedVideoProjects::isOwnFootage(QByteArray("not a project"), own));
}
