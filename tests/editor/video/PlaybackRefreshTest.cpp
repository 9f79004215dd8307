/*
 * Checks where the playhead and the timecode stand while a video plays, first with plain functions
 * of a TrackTimeline, then with a live link driven by a fake clock. Each tick picks one source for
 * the head: a recent hold, a timebase sample, a short bridge from the last sample, or the anchor
 * that glides with the clock. The link remembers its anchor, last sample and last written timecode
 * between ticks, so the order of ticks within a test matters.
 */
#include "editor/video/PlaybackRefresh.h"

#include "video/playback/TrackTimeline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo::test {
namespace {

TEST(PlaybackRefresh, TheBaseGapFollowsTrimsTailAndClips) {
    struct Case {
        double t, trimIn, trimOut, tail;
        bool hidden;
        std::size_t clips;
        bool gap;
    } cases[] = {
        {12, 0, 10, 3, false, 1, true},       // in the tail
        {12, 0, 10, 0.0005, false, 1, false}, // no tail to speak of
        {5, 0, 10, 3, false, 1, false},       // inside the trim
        {0.5, 1, 10, 0, false, 1, true},      // before trimIn
        {5, 0, 10, 0, true, 1, true},         // hidden base
        {5, 0, 10, 0, true, 2, false},        // clip mode shows its clips
    };
    // Clip mode starts at two clips, which is why a hidden base is a gap with one clip and none
    // with two.
    for (const Case &c : cases) {
        TrackTimeline tl;
        tl.trimIn = c.trimIn;
        tl.trimOut = c.trimOut;
        tl.tailExtension = c.tail;
        tl.baseHidden = c.hidden;
        tl.clips.resize(c.clips);
        EXPECT_EQ(PlaybackRefresh::baseGap(tl, c.t), c.gap) << "t " << c.t << " tail " << c.tail;
    }
}

TEST(PlaybackRefresh, TimecodeTextAndTotals) {
    // Minutes run on past 59 instead of turning into hours: 3725.456 s is 62 × 60 + 5.456, rounded
    // to hundredths. Negative and non-number times read as zero.
    EXPECT_EQ(PlaybackRefresh::timecodeText(3725.456), "62:05.46");
    EXPECT_EQ(PlaybackRefresh::timecodeText(75 * 60), "75:00.00");
    EXPECT_EQ(PlaybackRefresh::timecodeText(-3), "00:00.00");
    EXPECT_EQ(PlaybackRefresh::timecodeText(std::nan("")), "00:00.00");
    EXPECT_EQ(PlaybackRefresh::timecodeText(1.234), "00:01.23");

    TrackTimeline tl;
    tl.trimIn = 1;
    tl.trimOut = 11;
    tl.removedRanges = {{3, 5}};
    // The trim keeps 11 − 1 = 10 s and the removed range takes 2 of them; the tail then adds its 2
    // s.
    EXPECT_DOUBLE_EQ(PlaybackRefresh::timecodeTotal(tl), 8);
    tl.tailExtension = 2;
    EXPECT_DOUBLE_EQ(PlaybackRefresh::timecodeTotal(tl), 10);
    TrackTimeline hidden;
    hidden.baseHidden = true;
    // A hidden base with nothing else still gives a total of 0.01 s, not zero.
    EXPECT_EQ(PlaybackRefresh::timecodeText(PlaybackRefresh::timecodeTotal(hidden)), "00:00.01");
}

TEST(PlaybackRefresh, AFrameStepIsOneThirtiethOfASecond) {
    EXPECT_NEAR(PlaybackRefresh::frameStepTarget(2.0, 1), 2.0 + 1.0 / 30, 1e-12);
    EXPECT_NEAR(PlaybackRefresh::frameStepTarget(2.0, -1), 2.0 - 1.0 / 30, 1e-12);
}

class PlayheadLink : public ::testing::Test {
protected:
    // Without a timebase or a hold set, such an input leaves the link to its bridge or its anchor.
    PlaybackRefresh::TickInput at(double target, double trackTime) const {
        PlaybackRefresh::TickInput in;
        in.target = target;
        in.trackTime = trackTime;
        in.rate = 1;
        return in;
    }
    double now = 100;
    // The clock reads the fixture's field on each call, so a test moves time by assigning to it;
    // the hooks stay empty because these tests call tick directly.
    PlaybackRefresh link{{}, [this] { return now; }};
};

TEST_F(PlayheadLink, TheAnchorFollowsTheTrackAfterASeek) {
    // The link starts at clock 100 with the track at 0, so a target of 100.016 puts the head at
    // 0.016.
    link.setLinkActive(true, 0, 1);
    auto a = link.tick(at(now + 0.016, 0));
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->t, 0.016, 1e-9);
    EXPECT_EQ(a->source, PlaybackRefresh::HeadSource::anchor);
    now = 100.5; // the track ran on with the clock: no re-anchor, the glide continues
    // The track says 0.45 where the glide is at 0.5. That small lag is tolerated, and the head
    // goes on from the old anchor to 0.516.
    a = link.tick(at(now + 0.016, 0.45));
    EXPECT_NEAR(a->t, 0.516, 1e-9);
    now = 100.52; // a seek moved the track by a second
    a = link.tick(at(now + 0.016, 1.52));
    EXPECT_NEAR(a->t, 1.536, 1e-9);
    EXPECT_NEAR(link.anchor()->t, 1.52, 1e-12);
    link.setLinkActive(false, 0, 1);
    EXPECT_FALSE(link.anchor());
}

TEST_F(PlayheadLink, AMissingTimebaseIsBridgedForAtMostThreeTenths) {
    link.setLinkActive(true, 0, 1);
    auto in = at(100.0, 4.0);
    in.timebase = 5.0;
    auto a = link.tick(in);
    EXPECT_EQ(a->source, PlaybackRefresh::HeadSource::timebase);
    EXPECT_DOUBLE_EQ(a->t, 5.0);
    // The last sample was 5.0 at target 100.0, so 0.2 s later the bridge gives 5.2. At 100.31 the
    // sample is 0.31 s old and the anchor takes over.
    a = link.tick(at(100.2, 4.0));
    EXPECT_EQ(a->source, PlaybackRefresh::HeadSource::bridged);
    EXPECT_NEAR(a->t, 5.2, 1e-9);
    a = link.tick(at(100.31, 4.0));
    EXPECT_EQ(a->source, PlaybackRefresh::HeadSource::anchor);
}

TEST_F(PlayheadLink, AYoungGPUHoldWinsOverTheTimebase) {
    link.setLinkActive(true, 0, 1);
    auto in = at(now, 2);
    in.timebase = 7;
    in.hold = std::make_pair(3.0, now - 1.0);
    auto a = link.tick(in);
    EXPECT_DOUBLE_EQ(a->t, 3.0);
    EXPECT_EQ(a->source, PlaybackRefresh::HeadSource::held);
    // While the hold wins, the timebase is not even stored as a sample, so a later bridge cannot
    // start from it.
    EXPECT_FALSE(link.lastTimebaseSample());
    // The pair is the held time and the clock time it was set. At 1.0 s old it still wins; at 1.6
    // s it has run out and the timebase counts again.
    in.hold = std::make_pair(3.0, now - 1.6);
    a = link.tick(in);
    EXPECT_DOUBLE_EQ(a->t, 7.0);
}

TEST_F(PlayheadLink, TheTimecodeIsRewrittenOnlyAfterAHundredth) {
    link.setLinkActive(true, 0, 1);
    auto in = at(now, 0);
    in.timebase = 1.0;
    EXPECT_TRUE(link.tick(in)->writeTimecode);
    in.timebase = 1.005;
    EXPECT_FALSE(link.tick(in)->writeTimecode);
    // The comparison is with the last written value, 1.0, and not with the last tick: 1.011 −
    // 1.005 alone would be too little.
    in.timebase = 1.011;
    EXPECT_TRUE(link.tick(in)->writeTimecode);
}

TEST(PlaybackRefreshLink, APlayheadThatIsNoNumberIsNeverDrawnAndDrawsAreLogged) {
    double now = 10;
    std::vector<double> drawn;
    PlayheadSink sink;
    sink.playhead = [&](double t) { drawn.push_back(t); };
    double trackTime = std::numeric_limits<double>::quiet_NaN();
    PlaybackRefresh::Hooks hooks;
    hooks.sink = &sink;
    // The track time is read by reference at each tick, so the assignment further down turns the
    // same link from a non-number to a valid time.
    hooks.read = [&](double target) {
        PlaybackRefresh::TickInput in;
        in.target = target;
        in.trackTime = trackTime;
        return std::optional(in);
    };
    PlaybackRefresh link(hooks, [&] { return now; });
    link.playheadLinkTick(now + 0.016);
    EXPECT_TRUE(drawn.empty());
    trackTime = 1;
    for (int i = 0; i < 905; ++i)
        link.playheadLinkTick(now + 0.016);
    ASSERT_FALSE(drawn.empty());
    for (double t : drawn)
        EXPECT_TRUE(std::isfinite(t));
    // After many ticks the log must stay within its cap, yet hold at least the number of entries
    // it keeps when trimmed.
    EXPECT_LE(link.headDrawLog().size(), PlaybackRefresh::headLogCap);
    EXPECT_GE(link.headDrawLog().size(), PlaybackRefresh::headLogKeep);
}

} // namespace
} // namespace pictavo::test
