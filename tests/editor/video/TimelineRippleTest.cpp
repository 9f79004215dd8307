/*
 * Checks what happens to a timeline when a stretch of time is cut out and the rest closes up over
 * it. The ripple takes annotations, audio clips, the length, the range and the card's layer, and
 * returns new lists, a new layer and a map of audio indices. Gaps and transitions are tested
 * beside it with small tables. The last test mixes the ripple with the other timeline edits on a
 * real document and relies on undo snapshots, which also carry audio and removed ranges, to lead
 * back to the start.
 */
#include "editor/video/TimelineRipple.h"

#include "TimelineBars.h"

#include "canvas/interaction/TimelineEdits.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/CapturedImage.h"
#include "video/playback/TrackTimeline.h"

#include <QColor>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace pictavo {
namespace {

namespace TR = TimelineRipple;
namespace TE = TimelineEdits;

Annotation bar(double tIn, double tOut, std::vector<double> keys = {}) {
    return test::timelineBar(tIn, tOut, keys);
}

// The source window is 20 s long, more than these tests play, so the end of the source never
// limits a result.
Annotation clip(double tIn, double tOut, double srcIn) {
    return test::timelineClip(tIn, tOut, srcIn, srcIn + 20);
}

AudioClip sound(double start, double duration) {
    AudioClip c;
    c.path = QStringLiteral("/m/song.wav");
    c.start = start;
    c.duration = duration;
    return c;
}

using test::keyTimes;

TEST(TimelineRipple, AnnotationsCloseOverTheRangeCaseByCase) {
    // Removing 2 … 4 of a 10 s timeline.
    struct Case {
        const char *what;
        Annotation before;
        int touched;
        // Removed objects count as touched too. An out time of −1 means open-ended and must come
        // back as −1, not shifted by the range.
        std::vector<std::tuple<double, double, std::vector<double>>> after; // in, out, keys
    };
    // Keys inside the range go and later ones move up by its length of 2: in the head cut the key
    // at 3 is dropped and 4.5 becomes 2.5. The range includes its start but not its end, so a key
    // exactly at 4 survives and lands on 2.
    const Case cases[] = {
        {"before: ends exactly at lo", bar(0, 2, {1}), 0, {{0, 2, {1}}}},
        {"after: starts exactly at hi", bar(4, 6, {5}), 1, {{2, 4, {3}}}},
        {"inside: removed", bar(2.5, 3.5), 1, {}},
        {"inside up to hi: removed", bar(2, 4), 1, {}},
        {"zero length exactly at hi: moved, not removed", bar(4, 4, {4}), 1, {{2, 2, {2}}}},
        {"head cut", bar(3, 6, {3, 4.5}), 1, {{2, 4, {2.5}}}},
        {"tail cut", bar(1, 3, {1.5, 2.5}), 1, {{1, 2, {1.5}}}},
        {"across, not a video", bar(1, 6, {1, 3, 5}), 1, {{1, 4, {1, 3}}}},
        {"across, open-ended and not a video: stays open", bar(1, -1, {3, 5}), 1, {{1, -1, {3}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments after the two lists are the timeline's length, the range's start and end,
        // and the card's layer.
        const auto r = TR::ripple({c.before}, {}, 10, 2, 4, 0);
        EXPECT_EQ(r.touched, c.touched);
        ASSERT_EQ(r.annotations.size(), c.after.size());
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_DOUBLE_EQ(r.annotations[i].animTIn, std::get<0>(c.after[i]));
            EXPECT_DOUBLE_EQ(r.annotations[i].animTOut, std::get<1>(c.after[i]));
            EXPECT_EQ(keyTimes(r.annotations[i]), std::get<2>(c.after[i]));
        }
    }
}

TEST(TimelineRipple, AVideoObjectAcrossTheRangeSplitsIntoTwoObjectsOfTheirOwn) {
    Annotation v = clip(1, -1, 5);
    // A video object is built without keys here, so they are borrowed from a bar; 3 falls in the
    // range and is dropped, 6 moves to 4.
    v.animKeys = bar(0, 0, {1.5, 3, 6}).animKeys;
    const auto r = TR::ripple({v}, {}, 10, 2, 4, 0);
    ASSERT_EQ(r.annotations.size(), 2u);
    const Annotation &first = r.annotations[0], &second = r.annotations[1];
    EXPECT_DOUBLE_EQ(first.animTIn, 1);
    EXPECT_DOUBLE_EQ(first.animTOut, 2);
    EXPECT_DOUBLE_EQ(first.videoSrcIn, 5);
    EXPECT_EQ(keyTimes(first), std::vector<double>{1.5});
    EXPECT_DOUBLE_EQ(second.animTIn, 2);
    EXPECT_DOUBLE_EQ(second.animTOut, -1) << "the second part stays open-ended";
    // Source second 5 plays at time 1, so at time 4, where the range ends, the source stands at 5
    // + 3 = 8.
    EXPECT_DOUBLE_EQ(second.videoSrcIn, 8) << "it plays on from where the range ended";
    EXPECT_EQ(keyTimes(second), std::vector<double>{4});
    EXPECT_NE(first.mcpIdentity, second.mcpIdentity) << "one control id would name two objects";

    // A head cut moves the source in with the cut-away part.
    const auto h = TR::ripple({clip(3, 6, 5)}, {}, 10, 2, 4, 0);
    ASSERT_EQ(h.annotations.size(), 1u);
    // The object loses its time from 3 to 4, so its source starts 1 s later, at 6 instead of 5.
    EXPECT_DOUBLE_EQ(h.annotations[0].videoSrcIn, 6);
}

TEST(TimelineRipple, TheCardStaysAboveTheSameAnnotations) {
    // Below the card: one removed, one split (two parts); above: untouched.
    const std::vector<Annotation> list{bar(2.5, 3), clip(1, 6, 0), bar(0, 1), bar(0, 9)};
    const auto r = TR::ripple(list, {}, 10, 2, 4, 3);
    ASSERT_EQ(r.annotations.size(), 4u);
    EXPECT_EQ(r.cardLayerIndex, 3) << "−1 removed, +1 split part";
    // The layer counts the annotations below the card. At 1 that is just the removed one, so it
    // drops to 0; at 2 the removed one and the split one cancel out, and it stays 2.
    EXPECT_EQ(TR::ripple(list, {}, 10, 2, 4, 1).cardLayerIndex, 0);
    EXPECT_EQ(TR::ripple(list, {}, 10, 2, 4, 2).cardLayerIndex, 2);
}

TEST(TimelineRipple, AudioClipsCloseOverTheRangeAndTheSelectionFollowsThem) {
    struct Case {
        const char *what;
        AudioClip before;
        std::vector<std::tuple<double, double, double>> after; // start, duration, srcIn
    };
    AudioClip offset = sound(3, 3);
    offset.srcIn = 1;
    // A cut at the head also moves the source on: the clip from 3 to 6 loses 1 s, so its source
    // start goes from 1 to 2. Across the range, the second part starts at 2 and plays from source
    // second 3, the 1 s before the range plus the 2 s inside it.
    const Case cases[] = {
        {"before", sound(0, 2), {{0, 2, 0}}},
        {"after: 4 → 2", sound(4, 1), {{2, 1, 0}}},
        {"inside: removed", sound(2.5, 1), {}},
        {"head cut", offset, {{2, 2, 2}}},
        {"tail cut", sound(1, 2), {{1, 1, 0}}},
        {"across: two clips", sound(1, 5), {{1, 1, 0}, {2, 2, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = TR::ripple({}, {c.before}, 10, 2, 4, 0);
        ASSERT_EQ(r.audioClips.size(), c.after.size());
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_DOUBLE_EQ(r.audioClips[i].start, std::get<0>(c.after[i]));
            EXPECT_DOUBLE_EQ(r.audioClips[i].duration, std::get<1>(c.after[i]));
            EXPECT_DOUBLE_EQ(r.audioClips[i].srcIn, std::get<2>(c.after[i]));
        }
    }
    const auto r = TR::ripple({}, {sound(1, 5), sound(2.5, 1), sound(5, 1)}, 10, 2, 4, 0);
    // The first clip splits and stays selected by its first part, index 0; the second is removed;
    // the third keeps index 2, as the extra part makes up for the removed clip. Index 7 names no
    // clip and is dropped.
    EXPECT_EQ(TR::remapAudioIndices({0, 1, 2, 7}, r.audioIndexMap), (std::set<std::int64_t>{0, 2}));
}

TEST(TimelineRipple, GapsAreWhatNeitherTheBaseNorAVideoObjectCovers) {
    Annotation html = clip(5, 7, 0);
    html.htmlSource = QStringLiteral("<p>x</p>");
    const std::vector<Annotation> list{clip(2, 5, 0), bar(0, 10), html};
    using Gaps = std::vector<std::pair<double, double>>;
    // Only the plain video object counts as cover. The bar over the full length and the object
    // with an HTML source leave the time from 5 to 10 a gap.
    EXPECT_EQ(TR::gaps(list, 10, std::nullopt), (Gaps{{0, 2}, {5, 10}}));
    // The last argument is how far the base covers from 0. Up to 3 it overlaps the clip that
    // starts at 2, so the first gap vanishes.
    EXPECT_EQ(TR::gaps(list, 10, 3), (Gaps{{5, 10}}));
    EXPECT_EQ(TR::gaps({clip(0.005, 12, 0)}, 10, std::nullopt), Gaps{})
        << "gaps of 0.01 s or less are none, and a clip past the end covers to it";
}

TEST(TimelineRipple, TransitionsFollowTheRangeThatNowHoldsTheirs) {
    using R = std::vector<removedranges::Range>;
    const std::vector<VideoTransition> ts{{0, VideoTransitionType::fade, 1},
                                          {1, VideoTransitionType::zoom, 0.5},
                                          {2, VideoTransitionType::dissolve, 0.5},
                                          {5, VideoTransitionType::rotate, 0.5}};
    // Ranges 1 and 2 joined into one; boundary 5 was never a range and no range 5 exists.
    const auto out = TR::retargetTransitions(ts, R{{1, 2}, {3, 4}, {5, 6}}, R{{1, 2}, {3, 6}});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], ts[0]);
    EXPECT_EQ(out[1].boundary, 1);
    EXPECT_EQ(out[1].type, VideoTransitionType::zoom);
    EXPECT_EQ(out[2].boundary, 1);
    EXPECT_EQ(out[2].type, VideoTransitionType::dissolve);
}

// Random edits of every kind, each recorded as the editor records it, then undone one by one:
// the annotations and the video state (audio clips, removed ranges) come back byte for byte.
TEST(TimelineRipple, FiveHundredRandomEditSequencesUndoToTheStartExactly) {
    for (unsigned seed = 1; seed <= 500; ++seed) {
        // The seed is the whole source of chance, so the seed in a failure message is enough to
        // replay that sequence with the same standard library.
        std::mt19937 rng(seed);
        const auto uniform = [&](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(rng);
        };
        // Gives 0 to n − 1 and needs n of at least 1, since an empty range is not allowed for the
        // distribution.
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

        CanvasDocument doc(CapturedImage::solidColor(Qt::white, QSizeF(200, 100)));
        std::vector<AudioClip> audio;
        TrackTimeline track;
        track.duration = track.trimOut = 20;
        // The audio clips and removed ranges live outside the document, so undo can bring them
        // back only through this pair of hooks. Whatever an edit below changes outside the
        // document must be written here, or undo would leave it changed.
        doc.captureExternalState = [&]() -> std::optional<QByteArray> {
            nlohmann::ordered_json j = nlohmann::ordered_json::array();
            for (const AudioClip &c : audio)
                j.push_back(c.toJson());
            nlohmann::ordered_json ranges = nlohmann::ordered_json::array();
            for (const auto &[a, b] : track.removedRanges)
                ranges.push_back({a, b});
            nlohmann::ordered_json all;
            all["a"] = j;
            all["r"] = ranges;
            return QByteArray::fromStdString(all.dump());
        };
        // The exact inverse of the capture: both lists are emptied before they are refilled,
        // otherwise each undo would append to what is there.
        doc.applyExternalState = [&](const QByteArray &bytes) {
            const auto j = nlohmann::json::parse(bytes.toStdString());
            audio.clear();
            for (const auto &c : j["a"])
                audio.push_back(AudioClip::fromJson(c));
            track.removedRanges.clear();
            for (const auto &r : j["r"])
                track.removedRanges.emplace_back(r[0].get<double>(), r[1].get<double>());
        };
        std::vector<Annotation> start;
        for (int i = 0, n = 2 + pick(5); i < n; ++i) {
            const double in = uniform(0, 12);
            // About half are video objects, and of those about one in four is open-ended, so the
            // edits also meet an out time of −1.
            Annotation a = pick(2) ? clip(in, pick(4) ? in + uniform(0.5, 6) : -1, uniform(0, 3))
                                   : bar(in, in + uniform(0.5, 6), {in + 0.2, in + 0.4});
            start.push_back(std::move(a));
        }
        doc.setAnnotations(start);
        // The layer may equal the number of annotations, which puts the card above them all; hence
        // the + 1.
        doc.framing.cardLayerIndex = pick(int(start.size()) + 1);
        for (int i = 0, n = 1 + pick(4); i < n; ++i)
            audio.push_back(sound(uniform(0, 12), uniform(0.5, 5)));
        // Everything an edit may change is put into one text, so a lost digit or a changed order
        // shows as a difference.
        const auto state = [&] {
            std::string s;
            for (const Annotation &a : doc.annotations())
                s += a.toJsonText() + "\n";
            s += std::to_string(doc.framing.cardLayerIndex) + "\n";
            return s + doc.captureExternalState()->toStdString();
        };
        const std::string initial = state();

        const int steps = 3 + pick(10);
        for (int s = 0; s < steps; ++s) {
            // Range removals and ripple deletes can empty the list. The index is then 0 with
            // nothing behind it, so the edits must also cope with an index out of range.
            const auto count = std::int64_t(doc.annotations().size());
            const std::int64_t index = count ? pick(int(count)) : 0;
            const double t = uniform(0, 14);
            const std::size_t before = doc.undoStack.size();
            // Cases 2 to 6 record their own undo step inside the call; in the others the test
            // records it, as the caller of a drag or a move would. A second step from either side
            // would break the limit checked after the switch.
            switch (pick(9)) {
            case 0: // a drag: one step at its start
                doc.recordUndo();
                TE::setAnimInterval(doc, index, t, t + uniform(0.2, 4));
                break;
            case 1:
                doc.recordUndo();
                doc.setSelection({index});
                TE::moveSelectionBy(doc, uniform(-3, 3), 20);
                break;
            case 2:
                doc.setSelection({index});
                TE::splitAnnotationsAtTime(doc, t, std::nullopt);
                break;
            case 3:
                TE::rippleDeleteAnnotation(doc, index);
                break;
            case 4:
                TE::clearAnimKeyframes(doc, index);
                break;
            case 5:
                TE::toggleTimelineLock(doc, index);
                break;
            case 6:
                TE::setTrackName(doc, index, QString::number(s));
                break;
            case 7: { // a rippled range removal
                const double lo = uniform(0, 10), hi = lo + uniform(0.1, 4);
                // The step must be taken before the range is removed: its snapshot holds the old
                // ranges, audio and annotations together, so one undo brings back the three of
                // them.
                doc.recordUndo();
                track.removeRange(lo, hi);
                // The result is worked out from the old annotations, audio and layer before any of
                // them is replaced.
                auto r =
                    TR::ripple(doc.annotations(), audio, 20, lo, hi, doc.framing.cardLayerIndex);
                doc.framing.cardLayerIndex = r.cardLayerIndex;
                doc.setAnnotations(std::move(r.annotations));
                audio = std::move(r.audioClips);
                break;
            }
            default:
                doc.recordUndo();
                TE::shiftTimelineTracks(doc, t, uniform(0.1, 3), std::nullopt);
                break;
            }
            // An edit that changes nothing may add no step, so this is an upper bound; a change
            // made without a step shows up in the final comparison instead.
            ASSERT_LE(doc.undoStack.size(), before + 1) << "seed " << seed << ": one step at most";
        }
        // Undo returns false once no step is left, which ends the loop.
        while (doc.undo()) {
        }
        ASSERT_EQ(state(), initial) << "seed " << seed;
    }
}

} // namespace
} // namespace pictavo
