/*
 * Checks the conversion of saved projects to the present form, first step by step and then as a
 * whole. Each test decodes a JSON fixture, runs a step on it in place and compares the annotations
 * and sound clips afterwards. File access goes through functions handed in, so a simulated file
 * system decides which files exist and whether copies succeed. The order of the steps matters,
 * because some read what a later one clears.
 */
#include "editor/video/VideoProjectRestore.h"
#include "foundation/Localization.h"
#include "video/model/VideoProjectStore.h"

#include <QFile>
#include <gtest/gtest.h>
#include <set>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// The saved projects written by fixtures/make_restore_fixtures.py.
VideoProject fixture(const char *name) {
    // An ASSERT cannot be used in a function that returns a value, so a fixture that does not open
    // is reported and decoding goes on with no data.
    QFile f(QStringLiteral(PICTAVO_EDITOR_TESTS_DIR "/video/fixtures/%1.json").arg(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return VideoProjectStore::decode(f.readAll());
}

// A file system of the test's own: the files that exist, and whether copies work.
struct Files {
    std::set<fs::path> existing;
    bool copyWorks = true;
    std::vector<std::pair<fs::path, fs::path>> copies;

    // The functions capture this, so the Files object has to outlive the environment made from it.
    VideoProjectRestore::Environment env() {
        return {"/videos/clip.mov", "/var/tmp-fixture/", "/clips",
                [this](const fs::path &p) { return existing.count(p) > 0; },
                [this](const fs::path &from, const fs::path &to) {
                    // Noted before the outcome is decided, so a failed attempt counts as well. A
                    // copy that works also makes its target exist for later checks.
                    copies.emplace_back(from, to);
                    if (copyWorks)
                        existing.insert(to);
                    return copyWorks;
                }};
    }
};

TEST(VideoProjectRestore, SourceRangesLongerThanTheirVisibleTimeAreCutBack) {
    VideoProject p = fixture("clamp");
    VideoProjectRestore::clampSourceRanges(p.annotations);
    // The source starts at 1 s and the clip is visible for 2 s, so its end is pulled back to 1 + 2
    // = 3.
    EXPECT_DOUBLE_EQ(p.annotations[0].videoSrcOut, 3) << "1 s in, 2 s shown";
    EXPECT_DOUBLE_EQ(p.annotations[1].videoSrcOut, 3.0005) << "within a millisecond: kept";
    EXPECT_DOUBLE_EQ(p.annotations[2].videoSrcOut, 0.05) << "no visible time counts 0.05 s";
}

TEST(VideoProjectRestore, HTMLClipsLeaveTheTemporaryFolderUnlessTheCopyFails) {
    for (const bool copyWorks : {true, false}) {
        Files files;
        files.copyWorks = copyWorks;
        files.existing = {"/var/tmp-fixture/anim-1.mov", "/home/u/anim-2.mov"};
        VideoProject p = fixture("htmlclip");
        VideoProjectRestore::moveTemporaryHTMLClips(p.annotations, files.env());
        ASSERT_EQ(files.copies.size(), 1u) << "only the clip in the temporary folder";
        EXPECT_EQ(files.copies[0].second, fs::path("/clips/anim-1.mov"));
        // The path changes only after a successful copy. If the copy fails, the clip keeps
        // pointing at the temporary file, which is still there.
        EXPECT_EQ(p.annotations[0].videoObjectPath,
                  copyWorks ? "/clips/anim-1.mov" : "/var/tmp-fixture/anim-1.mov");
        EXPECT_EQ(p.annotations[1].videoObjectPath, "/home/u/anim-2.mov");
    }
    // A clip already kept is pointed to without a second copy.
    Files files;
    // The target exists from the start, so the path is switched without a copy being asked for.
    files.existing = {"/var/tmp-fixture/anim-1.mov", "/clips/anim-1.mov"};
    VideoProject p = fixture("htmlclip");
    VideoProjectRestore::moveTemporaryHTMLClips(p.annotations, files.env());
    EXPECT_TRUE(files.copies.empty());
    EXPECT_EQ(p.annotations[0].videoObjectPath, "/clips/anim-1.mov");
}

TEST(VideoProjectRestore, AnEmbeddedProjectOfTheSameMovieIsDroppedOthersStay) {
    VideoProject p = fixture("selfnested");
    // A copy of the first annotation, which is dropped below, but with a payload that cannot be
    // read. Without a project to compare, the payload has to stay.
    p.annotations.push_back(p.annotations[0]);
    p.annotations.back().smartPayload = QByteArray("not a project");
    VideoProjectRestore::dropSelfNestedPayloads(p.annotations);
    EXPECT_FALSE(p.annotations[0].smartPayload) << "its own movie, by another spelling";
    EXPECT_TRUE(p.annotations[1].smartPayload) << "another movie";
    EXPECT_TRUE(p.annotations[2].smartPayload) << "a payload that does not decode";
}

TEST(VideoProjectRestore, LinkedAudioBecomesTheClipsSound) {
    VideoProject p = fixture("linkedaudio");
    VideoProjectRestore::foldLinkedAudio(p);
    ASSERT_EQ(p.audioClips.size(), 2u);
    EXPECT_EQ(p.audioClips[0].path, "/home/u/a.m4a");
    EXPECT_EQ(p.audioClips[1].path, "/home/u/c.m4a") << "linked to no object: stays";
    // Volume, both fades, mute and row height move from the linked sound clip to the video object,
    // so the user's settings survive the folding.
    const Annotation &v = p.annotations[0];
    EXPECT_TRUE(v.clipAudioOn);
    EXPECT_DOUBLE_EQ(v.clipAudioVolume, 0.4);
    EXPECT_DOUBLE_EQ(v.clipAudioFadeIn, 0.5);
    EXPECT_DOUBLE_EQ(v.clipAudioFadeOut, 0.25);
    EXPECT_TRUE(v.clipAudioMuted);
    EXPECT_DOUBLE_EQ(v.clipAudioRowH, 44);
}

TEST(VideoProjectRestore, VideoObjectsLoseTheirLinkGroupOthersKeepIt) {
    VideoProject p = fixture("linkgroups");
    VideoProjectRestore::clearVideoObjectLinkGroups(p.annotations);
    // 0 stands for no link group.
    EXPECT_EQ(p.annotations[0].linkGroup, 0);
    EXPECT_EQ(p.annotations[1].linkGroup, 5);
}

TEST(VideoProjectRestore, TheBaseGradeMovesOntoNeutralClipsOfTheSameMovie) {
    VideoProject p = fixture("basegrade");
    EXPECT_TRUE(VideoProjectRestore::moveBaseGradeToClips(p, "/videos/clip.mov"));
    const Annotation &same = p.annotations[0];
    EXPECT_DOUBLE_EQ(same.clipColorBrightness, 0.1);
    EXPECT_DOUBLE_EQ(same.clipColorContrast, 1.2);
    EXPECT_DOUBLE_EQ(same.clipColorSaturation, 0.8);
    EXPECT_DOUBLE_EQ(same.clipColorTemperature, -0.5);
    // The curve travels with the four numbers; a grade is moved complete.
    EXPECT_EQ(same.clipColorCurve, p.colorCurve);
    EXPECT_DOUBLE_EQ(p.annotations[1].clipColorBrightness, 0.3) << "its own grade stays";
    EXPECT_DOUBLE_EQ(p.annotations[1].clipColorContrast, 1);
    EXPECT_DOUBLE_EQ(p.annotations[2].clipColorBrightness, 0) << "another movie";

    VideoProject neutral = fixture("basegrade");
    // These are the neutral values: 0 for brightness and temperature, 1 for contrast and
    // saturation. Only the curve is left to make it a grade.
    neutral.colorBrightness = 0, neutral.colorContrast = 1, neutral.colorSaturation = 1;
    neutral.colorTemperature = 0;
    EXPECT_TRUE(VideoProjectRestore::moveBaseGradeToClips(neutral, "/videos/clip.mov"))
        << "a curve alone is a grade";
    neutral.colorCurve.clear();
    // The call above has already graded the clips, so fresh ones are needed to show that a neutral
    // base changes nothing and returns false.
    neutral.annotations = fixture("basegrade").annotations;
    EXPECT_FALSE(VideoProjectRestore::moveBaseGradeToClips(neutral, "/videos/clip.mov"));
    EXPECT_DOUBLE_EQ(neutral.annotations[0].clipColorContrast, 1);
}

TEST(VideoProjectRestore, MissingSourcesAreNamedOnceSorted) {
    const VideoProject p = fixture("missing");
    const auto names = VideoProjectRestore::missingSourceNames(
        p.annotations, [](const fs::path &f) { return f == "/videos/clip.mov"; });
    // The list holds bare file names without folders, each once, and leaves out the movie that the
    // predicate reports as present.
    EXPECT_EQ(names, (QStringList{"a.mov", "b.mov"}));
    EXPECT_EQ(VideoProjectRestore::missingSourcesMessage(names),
              LE(QString::fromUtf8("リンク元が見つかりません")) + QStringLiteral(": a.mov, b.mov"));
}

TEST(VideoProjectRestore, TheWholeConversionRunsEveryStepInOrder) {
    // Folding reads the link groups before they are cleared: the other order loses the sound.
    Files files;
    VideoProject p = fixture("linkedaudio");
    // The result tells whether a base grade was moved onto clips: false for this project, true for
    // the graded one below.
    EXPECT_FALSE(VideoProjectRestore::convert(p, files.env()));
    EXPECT_TRUE(p.annotations[0].clipAudioOn);
    // Together with the sound switched on above, this shows both steps ran: the group was used for
    // folding and then cleared.
    EXPECT_EQ(p.annotations[0].linkGroup, 0);
    EXPECT_EQ(p.audioClips.size(), 2u);
    VideoProject graded = fixture("basegrade");
    EXPECT_TRUE(VideoProjectRestore::convert(graded, files.env()));
}

} // namespace
} // namespace pictavo
