// The track's lengths and time maps: removed ranges, kept lengths, the clip map and the lookup
// of a source time from an output time.
#include "video/playback/TrackTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pictavo;
using Ranges = std::vector<removedranges::Range>;

namespace {

// Drives TrackTimeline and the removedranges helpers with tables of plain numbers, without opening
// a movie. For a single source the lengths come from the trims, the removed ranges and the tail.
// For several clips rebuildClipTimeline first writes one source time for each 1/30 s of output,
// and sourceTime then looks times up in that map. The tests therefore rebuild after setting the
// clips and before asking for a length or a time.
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_ = std::numeric_limits<double>::infinity();

VideoClip cut(double in, double out, std::vector<std::vector<double>> removed = {},
              bool reversed = false) {
    VideoClip c;
    c.trimIn = in;
    c.trimOut = out;
    c.removedRanges = std::move(removed);
    c.reversed = reversed;
    return c;
}

// Holds the source time `at` for `seconds`: still(7, 0.1) becomes three map entries of 7.
VideoClip still(double at, double seconds) {
    VideoClip c;
    c.freeze = at;
    c.freezeDuration = seconds;
    return c;
}

void expectTimes(const std::vector<double> &got, const std::vector<double> &want,
                 const char *what) {
    // A wrong size ends this helper before the loop can index past the shorter list; the calling
    // test still goes on to its next case.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << what << " entry " << i;
}

} // namespace

TEST(TrackTimeline, RemoveRangeSortsMergesAndIgnoresSlivers) {
    // The calls run in order on one timeline. In the bridging case 6–8 and 1–2 stand apart until
    // 1.5–7 overlaps both, which leaves the single range 1–8.
    const struct {
        std::vector<std::pair<double, double>> calls;
        Ranges want;
        const char *what;
    } cases[] = {
        {{{5, 5.02}}, {}, "0.02 s is too short"},
        {{{5, 5.021}}, {{5, 5.021}}, "just longer is kept"},
        {{{4, 1}}, {{1, 4}}, "either order"},
        {{{1, 2}, {2.0005, 3}}, {{1, 3}}, "touching within 1 ms merge"},
        {{{1, 2}, {2.002, 3}}, {{1, 2}, {2.002, 3}}, "2 ms apart stay apart"},
        {{{6, 8}, {1, 2}, {1.5, 7}}, {{1, 8}}, "a bridging range joins both"},
        {{{1, 5}, {2, 3}}, {{1, 5}}, "inside another"},
        {{{8, 9}, {1, 2}}, {{1, 2}, {8, 9}}, "sorted by start"},
        {{{-2, 12}}, {{-2, 12}}, "not clipped to the trims"},
        {{{nan_, 3}, {1, inf_}}, {}, "a time that is no number"},
    };
    for (const auto &c : cases) {
        TrackTimeline t;
        t.trimOut = t.duration = 10;
        for (const auto &[a, b] : c.calls)
            t.removeRange(a, b);
        // Exact comparison works because a merged range takes its ends from the numbers passed in.
        EXPECT_EQ(t.removedRanges, c.want) << c.what;
    }
}

TEST(TrackTimeline, LengthsOfASingleSource) {
    // With 2–3 and 9–12 removed from a 10 s source, 1 s and 1 s fall inside the trim, so 8 s
    // remain; a tail of 2 s makes the timeline 10 and durationSafe 12. A negative tail adds
    // nothing, and the timeline does not go below 0.01 s.
    const struct {
        double duration, trimIn, trimOut;
        Ranges removed;
        double tail;
        bool hidden;
        double timeline, safe;
        const char *what;
    } cases[] = {
        {10, 0, 10, {}, 0, false, 10, 10, "whole source"},
        {10, 0, 10, {{2, 3}, {9, 12}}, 0, false, 8, 10, "ranges count inside the trim only"},
        {10, 0, 10, {{2, 3}, {9, 12}}, 2, false, 10, 12, "plus the tail"},
        {10, 0, 10, {{2, 5}, {3, 6}}, 0, false, 6, 10, "overlapping ranges from a file, once"},
        {10, 0, 10, {{3, 6}, {2, 5}, {4, 4.5}}, 0, false, 6, 10, "unsorted, nested"},
        {10, 2, 6, {}, 0, false, 4, 10, "trimmed: safe is still the source"},
        {10, 0, 10, {}, 3, true, 3, 13, "hidden base: the tail alone"},
        {10, 0, 10, {}, 0, true, 0.01, 10, "hidden base without a tail"},
        {10, 0, 10, {{-1, 11}}, 0, false, 0.01, 10, "all removed"},
        {10, 4, 4, {}, -5, false, 0.01, 10, "empty trim, negative tail"},
        {0.01, 0, 0, {}, 0, true, 0.01, 0.01, "nothing at all"},
    };
    for (const auto &c : cases) {
        TrackTimeline t;
        t.duration = c.duration;
        t.trimIn = c.trimIn;
        t.trimOut = c.trimOut;
        // Set directly rather than through removeRange, so overlapping and unsorted lists reach
        // the length code. Subtracting 2–5 and 3–6 one by one would leave 4 s instead of 6.
        t.removedRanges = c.removed;
        t.tailExtension = c.tail;
        t.baseHidden = c.hidden;
        EXPECT_NEAR(t.timelineDuration(), c.timeline, 1e-12) << c.what;
        EXPECT_NEAR(t.durationSafe(), c.safe, 1e-12) << c.what;
    }
}

TEST(TrackTimeline, KeptLengthTakesSharedTimeOnce) {
    // Ranges as a project file may hold them: overlapping and unsorted.
    EXPECT_DOUBLE_EQ(removedranges::keptLength(0, 10, {{2, 5}, {3, 6}}), 6);
    // Together the three ranges cover 2–7, so 5 of the 10 s are kept.
    EXPECT_DOUBLE_EQ(removedranges::keptLength(0, 10, {{3, 6}, {2, 5}, {5.5, 7}}), 5);
    // A stretch removed entirely still has 0.01 s, not 0.
    EXPECT_DOUBLE_EQ(removedranges::keptLength(1, 3, {{0, 4}}), 0.01);
    // Reversed ends are put in order; entries without exactly two numbers, or with NaN, are
    // dropped.
    EXPECT_EQ(removedranges::pairs({{5, 2}, {1}, {1, 2, 3}, {nan_, 1}}), (Ranges{{2, 5}}));
}

TEST(TrackTimeline, ClipMapSamplesEveryThirtiethOfASecond) {
    const double f = 1.0 / 30;
    // A moving clip is sampled from its start while the time lies before its end, so 5–5.05 gives
    // 5 and 5 + 1/30. A still's count is cut down instead: 0.05 s is 1.5 steps and gives one
    // entry. Sampling starts afresh after a removed range, at 1.15 and not at the next multiple of
    // 1/30.
    const struct {
        std::vector<VideoClip> clips;
        std::vector<double> want;
        const char *what;
    } cases[] = {
        {{cut(0, 0.1), still(0.05, 0.05)}, {0, f, 2 * f, 0.05}, "0.1 s clip, then a short still"},
        {{cut(0, 0.1, {}, true), still(7, 0.1)},
         {0.1, 0.1 - f, 0.1 - 2 * f, 7, 7, 7},
         "reversed from the end"},
        {{cut(1, 1.2, {{1.05, 1.15}}), cut(5, 5.05)},
         {1, 1 + f, 1.15, 1.15 + f, 5, 5 + f},
         "removed ranges skipped"},
        {{cut(1, 1.2, {{1.05, 1.15}}, true), still(0, 0)},
         {1.2, 1.2 - f, 1.05, 1.05 - f, 0},
         "reversed: last segment first, a still of no length shows once"},
        {{cut(2, 2), cut(3, 3.04)}, {2, 3, 3 + f}, "empty trim keeps 0.01 s"},
        {{cut(0, 0.1)}, {}, "one clip: no map"},
        {{still(nan_, 1), still(1, nan_), still(2, inf_), cut(nan_, 1), cut(0, 0.04)},
         {0, f},
         "times that are no number add nothing"},
    };
    for (const auto &c : cases) {
        TrackTimeline t;
        t.clips = c.clips;
        t.rebuildClipTimeline();
        expectTimes(t.clipTimeline, c.want, c.what);
    }
}

TEST(TrackTimeline, LongClipsSampleWithoutDriftAndStopAtADay) {
    TrackTimeline t;
    // The short still is there because a single clip builds no map.
    t.clips = {cut(0, 3600), still(0, 0.04)};
    t.rebuildClipTimeline();
    ASSERT_EQ(t.clipTimeline.size(), 3600u * 30 + 1);
    // The last of 108000 samples. A time made by adding 1/30 again and again would gather rounding
    // error on the way here.
    EXPECT_DOUBLE_EQ(t.clipTimeline[3600 * 30 - 1], 3600 - 1.0 / 30);
    EXPECT_DOUBLE_EQ(t.timelineDuration(), 3600 + 1.0 / 30);

    // The first still alone exceeds the limit, so the clips after it add nothing and the last
    // entry is 1. Its length times 30 fits no integer type, so the count has to be limited before
    // it is converted.
    t.clips = {still(1, 1e300), cut(0, 1e12), still(2, 1)};
    t.rebuildClipTimeline();
    EXPECT_EQ(t.clipTimeline.size(), TrackTimeline::maxClipTimelineEntries);
    EXPECT_DOUBLE_EQ(t.timelineDuration(), 24 * 3600);
    EXPECT_EQ(t.clipTimeline.back(), 1);

    // The same limit inside a moving clip: the last entry is its index divided by 30.
    t.clips = {cut(0, 1e12), cut(0, 1)};
    t.rebuildClipTimeline();
    EXPECT_EQ(t.clipTimeline.size(), TrackTimeline::maxClipTimelineEntries);
    EXPECT_DOUBLE_EQ(t.clipTimeline.back(), double(TrackTimeline::maxClipTimelineEntries - 1) / 30);
}

TEST(TrackTimeline, SourceTimeLooksUpTheNearestEntryHeldToTheEnds) {
    TrackTimeline t;
    t.clips = {cut(10, 10.1), still(4, 0.1)};
    t.rebuildClipTimeline(); // 10, 10 + 1/30, 10 + 2/30, 4, 4, 4
    // The output time times 30 is rounded to an index: 0.02 gives 0.6 and so entry 1, 0.016 gives
    // 0.48 and so entry 0. Finite times beyond the ends take the first or last entry, but infinity
    // gives no value.
    const struct {
        double output;
        std::optional<double> want;
    } cases[] = {
        {0, 10},    {0.02, 10 + 1.0 / 30}, {0.016, 10}, {0.1, 4}, {1000, 4}, {-3, 10}, {nan_, {}},
        {inf_, {}},
    };
    for (const auto &c : cases) {
        const auto got = t.sourceTime(c.output);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.output;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-12) << c.output;
        }
    }

    // Without a map the time comes back unchanged, even a negative one; NaN still gives no value.
    TrackTimeline single;
    single.trimOut = 10;
    EXPECT_EQ(single.sourceTime(7.25), 7.25);
    EXPECT_EQ(single.sourceTime(-1), -1);
    EXPECT_EQ(single.sourceTime(nan_), std::nullopt);
}
