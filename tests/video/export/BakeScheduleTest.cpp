// The frames a bake walks: clips at the output rate, reversed segments, stills, the tail, and
// the GIF's delays and range numbers.
#include "video/export/BakeSchedule.h"
#include "video/export/VideoCanvasBake.h"
#include "video/playback/TrackTimeline.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace pictavo;

namespace {

TrackTimeline base(double in, double out, double tail = 0) {
    TrackTimeline t;
    t.duration = out;
    t.trimIn = in;
    t.trimOut = out;
    t.tailExtension = tail;
    return t;
}

VideoClip clip(double in, double out, bool reversed = false) {
    VideoClip c;
    c.trimIn = in;
    c.trimOut = out;
    c.reversed = reversed;
    return c;
}

} // namespace

// A 1.05 s clip at 30 fps plans 31 frames and walks 32 (the last step lands just short of the
// end); the base's trims are walked from trimIn.
TEST(BakeSchedule, StepsOfOneFrameFromEachSegmentStart) {
    const auto s = BakeSchedule::make(base(0, 10), false, {clip(2, 3.05)}, 30);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->plannedCount, 31);
    EXPECT_EQ(s->frames.size(), 32u);
    EXPECT_DOUBLE_EQ(s->frames.front().t, 2);
    EXPECT_NEAR(s->frames.back().t, 2 + 31.0 / 30, 1e-9);

    const auto gif = BakeSchedule::make(base(1, 3), false, {}, 12);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), 24u);
    for (int j = 0; j < 24; ++j)
        EXPECT_NEAR(gif->frames[std::size_t(j)].t, 1 + j / 12.0, 1e-9);
}

// A removed range splits the base; reversed, segments come last first, each from its end down.
TEST(BakeSchedule, RemovedRangesAndReversedWalks) {
    TrackTimeline t = base(0, 1);
    t.removeRange(0.4, 0.6);
    const auto fwd = BakeSchedule::make(t, false, {}, 10);
    ASSERT_TRUE(fwd);
    const std::vector<double> want{0, 0.1, 0.2, 0.3, 0.6, 0.7, 0.8, 0.9};
    ASSERT_EQ(fwd->frames.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(fwd->frames[i].t, want[i], 1e-9) << i;
    EXPECT_EQ(fwd->frames[4].segment, 1);

    const auto back = BakeSchedule::make(t, true, {}, 10);
    ASSERT_TRUE(back);
    const std::vector<double> wantBack{1, 0.9, 0.8, 0.7, 0.4, 0.3, 0.2, 0.1};
    ASSERT_EQ(back->frames.size(), wantBack.size());
    for (std::size_t i = 0; i < wantBack.size(); ++i) {
        EXPECT_NEAR(back->frames[i].t, wantBack[i], 1e-9) << i;
        EXPECT_TRUE(back->frames[i].reversed);
    }
    EXPECT_EQ(back->frames.front().segment, 1);
}

// Stills last their run at least a frame; the tail follows a single forward stretch only.
TEST(BakeSchedule, StillsAndTheTail) {
    VideoClip still = clip(0, 1);
    still.freeze = 0.5;
    still.freezeDuration = 0.01;
    const auto one = BakeSchedule::make(base(0, 2, 1), false, {still}, 30);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->regularCount, 1);
    EXPECT_TRUE(one->frames.front().still);
    EXPECT_EQ(one->frames.size(), 31u); // the tail of 1 s follows one passed clip

    struct Case {
        const char *name;
        TrackTimeline timeline;
        bool reversed;
        std::vector<VideoClip> clips;
        std::size_t tailFrames;
    };
    TrackTimeline hidden = base(0, 2, 0.5);
    hidden.baseHidden = true;
    TrackTimeline hiddenShort = base(0, 2, 0.01);
    hiddenShort.baseHidden = true;
    const Case cases[] = {
        {"0.02 s at 12 fps", base(0, 1, 0.02), false, {}, 1},
        {"0.01 s adds nothing", base(0, 1, 0.01), false, {}, 0},
        {"two clips", base(0, 2, 1), false, {clip(0, 1), clip(1, 2)}, 0},
        {"reversed track", base(0, 1, 1), true, {}, 0},
        {"hidden base", hidden, false, {}, 6},
        {"hidden base, short tail", hiddenShort, false, {}, 0},
    };
    for (const Case &c : cases) {
        const auto s = BakeSchedule::make(c.timeline, c.reversed, c.clips, 12);
        ASSERT_TRUE(s) << c.name;
        const std::size_t tail = s->frames.size() - std::size_t(s->regularCount);
        EXPECT_EQ(tail, c.tailFrames) << c.name;
        for (std::size_t i = std::size_t(s->regularCount); i < s->frames.size(); ++i) {
            EXPECT_TRUE(s->frames[i].tail) << c.name;
            EXPECT_NEAR(s->frames[i].t,
                        c.timeline.trimOut + double(i - std::size_t(s->regularCount)) / 12, 1e-9);
        }
        if (c.timeline.baseHidden) {
            EXPECT_EQ(s->regularCount, 0) << c.name;
        }
    }
}

// A trim that is no number, or one of a year, is refused rather than allocated.
TEST(BakeSchedule, RefusesSchedulesWithoutEnd) {
    EXPECT_FALSE(BakeSchedule::make(base(0, 1), false, {clip(0, 3.2e7)}, 30));
    EXPECT_FALSE(BakeSchedule::make(base(0, 1), false, {clip(0, NAN)}, 30));
    EXPECT_FALSE(BakeSchedule::make(base(0, 1), false, {}, 0));
    VideoClip still = clip(0, 1);
    still.freeze = 0;
    still.freezeDuration = 1e12;
    EXPECT_FALSE(BakeSchedule::make(base(0, 1), false, {still}, 30));
}

// GIF frame k ends at round(100 (k + 1) / fps) centiseconds: no drift over a long GIF.
TEST(BakeSchedule, GifDelaysEndOnTheRoundedOutputTimes) {
    std::vector<int> d;
    for (int k = 0; k < 24; ++k)
        d.push_back(VideoCanvasBake::gifDelay(k, 12));
    EXPECT_EQ(std::accumulate(d.begin(), d.begin() + 12, 0), 100);
    EXPECT_EQ(std::accumulate(d.begin(), d.end(), 0), 200);
    EXPECT_EQ(std::vector<int>(d.begin(), d.begin() + 6), (std::vector<int>{8, 9, 8, 8, 9, 8}));
    int sum = 0;
    for (int k = 0; k < 3000; ++k)
        sum += VideoCanvasBake::gifDelay(k, 30);
    EXPECT_EQ(sum, 10000);

    EXPECT_EQ(VideoCanvasBake::decimal(5), "5.0");
    EXPECT_EQ(VideoCanvasBake::decimal(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(VideoCanvasBake::decimal(2.5), "2.5");
    EXPECT_EQ(VideoCanvasBake::gifSide(1920, 0.25), 480);
    EXPECT_EQ(VideoCanvasBake::gifSide(1080, 0.25), 270);
    EXPECT_EQ(VideoCanvasBake::gifSide(2, 1), 2);
}
