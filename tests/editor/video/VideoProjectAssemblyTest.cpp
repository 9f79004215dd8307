/*
 * Checks how the live track and editor state are turned into an undo record or a saved project and
 * put back again. The round trips capture the state, apply it and capture it once more, so two
 * equal captures show that nothing was lost. Further tests cover the rules for turning the base
 * video into a clip and the tracking of unsaved edits. All of it works on values in memory; the
 * media paths are never opened by the tests.
 */
#include "editor/video/VideoProjectAssembly.h"
#include "editor/video/BaseToClip.h"
#include "editor/video/VideoEditRevision.h"
#include "foundation/Localization.h"
#include "video/model/RemovedRanges.h"
#include "video/playback/VideoTrack.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pictavo {
namespace {

using Ranges = std::vector<std::pair<double, double>>;

// A blank track of 10 s. Records that are to keep its whole length therefore set trimOut to 10.
std::unique_ptr<VideoTrack> blankTrack() {
    return std::make_unique<VideoTrack>(QSizeF(640, 360), 10, Color::rgba(0, 0, 1, 1));
}

AudioClip audio(const char *path) {
    AudioClip c;
    c.path = QString::fromUtf8(path);
    c.duration = 2;
    return c;
}

TEST(VideoUndoRecord, RemovedRangesAreMergedAndSortedAndShortEntriesDropped) {
    auto track = blankTrack();
    VideoEditState editor;
    VideoExternalState s;
    s.trimOut = 10;
    // The entries are out of order, and 1 to 2 turns up twice, once with a third number. One range
    // from 1 to 2 remains, sorted before 5 to 6.
    s.removedRanges = {{5, 6}, {1, 2, 3}, {1, 2}};
    VideoProjectAssembly::applyExternalState(s, *track, editor);
    EXPECT_EQ(track->timeline.removedRanges, (Ranges{{1, 2}, {5, 6}}));
    s.removedRanges = {{3, 5}, {2, 4}};
    VideoProjectAssembly::applyExternalState(s, *track, editor);
    EXPECT_EQ(track->timeline.removedRanges, (Ranges{{2, 5}}));
    // The merged cut from 2 to 5 takes 3 s off 10. Subtracting the two ranges separately would
    // count 3 to 4 twice and give 6.
    EXPECT_DOUBLE_EQ(track->timeline.timelineDuration(), 7) << "overlap cut once, not twice";
}

TEST(VideoUndoRecord, BaseVolumeAndVisibilityComeBackAnAbsentVolumeStays) {
    auto track = blankTrack();
    VideoEditState editor;
    // Both values are set beforehand to show the difference: a volume missing from the record
    // leaves the track's own, while a missing hidden flag resets it.
    track->volume.baseVolume = 0.7;
    track->timeline.baseHidden = true;
    VideoExternalState s;
    s.trimOut = 10;
    VideoProjectAssembly::applyExternalState(s, *track, editor);
    EXPECT_DOUBLE_EQ(track->volume.baseVolume, 0.7) << "no volume in the record";
    EXPECT_FALSE(track->timeline.baseHidden) << "no flag shows the base";
    s.baseVolume = 1.4;
    VideoProjectAssembly::applyExternalState(s, *track, editor);
    EXPECT_DOUBLE_EQ(track->volume.baseVolume, 1.4);
    // The stored volume may exceed 1, but the level handed to the player may not: 1.4 stays in the
    // track and comes out as 1.
    EXPECT_DOUBLE_EQ(track->soundLevelAt(1), 1) << "the player is capped at 1";
    track->baseMuted = true;
    EXPECT_DOUBLE_EQ(track->soundLevelAt(1), 0);
}

TEST(VideoUndoRecord, CaptureAndApplyGoRoundAndDropStaleSelections) {
    auto track = blankTrack();
    VideoEditState editor;
    editor.audioClips = {audio("/a.m4a"), audio("/b.m4a"), audio("/c.m4a")};
    editor.masterVolume = 0.5;
    editor.baseLinkGroup = 4;
    track->timeline.trimIn = 1;
    track->timeline.trimOut = 8;
    track->timeline.removeRange(2, 3);
    track->reversed = true;
    const VideoExternalState before = VideoProjectAssembly::externalState(*track, editor);
    // The record is applied from its bytes, so the encoding is tested along with the state.
    const auto bytes = before.data();
    ASSERT_TRUE(bytes);

    // The third clip is added, selected and soloed; undo takes it away again.
    editor.audioClips.push_back(audio("/d.m4a"));
    // Index 3 is the clip just added. After the undo only indices 0 to 2 exist, so every reference
    // to 3 has to go while 0 and 1 survive.
    editor.selectedAudio = 3;
    editor.selectedAudioSet = {0, 3};
    editor.soloedClips = {1, 3};
    track->timeline.trimIn = 0;
    track->reversed = false;
    editor.masterVolume = 1;
    VideoProjectAssembly::applyExternalState(*VideoExternalState::fromData(*bytes), *track, editor);
    // Equal although the selection and solo sets were empty at the first capture, so those are not
    // part of the record.
    EXPECT_EQ(VideoProjectAssembly::externalState(*track, editor), before);
    EXPECT_EQ(editor.audioClips.size(), 3u);
    EXPECT_FALSE(editor.selectedAudio);
    EXPECT_EQ(editor.selectedAudioSet, (std::set<std::int64_t>{0}));
    EXPECT_EQ(editor.soloedClips, (std::set<std::int64_t>{1}));

    VideoExternalState broken = before;
    // A clip with nothing but a start does not decode. The trim of 5 is valid by itself, yet it
    // must not be applied either: the record is taken whole or not at all.
    broken.audioClips = {nlohmann::json{{"start", 1}}};
    broken.trimIn = 5;
    VideoProjectAssembly::applyExternalState(broken, *track, editor);
    EXPECT_DOUBLE_EQ(track->timeline.trimIn, 1) << "a record that does not decode changes nothing";
}

TEST(VideoProjectAssembly, TheProjectOfABlankVideoGoesRoundThroughTheTrack) {
    auto track = blankTrack();
    VideoEditState editor;
    editor.audioClips = {audio("/a.m4a")};
    editor.masterVolume = 0.8;
    editor.baseLinkGroup = 2;
    track->timeline.trimOut = 9;
    track->timeline.removeRange(4, 5);
    track->baseMuted = true;
    track->volume.baseVolume = 1.5;
    track->volume.points = {{0, 1}, {2, 0.5}};
    track->color.brightness = 0.2;
    track->color.setCurvePoints({{0, 0}, {1, 0.9}});
    FramingState framing;
    framing.padding = 12;
    // The last argument marks the base as blank. Only then does the project describe the base
    // itself, in 2 + 1 + 4 numbers.
    const VideoProject blank = VideoProjectAssembly::assemble({}, *track, editor, 0, framing, true);
    EXPECT_EQ(blank.blankBase.size(), 7u) << "size, length and colour";
    EXPECT_EQ(blank.removedRanges, (std::vector<std::vector<double>>{{4, 5}}));
    ASSERT_TRUE(blank.framing);
    EXPECT_DOUBLE_EQ(blank.framing->padding, 12);
    EXPECT_TRUE(
        VideoProjectAssembly::assemble({}, *track, editor, 0, framing, false).blankBase.empty());

    auto other = blankTrack();
    VideoEditState restored;
    // The project has one clip, so solo index 0 is kept and 5 is dropped on applying.
    restored.soloedClips = {0, 5};
    VideoProjectAssembly::applyProject(VideoProject::fromJsonText(blank.toJsonText()), false,
                                       *other, restored);
    // Comparing the JSON of a second assembly covers every saved field at once, including ones
    // added later.
    EXPECT_EQ(VideoProjectAssembly::assemble({}, *other, restored, 0, framing, true).toJsonText(),
              blank.toJsonText());
    EXPECT_EQ(restored.soloedClips, (std::set<std::int64_t>{0}));

    // With true, the project's grade is not put on the track, which would otherwise grade the same
    // picture twice.
    VideoProjectAssembly::applyProject(blank, true, *other, restored);
    EXPECT_TRUE(other->color.isNeutral()) << "the grade went onto the clips";
}

TEST(BaseToClip, RefusalsAreTestedInOrderAndTheClipCoversTheTrim) {
    using V = BaseToClip::Verdict;
    // Each row names only what differs from the defaults. Several also meet a condition tested
    // later, which fixes the order: nothing to convert, several clips, reversed, cut.
    struct Case {
        BaseToClip::Base base;
        V expected;
    } cases[] = {
        {{}, V::convert},
        {{.isBlank = true, .clipCount = 3}, V::nothingToConvert},
        {{.hidden = true, .reversed = true}, V::nothingToConvert},
        {{.clipCount = 2, .reversed = true, .removedRangeCount = 1}, V::multiClip},
        {{.clipCount = 1, .reversed = true, .removedRangeCount = 1}, V::reversed},
        {{.removedRangeCount = 1}, V::cut},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BaseToClip::verdict(c.base), c.expected);
    EXPECT_EQ(BaseToClip::refusalText(V::reversed), QString::fromUtf8("逆再生中は移動できません"));
    // This verdict has no message, so a caller has to expect an empty text.
    EXPECT_TRUE(BaseToClip::refusalText(V::nothingToConvert).isEmpty());

    // The range of 0.01 s is shorter than the minimum and the volume of 3 is above the limit. The
    // visible time is stretched to 2.05, but the source still ends at 2.01.
    BaseToClip::Source s{QSizeF(1920, 1080), "/m.mp4", 2, 2.01, QByteArray("png"), true, 3, true};
    Annotation a = BaseToClip::clip(s);
    EXPECT_EQ(a.tool, Tool::object);
    EXPECT_EQ(a.end, QPointF(1920, 1080));
    EXPECT_DOUBLE_EQ(a.animTIn, 2);
    EXPECT_DOUBLE_EQ(a.animTOut, 2.05) << "at least 0.05 s";
    EXPECT_DOUBLE_EQ(a.videoSrcOut, 2.01);
    EXPECT_TRUE(a.clipAudioOn);
    EXPECT_DOUBLE_EQ(a.clipAudioVolume, 2) << "the base volume held to 0 … 2";
    EXPECT_TRUE(a.clipAudioMuted);
    EXPECT_EQ(a.trackName, LE(QString::fromUtf8("動画クリップ")));
    s.hasAudio = false;
    EXPECT_FALSE(BaseToClip::clip(s).clipAudioOn);
}

TEST(VideoEditRevision, EditsCountUntilSavedEvenWhenTheUndoDepthComesBack) {
    VideoEditRevision r;
    r.markClean(7);
    EXPECT_FALSE(r.hasUnsavedEdits(7));
    EXPECT_TRUE(r.hasUnsavedEdits(8)) << "a canvas edit";
    r.bump(); // a trim: the canvas did not change
    // The canvas is back at revision 7, yet the trim counted by bump() is still unsaved.
    // markClean() settles both the canvas revision and that count.
    EXPECT_TRUE(r.hasUnsavedEdits(7));
    r.markClean(9);
    EXPECT_FALSE(r.hasUnsavedEdits(9));
    // The revision is compared for being different, not greater, so going back by undo past the
    // saved point counts as an edit.
    EXPECT_TRUE(r.hasUnsavedEdits(7)) << "a new canvas revision, lower or higher, is a change";
}

} // namespace
} // namespace pictavo
