/*
 * Exercises the edits behind the timeline on small hand-made documents: trims, moves, fades, row
 * heights, layer order, ripple delete, locking, splitting and shifting. Each test builds a list of
 * bars, runs an edit and reads back times, keyframes, source ranges and, where it matters, the
 * selection, the card's layer and the undo stack. Two kinds of edit show up in the undo checks:
 * trims, moves, fades and row heights leave the stack empty, while the discrete commands add one
 * step when they change something and none otherwise.
 */
#include "canvas/interaction/TimelineEdits.h"

#include "InteractionTestSupport.h"
#include "TimelineBars.h"
#include "canvas/interaction/Arrangement.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::bareDocument;
using test::shape;
namespace TE = TimelineEdits;

// An out point of -1 makes the bar open-ended. The keys are times on the timeline, not offsets
// from the in point.
Annotation bar(double tIn, double tOut, std::vector<double> keys = {}) {
    return test::timelineBar(tIn, tOut, keys);
}

// A bar that also plays a part of a video, srcIn to srcOut, in the source's own seconds.
Annotation clip(double tIn, double tOut, double srcIn, double srcOut) {
    return test::timelineClip(tIn, tOut, srcIn, srcOut);
}

using test::keyTimes;

// Sets the list directly, so the undo stack is still empty when a test begins its edits.
CanvasDocument docOf(std::vector<Annotation> list) {
    CanvasDocument doc = bareDocument();
    doc.setAnnotations(std::move(list));
    return doc;
}

TEST(TimelineEdits, AnIntervalChangeTrimsTheSourceWithItsEdgeAndMovesOrClampsKeyframes) {
    struct Case {
        const char *what;
        Annotation before;
        double tIn, tOut;
        // A srcIn of -1 marks a bar without a source and skips the source checks.
        double srcIn, srcOut;
        std::vector<double> keys;
    };
    Annotation looped = bar(2, 6, {2, 3});
    // With a loop, moving the in edge alone from 2 to 4 carries the keys along, 2 and 3 becoming 4
    // and 5. Without one they would be clamped to the new in point.
    looped.animLoop = AnimLoopSpec{};
    // One moved edge is a trim, and the source edge follows by the same amount: out 6 to 7 takes
    // the source's out from 5 to 6. Two moved edges are a move, which leaves the source range
    // alone. In the clamping row, keys 2 and 2.5 both land on the new in point 3 and one of them
    // is dropped. The source range is held to its limits but the interval is stored as given, even
    // with 7 as in and 6 as out.
    const Case cases[] = {
        {"out edge alone trims the source's out", clip(2, 6, 1, 5), 2, 7, 1, 6, {}},
        {"out edge never leaves less than 0.05 s of source", clip(2, 6, 1, 5), 2, 2, 1, 1.05, {}},
        {"in edge alone trims the source's in", clip(2, 6, 1, 5), 3, 6, 2, 5, {}},
        {"in edge never takes the source before 0", clip(2, 6, 1, 5), 0, 6, 0, 5, {}},
        {"in edge leaves at least 0.05 s of source", clip(2, 6, 1, 5), 7, 6, 4.95, 5, {}},
        {"both edges move: source alone, keys travel", clip(2, 6, 1, 5), 3, 7, 1, 5, {}},
        {"a move carries the keyframes", bar(2, 6, {2, 4, 6}), 3, 7, -1, -1, {3, 5, 7}},
        {"a trim clamps keys and drops same-millisecond ones",
         bar(2, 6, {2, 2.5, 4, 6}),
         3,
         6,
         -1,
         -1,
         {3, 4, 6}},
        {"an out trim clamps from above", bar(2, 6, {2, 5, 5.5}), 2, 4, -1, -1, {2, 4}},
        {"a loop carries its keys with the in point", looped, 4, 6, -1, -1, {4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Annotation a = TE::withInterval(c.before, c.tIn, c.tOut);
        EXPECT_DOUBLE_EQ(a.animTIn, c.tIn);
        EXPECT_DOUBLE_EQ(a.animTOut, c.tOut);
        if (c.srcIn >= 0) {
            EXPECT_NEAR(a.videoSrcIn, c.srcIn, 1e-9);
            EXPECT_NEAR(a.videoSrcOut, c.srcOut, 1e-9);
        }
        const auto keys = keyTimes(a);
        // Stops here on a mismatch, since the loop below indexes both lists.
        ASSERT_EQ(keys.size(), c.keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_NEAR(keys[i], c.keys[i], 1e-9);
    }
}

TEST(TimelineEdits, EdgeTrimsStopAtTheSourceAndAtATenthOfASecond) {
    // The source is 8 s long, or of unknown length. Neither lambda captures anything, so both
    // convert to the same function pointer type; with a capture in one, the conditional in the
    // call below would no longer compile.
    const auto known = [](const QString &) { return std::optional<double>(8); };
    const auto unknown = [](const QString &) { return std::optional<double>(); };
    struct Case {
        const char *what;
        Annotation a;
        bool edgeOut;
        double delta;
        bool sourceKnown;
        double tIn, tOut;
    };
    // The first row has 3 s of source left after its out at 5, so the edge goes from 6 to 9 and
    // not to 16. A range already reaching past the source's end (9 of 8) isn't pulled back by an
    // outward trim; it just doesn't grow. For the in edge the room is what lies before the
    // source's in: 1 s, so 2 goes no lower than 1.
    const Case cases[] = {
        {"out edge stops at the source's end", clip(2, 6, 1, 5), true, 10, true, 2, 9},
        {"a source unknown sets no cap", clip(2, 6, 1, 5), true, 10, false, 2, 16},
        {"past the source's end the out can only move in", clip(2, 6, 1, 9), true, 2, true, 2, 6},
        {"...and inwards it still moves", clip(2, 6, 1, 9), true, -1, true, 2, 5},
        {"out edge keeps 0.1 s", bar(2, 6), true, -10, true, 2, 2.1},
        {"in edge stops where the source's in reaches 0", clip(2, 6, 1, 5), false, -5, true, 1, 6},
        {"in edge keeps 0.1 s", bar(2, 6), false, 10, true, 5.9, 6},
        {"in edge of a plain bar stops at 0", bar(2, 6), false, -5, true, 0, 6},
        {"an open-ended bar stays open-ended", bar(2, -1), false, 1, true, 3, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CanvasDocument doc = docOf({c.a});
        // The map names the bars to trim and the spans they had at the start; no selection is set
        // here. Index 7 isn't in the list and has to be ignored.
        TE::trimSelectedTracks(doc, c.edgeOut, c.delta,
                               {{0, {c.a.animTIn, c.a.animTOut}}, {7, {0, 1}}}, 10.0,
                               c.sourceKnown ? known : unknown);
        EXPECT_NEAR(doc.annotations()[0].animTIn, c.tIn, 1e-9);
        EXPECT_NEAR(doc.annotations()[0].animTOut, c.tOut, 1e-9);
        EXPECT_TRUE(doc.undoStack.empty());
    }
}

TEST(TimelineEdits, MovingTheSelectionKeepsItInsideTheVideoAndOpenBarsOpen) {
    CanvasDocument doc = docOf({bar(2, 4, {3}), bar(1, -1), bar(5, 6)});
    doc.setSelection({0, 1});
    // Each bar is held to the 8 s on its own: the first moves by 4 instead of 7, and its key goes
    // from 3 to 7 with it, while the open-ended one has no length to fit and moves the full 7.
    TE::moveSelectionBy(doc, 7, 8);
    EXPECT_DOUBLE_EQ(doc.annotations()[0].animTIn, 6); // 8 − its 2 s length
    EXPECT_DOUBLE_EQ(doc.annotations()[0].animTOut, 8);
    EXPECT_EQ(keyTimes(doc.annotations()[0]), std::vector<double>{7});
    EXPECT_DOUBLE_EQ(doc.annotations()[1].animTIn, 8);
    EXPECT_DOUBLE_EQ(doc.annotations()[1].animTOut, -1);
    EXPECT_DOUBLE_EQ(doc.annotations()[2].animTIn, 5) << "not selected";
    // Far past the start, the bar stops at 0 and keeps its 2 s length.
    TE::moveSelectionBy(doc, -20, 8);
    EXPECT_DOUBLE_EQ(doc.annotations()[0].animTIn, 0);
    EXPECT_DOUBLE_EQ(doc.annotations()[0].animTOut, 2);
    EXPECT_TRUE(doc.undoStack.empty());
}

TEST(TimelineEdits, FadesAreHeldToTheBarAndRowHeightsToTheirRanges) {
    CanvasDocument doc = docOf({bar(2, 4), bar(1, -1), bar(0, 1)});
    doc.setSelection({0, 1});
    // The flag picks the fade: false for the fade-in, true for the fade-out. The first bar is 2 s
    // long, so 5 is cut to 2.
    TE::setFadeOnSelection(doc, false, 5, 6.0);
    EXPECT_DOUBLE_EQ(doc.annotations()[0].animFadeIn, 2);
    EXPECT_DOUBLE_EQ(doc.annotations()[1].animFadeIn, 5) << "open-ended: up to the safe duration";
    TE::setFadeOnSelection(doc, true, -1, 6.0);
    EXPECT_DOUBLE_EQ(doc.annotations()[0].animFadeOut, 0);
    EXPECT_DOUBLE_EQ(doc.annotations()[0].animFadeIn, 2) << "the other fade keeps its value";

    // Heights are held between 21 and 132. Bar 0 is part of the selection, so bar 1 gets the same
    // height, and bar 2, outside it, keeps its own.
    for (auto [h, want] : {std::pair(5.0, 21.0), {50.0, 50.0}, {500.0, 132.0}}) {
        TE::setTimelineRowHeight(doc, 0, h);
        EXPECT_EQ(doc.annotations()[0].timelineRowH, want);
        EXPECT_EQ(doc.annotations()[1].timelineRowH, want) << "the whole selection";
        EXPECT_NE(doc.annotations()[2].timelineRowH, want);
    }
    // The audio row has a lower minimum, 16, with the same maximum. Bar 2 isn't selected and still
    // takes the height, since it is the bar being asked for.
    for (auto [h, want] : {std::pair(5.0, 16.0), {40.0, 40.0}, {500.0, 132.0}}) {
        TE::setClipAudioRowHeight(doc, 2, h);
        EXPECT_EQ(doc.annotations()[2].clipAudioRowH, want);
    }
    EXPECT_TRUE(doc.undoStack.empty());
}

TEST(TimelineEdits, TheCardMovesToTheBottomAndAnUnchangedMoveRecordsNothing) {
    CanvasDocument doc = docOf({bar(0, 1), bar(0, 1), bar(0, 1)});
    // The card counts as a layer among the annotations. At 2 the order from the bottom is
    // annotation 0, annotation 1, card, annotation 2.
    doc.framing.cardLayerIndex = 2;
    // No annotation index means the card itself.
    Arrangement::moveLayer(doc, std::nullopt, 0);
    EXPECT_EQ(doc.framing.cardLayerIndex, 0);
    EXPECT_EQ(doc.undoStack.size(), 1u);
    Arrangement::moveLayer(doc, 1, 2); // annotation 1 sits at position 2 above the card
    EXPECT_EQ(doc.undoStack.size(), 1u);
}

TEST(TimelineEdits, RippleDeleteClosesTheGapAndKeepsTheCardAboveTheSameAnnotations) {
    // Removing bar 1 takes out 3 s, from 2 to 5. The bars at 5 and 6 move back to 2 and 3, keys
    // included, and the open end stays -1. The selected bar isn't the one removed, yet the
    // selection ends up empty, as the indexes have shifted.
    CanvasDocument doc = docOf({bar(0, 2), bar(2, 5, {3}), bar(5, 7, {6}), bar(6, -1), bar(1, 3)});
    doc.framing.cardLayerIndex = 3;
    doc.setSelection({4});
    ASSERT_TRUE(TE::rippleDeleteAnnotation(doc, 1));
    const auto &l = doc.annotations();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_DOUBLE_EQ(l[0].animTIn, 0) << "starts before the removed bar";
    EXPECT_DOUBLE_EQ(l[1].animTIn, 2);
    EXPECT_DOUBLE_EQ(l[1].animTOut, 4);
    EXPECT_EQ(keyTimes(l[1]), std::vector<double>{3});
    EXPECT_DOUBLE_EQ(l[2].animTIn, 3);
    EXPECT_DOUBLE_EQ(l[2].animTOut, -1);
    EXPECT_DOUBLE_EQ(l[3].animTIn, 1) << "starts before the removed bar's in point";
    EXPECT_EQ(doc.framing.cardLayerIndex, 2) << "one annotation below the card went";
    EXPECT_TRUE(doc.selection().empty());
    EXPECT_EQ(doc.undoStack.size(), 1u);

    // An empty, an open-ended and a reversed bar have no positive length, so removing them shifts
    // nothing.
    for (Annotation gone : {bar(3, 3), bar(3, -1), bar(4, 3)}) {
        CanvasDocument d = docOf({gone, bar(5, 6)});
        ASSERT_TRUE(TE::rippleDeleteAnnotation(d, 0));
        EXPECT_DOUBLE_EQ(d.annotations()[0].animTIn, 5) << "nothing to close";
    }
    // An index outside the list is refused without an undo step.
    EXPECT_FALSE(TE::rippleDeleteAnnotation(doc, 9));
    EXPECT_EQ(doc.undoStack.size(), 1u);
}

TEST(TimelineEdits, LockHideNameAndClearingKeyframesEachRecordOneStepOrNone) {
    Annotation keyed = bar(0, 4, {1, 2});
    keyed.animatedParams = {"cx"};
    keyed.animLoop = AnimLoopSpec{};
    CanvasDocument doc = docOf({keyed, bar(0, 4), bar(0, 4, {3})});
    doc.setSelection({0, 1});
    // Bar 1 has no keys itself, but it belongs to the selection, so the whole selection is cleared
    // and bar 0 loses its keys, animated parameters and loop. Bar 2 is keyed too and stays as it
    // is, being outside.
    EXPECT_TRUE(TE::clearAnimKeyframes(doc, 1));
    EXPECT_EQ(doc.undoStack.size(), 1u) << "the selection holds a keyed bar";
    EXPECT_TRUE(doc.annotations()[0].animKeys.empty());
    EXPECT_TRUE(doc.annotations()[0].animatedParams.empty());
    EXPECT_FALSE(doc.annotations()[0].animLoop);
    EXPECT_EQ(doc.annotations()[2].animKeys.size(), 1u);
    EXPECT_FALSE(TE::clearAnimKeyframes(doc, 1));
    EXPECT_EQ(doc.undoStack.size(), 1u) << "nothing left to clear records nothing";

    ASSERT_TRUE(TE::toggleTimelineLock(doc, 0));
    EXPECT_TRUE(doc.annotations()[0].locked);
    EXPECT_TRUE(doc.annotations()[1].locked);
    EXPECT_FALSE(doc.annotations()[2].locked);
    ASSERT_TRUE(TE::toggleTimelineHidden(doc, 2));
    EXPECT_TRUE(doc.annotations()[2].timelineHidden);
    EXPECT_FALSE(doc.annotations()[0].timelineHidden) << "2 is not in the selection";
    // Unlike the lock, a name goes to the one bar asked for, even when that bar is in a larger
    // selection.
    ASSERT_TRUE(TE::setTrackName(doc, 1, QStringLiteral("title")));
    EXPECT_EQ(doc.annotations()[1].trackName, QStringLiteral("title"));
    EXPECT_TRUE(doc.annotations()[0].trackName.isEmpty());
    // One step each for clearing, locking, hiding and naming.
    EXPECT_EQ(doc.undoStack.size(), 4u);
    EXPECT_FALSE(TE::toggleTimelineLock(doc, 3));
    EXPECT_FALSE(TE::setTrackName(doc, -1, QString()));
    EXPECT_EQ(doc.undoStack.size(), 4u);
}

TEST(TimelineEdits, SplittingTwoClipsGivesFourInOrderWithTheSelectionOnTheFirstParts) {
    Annotation v = clip(1, 5, 10, 14);
    v.clipAudioOn = true;
    v.clipAudioFadeIn = 0.5;
    v.clipAudioFadeOut = 0.5;
    // The throwaway bar is there for its keyframes: one before the cut, one on it and one after.
    v.animKeys = bar(0, 0, {2, 3, 4}).animKeys;
    CanvasDocument doc = docOf({bar(0, -1), v, bar(2, -1), bar(0, -1)});
    doc.videoTime = 3; // new annotations would be stamped: the split must not stamp the last one
    doc.framing.cardLayerIndex = 2;
    doc.setSelection({1, 2});
    // Without a list of indexes the selection is split. In each part the numbers are the new index
    // of the first half, that of the second, and the index before the split. The second
    // annotation's halves are at 3 and 4 because the first split has already added one entry.
    const auto parts = TE::splitAnnotationsAtTime(doc, 3, std::nullopt);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (TE::SplitPart{1, 2, 1}));
    EXPECT_EQ(parts[1], (TE::SplitPart{3, 4, 2}));
    const auto &l = doc.annotations();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_DOUBLE_EQ(l[1].animTOut, 3);
    // The cut is 2 s into the clip, so the source is cut at 10 + 2 = 12 and the halves play on
    // without a gap or a repeat.
    EXPECT_DOUBLE_EQ(l[1].videoSrcOut, 12);
    EXPECT_DOUBLE_EQ(l[2].animTIn, 3);
    EXPECT_DOUBLE_EQ(l[2].animTOut, 5);
    EXPECT_DOUBLE_EQ(l[2].videoSrcIn, 12);
    EXPECT_DOUBLE_EQ(l[2].videoSrcOut, 14);
    // The key on the cut goes to both halves, so each has a pose at the edge where they meet.
    EXPECT_EQ(keyTimes(l[1]), (std::vector<double>{2, 3}));
    EXPECT_EQ(keyTimes(l[2]), (std::vector<double>{3, 4}));
    // Fades at the cut are removed, or the sound would dip in the middle of what used to be one
    // clip. The outer fade-out stays with the second half.
    EXPECT_DOUBLE_EQ(l[1].clipAudioFadeOut, 0);
    EXPECT_DOUBLE_EQ(l[2].clipAudioFadeIn, 0);
    EXPECT_DOUBLE_EQ(l[2].clipAudioFadeOut, 0.5);
    EXPECT_NE(l[1].mcpIdentity, l[2].mcpIdentity);
    EXPECT_DOUBLE_EQ(l[4].animTOut, -1) << "an open-ended second part stays open";
    EXPECT_DOUBLE_EQ(l[5].animTIn, 0);
    EXPECT_DOUBLE_EQ(l[5].animTOut, -1) << "the last annotation got no window stamped";
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{1, 3}));
    EXPECT_EQ(doc.framing.cardLayerIndex, 3) << "one split annotation lay below the card";
    EXPECT_EQ(doc.undoStack.size(), 1u);

    // A cut 0.02 s from either edge is refused and records nothing; 0.021 s is enough, as the last
    // check shows. The list also holds a duplicate and an index that doesn't exist.
    for (double s : {1.02, 4.98}) {
        CanvasDocument d = docOf({clip(1, 5, 0, 4)});
        EXPECT_TRUE(TE::splitAnnotationsAtTime(d, s, std::vector<std::int64_t>{0, 0, 7}).empty());
        EXPECT_TRUE(d.undoStack.empty());
    }
    CanvasDocument d = docOf({clip(1, 5, 0, 4)});
    EXPECT_EQ(TE::splitAnnotationsAtTime(d, 1.021, std::vector<std::int64_t>{0}).size(), 1u);
}

TEST(TimelineEdits, ShiftingMovesEverythingFromTheInsertionPointAndKeepsSourcesAndOpenEnds) {
    // The second bar starts half a microsecond before the insertion point and still has to move:
    // without that tolerance, rounding could leave a bar behind.
    CanvasDocument doc = docOf({bar(0, 3), bar(3 - 5e-7, 4, {3.5}), clip(5, -1, 1, 3), bar(4, 6)});
    // The first 3 is the insertion time, 2 the seconds to shift by, and the last 3 the index of
    // the bar to leave out, which would otherwise move from 4 to 6.
    TE::shiftTimelineTracks(doc, 3, 2, 3);
    const auto &l = doc.annotations();
    EXPECT_DOUBLE_EQ(l[0].animTIn, 0);
    EXPECT_NEAR(l[1].animTIn, 5, 1e-6);
    EXPECT_DOUBLE_EQ(l[1].animTOut, 6);
    EXPECT_EQ(keyTimes(l[1]), std::vector<double>{5.5});
    EXPECT_DOUBLE_EQ(l[2].animTIn, 7);
    EXPECT_DOUBLE_EQ(l[2].animTOut, -1);
    EXPECT_DOUBLE_EQ(l[2].videoSrcIn, 1) << "a moved clip plays the same part of its source";
    EXPECT_DOUBLE_EQ(l[3].animTIn, 4) << "excluded";
    // A shift of 0 leaves the bars where they are.
    TE::shiftTimelineTracks(doc, 0, 0, std::nullopt);
    EXPECT_DOUBLE_EQ(l[0].animTIn, 0);
}

} // namespace
} // namespace pictavo
