// The objects a decoration movie hands the compositor: a movie object's own video project (its
// annotations and framing) travels with it, unless it is the object's own footage.
#include "video/fcpxml/VideoObjectInfos.h"

#include "document/payload/FramingState.h"
#include "video/model/VideoProject.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Builds an object that passes as a movie through its path. The source range 1 to 3 and the window
// 0.5 to 4 all differ, so a swapped field would show in the expectations below.
Annotation movieObject(const QString &path) {
    Annotation a(Tool::object, {0, 0}, {100, 60}, Color::rgba(0, 0, 0));
    a.videoObjectPath = path;
    a.videoSrcIn = 1;
    a.videoSrcOut = 3;
    a.animTIn = 0.5;
    a.animTOut = 4;
    return a;
}

QByteArray payload(const VideoProject &p) {
    return QByteArray::fromStdString(p.toJsonText());
}

} // namespace

TEST(VideoObjectInfos, ObjectsCarryTheirRangeWindowAndOwnProject) {
    VideoProject project;
    // A rect has no movie path, so this project can't be taken for the object's own footage and
    // its annotation has to come through as nested.
    project.annotations = {Annotation(Tool::rect, {1, 1}, {5, 5}, Color::rgba(1, 0, 0))};
    project.framing = FramingState{};
    Annotation withProject = movieObject("/m/a.mov");
    withProject.smartPayload = payload(project);

    // The nested object's path /m/../m/b.mov names the same file as /m/b.mov once cleaned, so
    // comparing the raw strings would not be enough to recognise own footage.
    VideoProject own;
    own.annotations = {movieObject("/m/../m/b.mov")};
    Annotation ownFootage = movieObject("/m/b.mov");
    ownFootage.smartPayload = payload(own);

    // A payload that doesn't parse costs the object only its nested project: it is still listed,
    // with no annotations and no framing.
    Annotation broken = movieObject("/m/c.mov");
    broken.smartPayload = QByteArray("{not json");

    // The leading rect yields no entry but still counts, so index is the position in this list:
    // infos[0] carries 1.
    const std::vector<VideoObjectInfo> infos =
        videoObjectInfos({Annotation(Tool::rect, {0, 0}, {1, 1}, Color::rgba(0, 0, 0)), withProject,
                          ownFootage, broken});
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0].index, 1);
    EXPECT_EQ(infos[0].path, "/m/a.mov");
    EXPECT_EQ(infos[0].srcIn, 1);
    EXPECT_EQ(infos[0].srcOut, 3);
    EXPECT_EQ(infos[0].tIn, 0.5);
    EXPECT_EQ(infos[0].tOut, 4);
    ASSERT_EQ(infos[0].nested.size(), 1u);
    EXPECT_EQ(infos[0].nested[0].tool, Tool::rect);
    EXPECT_TRUE(infos[0].framing.has_value());
    EXPECT_EQ(infos[1].index, 2);
    EXPECT_TRUE(infos[1].nested.empty());
    EXPECT_FALSE(infos[1].framing.has_value());
    EXPECT_TRUE(infos[2].nested.empty());
    EXPECT_FALSE(infos[2].framing.has_value());
}
