/*
 * Each case builds a small VideoEditState in memory, runs AudioClipEdits calls on it and compares
 * clip starts, link groups, selection and solos with values worked out by hand. The selection and
 * the solos are indices into audioClips, so an edit that inserts or removes a clip has to renumber
 * them or they end up on a neighbour. A linkGroup of 0 stands for unlinked, and the base video
 * joins a group through baseLinkGroup. Several cases go on editing the same state, so their later
 * expectations depend on the earlier calls.
 */
#include "editor/video/AudioClipEdits.h"

#include "../EditorTestSupport.h"

#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

AudioClip clipAt(double start, double duration, std::int64_t group = 0) {
    AudioClip c;
    c.path = QStringLiteral("/m/a.wav");
    c.start = start;
    c.duration = duration;
    c.linkGroup = group;
    return c;
}

// Starts come out in list order, not sorted by time, so one comparison checks both the order of
// the clips and their places.
std::vector<double> starts(const VideoEditState &s) {
    std::vector<double> out;
    for (const AudioClip &c : s.audioClips)
        out.push_back(c.start);
    return out;
}

TEST(AudioClipEdits, ANewGroupIsTheSmallestNumberNoClipAnnotationOrBaseUses) {
    VideoEditState s;
    // Clips hold groups 1 and 3 and the annotation holds 2, so the next free number is 4; without
    // the annotation the gap at 2 is used. The clip with group 0 takes no number, and an empty
    // state begins at 1.
    s.audioClips = {clipAt(0, 1, 1), clipAt(1, 1, 3), clipAt(2, 1)};
    Annotation a = arrowAt({0, 0}, {10, 10});
    a.linkGroup = 2;
    EXPECT_EQ(AudioClipEdits::allocLinkGroup(s, {a}), 4);
    EXPECT_EQ(AudioClipEdits::allocLinkGroup(s, {}), 2);
    s.baseLinkGroup = 2;
    EXPECT_EQ(AudioClipEdits::allocLinkGroup(s, {}), 4);
    EXPECT_EQ(AudioClipEdits::allocLinkGroup(VideoEditState{}, {}), 1);

    // With the base unlinked again, setLink has to allocate a group itself. 1, 2 and 3 are taken,
    // so the base and clip 2 both get 4.
    s.baseLinkGroup = 0;
    ASSERT_TRUE(AudioClipEdits::setLink(s, 2, true, {a}));
    EXPECT_EQ(s.baseLinkGroup, 4);
    EXPECT_EQ(s.audioClips[2].linkGroup, 4);
}

TEST(AudioClipEdits, ADuplicateLandsAfterItsClipHeldToTheSafeDurationAndUnlinked) {
    VideoEditState s;
    s.audioClips = {clipAt(1, 2), clipAt(6, 5, 7)};
    s.baseLinkGroup = 7;
    s.soloedClips = {0, 1};
    s.selectedAudio = 1;
    ASSERT_TRUE(AudioClipEdits::duplicate(s, 1, 8.0));
    ASSERT_EQ(s.audioClips.size(), 3u);
    EXPECT_EQ(s.audioClips[2].start, 8) << "its end (11) lies past the video's safe end";
    EXPECT_EQ(s.audioClips[2].linkGroup, 0);
    EXPECT_EQ(s.audioClips[1].linkGroup, 7);
    EXPECT_EQ(s.selectedAudio, 2);
    EXPECT_EQ(s.soloedClips, (std::set<std::int64_t>{0, 1})) << "nothing was soloed at or past 2";

    // Inside the video, and without a track.
    ASSERT_TRUE(AudioClipEdits::duplicate(s, 0, 8.0));
    // Clip 0 starts at 1 and lasts 2, so its copy starts at 3, well inside the limit of 8. The
    // copy takes index 1, which pushes the soloed clip from 1 to 2.
    EXPECT_EQ(s.audioClips[1].start, 3);
    EXPECT_EQ(s.soloedClips, (std::set<std::int64_t>{0, 2})) << "the solo moved with its clip";
    ASSERT_TRUE(AudioClipEdits::duplicate(s, 0, std::nullopt));
    // With no duration given, the copy is expected at its original's own start, 1, and not at its
    // end, 3.
    EXPECT_EQ(s.audioClips[1].start, 1);
    EXPECT_FALSE(AudioClipEdits::duplicate(s, 9, 8.0));
    EXPECT_FALSE(AudioClipEdits::duplicate(s, -1, 8.0));
}

TEST(AudioClipEdits, DeletingTheLastLinkedClipClearsTheBasesGroupButRippleDeletingDoesNot) {
    VideoEditState s;
    s.audioClips = {clipAt(0, 2), clipAt(2, 3, 5), clipAt(5, 1)};
    s.baseLinkGroup = 5;
    // Copied before the first edit, so both kinds of delete are compared from the same three
    // clips.
    VideoEditState ripple = s;

    ASSERT_TRUE(AudioClipEdits::remove(s, 1));
    EXPECT_EQ(s.baseLinkGroup, 0);
    EXPECT_EQ(starts(s), (std::vector<double>{0, 5})) << "a plain delete moves nothing";

    // The removed clip lasts 3 seconds, so the clip at 5 moves to 2. The base keeps group 5
    // although no clip carries it any more.
    ASSERT_TRUE(AudioClipEdits::rippleRemove(ripple, 1));
    EXPECT_EQ(ripple.baseLinkGroup, 5);
    EXPECT_EQ(starts(ripple), (std::vector<double>{0, 2})) << "later clips close the gap";

    // A second clip of the group keeps it.
    VideoEditState two;
    two.audioClips = {clipAt(0, 1, 5), clipAt(1, 1, 5)};
    two.baseLinkGroup = 5;
    AudioClipEdits::remove(two, 0);
    EXPECT_EQ(two.baseLinkGroup, 5);
    // Unlinking the last one clears it.
    AudioClipEdits::setLink(two, 0, false, {});
    EXPECT_EQ(two.baseLinkGroup, 0);
    EXPECT_EQ(two.audioClips[0].linkGroup, 0);
}

TEST(AudioClipEdits, RippleDeletingPullsLaterClipsNotBelowZero) {
    VideoEditState s;
    s.audioClips = {clipAt(4, 6), clipAt(1, 2), clipAt(4, 1), clipAt(7, 1)};
    // The removed clip covers 4 to 10. The clip at 1 stays; the other one starting at 4 counts as
    // later and would land at -2, so it is held at 0; the one at 7 moves to 1.
    ASSERT_TRUE(AudioClipEdits::rippleRemove(s, 0));
    EXPECT_EQ(starts(s), (std::vector<double>{1, 0, 1})) << "earlier clips stay, later ones move";
}

// Solo and selection after a removal or an insertion: each row is one edit on clips 0 … 4.
TEST(AudioClipEdits, SoloAndSelectionFollowTheirClips) {
    struct Case {
        const char *what;
        bool insert;
        std::int64_t at;
        std::optional<std::int64_t> selected;
        std::set<std::int64_t> solos;
        std::optional<std::int64_t> selectedAfter;
        std::set<std::int64_t> solosAfter;
    };
    // A removal drops its own index and lowers the higher ones: removing 2 from solos {1, 2, 4}
    // leaves {1, 3}. An insertion raises every index at or above its place: inserting at 1 turns
    // {0, 1, 3} into {0, 2, 4}.
    const Case cases[] = {
        {"remove the selected clip", false, 2, 2, {1, 2, 4}, std::nullopt, {1, 3}},
        {"remove below the selection", false, 0, 3, {0, 3}, 2, {2}},
        {"remove above the selection", false, 4, 3, {4}, 3, {}},
        {"insert below", true, 1, 1, {0, 1, 3}, 2, {0, 2, 4}},
        {"insert above", true, 4, 3, {3}, 3, {3}},
    };
    for (const Case &c : cases) {
        VideoEditState s;
        s.selectedAudio = c.selected;
        s.soloedClips = c.solos;
        // The multiple selection is expected back unchanged in every row: the remap functions
        // follow selectedAudio and soloedClips, not this set.
        s.selectedAudioSet = {0, 4};
        if (c.insert)
            AudioClipEdits::remapAfterInsert(s, c.at);
        else
            AudioClipEdits::remapAfterRemove(s, c.at);
        EXPECT_EQ(s.selectedAudio, c.selectedAfter) << c.what;
        EXPECT_EQ(s.soloedClips, c.solosAfter) << c.what;
        EXPECT_EQ(s.selectedAudioSet, (std::set<std::int64_t>{0, 4})) << c.what;
    }
}

TEST(AudioClipEdits, DeletingTheSelectionKeepsEachSoloOnItsOwnClip) {
    VideoEditState s;
    for (int i = 0; i < 5; ++i)
        s.audioClips.push_back(clipAt(i, 1, i == 1 ? 9 : 0));
    // The name identifies the clip itself, so the check below proves that the solo index still
    // points at the same clip and not just at a valid one.
    s.audioClips[4].customName = QStringLiteral("the soloed one");
    s.baseLinkGroup = 9;
    // Index 7 lies past the five clips and is passed over. Removing 1 and 3 takes two clips from
    // below the soloed one, so its index goes from 4 to 2.
    s.selectedAudioSet = {1, 3, 7};
    s.selectedAudio = 3;
    s.soloedClips = {4};
    ASSERT_TRUE(AudioClipEdits::removeSelected(s));
    ASSERT_EQ(s.audioClips.size(), 3u);
    EXPECT_EQ(s.soloedClips, (std::set<std::int64_t>{2}));
    EXPECT_EQ(s.audioClips[2].customName, QStringLiteral("the soloed one"));
    EXPECT_TRUE(s.selectedAudioSet.empty());
    EXPECT_FALSE(s.selectedAudio);
    EXPECT_EQ(s.baseLinkGroup, 0) << "its only linked clip went";

    VideoEditState none;
    none.selectedAudioSet = {3};
    EXPECT_FALSE(AudioClipEdits::removeSelected(none));
}

TEST(AudioClipEdits, ABaseInPointTrimMovesTheLinkedClipsTheOtherWay) {
    VideoEditState s;
    s.audioClips = {clipAt(5, 1, 2), clipAt(1, 1, 2), clipAt(5, 1, 3)};
    s.baseLinkGroup = 2;
    ASSERT_TRUE(AudioClipEdits::propagateBaseTrim(s, 2));
    EXPECT_EQ(starts(s), (std::vector<double>{3, 0, 5})) << "not below 0; other groups stay";
    // The second trim works from the held start: the clip stopped at 0 moves on to 1, although a
    // net trim of 1 from its first start would give 0.
    ASSERT_TRUE(AudioClipEdits::propagateBaseTrim(s, -1));
    EXPECT_EQ(starts(s), (std::vector<double>{4, 1, 5}));
    // A change this small counts as no trim, and a base without a group has no clips to move; both
    // return false.
    EXPECT_FALSE(AudioClipEdits::propagateBaseTrim(s, 1e-7));
    s.baseLinkGroup = 0;
    EXPECT_FALSE(AudioClipEdits::propagateBaseTrim(s, 2));
}

TEST(AudioClipEdits, AnEnvelopeKeepsOnlyPairsSortedStablyByTime) {
    using P = std::vector<std::vector<double>>;
    // An entry with one value or with three is dropped whole, not padded or cut to a pair.
    EXPECT_EQ(AudioClipEdits::normalizedEnvelope({{2, 0.5}, {1}, {0, 1}}), (P{{0, 1}, {2, 0.5}}));
    EXPECT_EQ(AudioClipEdits::normalizedEnvelope({{1, 0.2}, {0, 1, 3}, {1, 0.8}, {0.5, 0}}),
              (P{{0.5, 0}, {1, 0.2}, {1, 0.8}}))
        << "equal times keep their order";
    // One NaN or infinite number, whether time or value, discards its pair.
    EXPECT_EQ(AudioClipEdits::normalizedEnvelope({{NAN, 1}, {1, INFINITY}, {2, 1}}), (P{{2, 1}}));
}

} // namespace
} // namespace pictavo::test
