/*
 * Checks the arithmetic behind the playback controls and the video reports: speed snapping and its
 * menu, the clip list for a reversed copy, the limits of colour and volume, and the length of the
 * output. All calls are static and work on values or on a TrackTimeline filled in by hand, so no
 * movie is opened and the tests share no state.
 */
#include "editor/video/TransportControls.h"
#include "editor/video/VideoReports.h"
#include "video/playback/TrackTimeline.h"

#include <gtest/gtest.h>
#include <limits>

namespace pictavo::test {
namespace {

TEST(TransportSpeed, TheSliderSnapsToHalvesWithinHalfToFive) {
    const struct {
        double slider, speed;
    } cases[] = {{0.74, 0.5}, {0.75, 1},   {1.24, 1}, {1.25, 1.5}, {7, 5},
                 {0.2, 0.5},  {2.25, 2.5}, {4.99, 5}, {-3, 0.5},   {std::nan(""), 1}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TransportControls::snappedSpeed(c.slider), c.speed) << c.slider;
}

TEST(TransportSpeed, TheMenuTitlesItsStepsAndChecksOnlyTheCurrentOne) {
    QStringList titles;
    for (double step : TransportControls::speedSteps)
        titles << TransportControls::speedTitle(step);
    // Joining the titles checks their number, order and form at once. A title drops the decimal of
    // a whole step, while the readout keeps one, as in 2.0.
    EXPECT_EQ(titles.join(' '), QString::fromUtf8("0.5× 1× 1.5× 2× 2.5× 3× 3.5× 4× 4.5× 5×"));
    EXPECT_EQ(TransportControls::speedReadout(1.5), QString::fromUtf8("1.5×"));
    EXPECT_EQ(TransportControls::speedReadout(2), QString::fromUtf8("2.0×"));
    // 1.009 is not a step but still checks one item, so the match allows a small difference and
    // never leaves the menu without a mark here.
    for (const double current : {1.5, 1.0, 1.009}) {
        int on = 0;
        for (double step : TransportControls::speedSteps)
            on += TransportControls::speedItemOn(step, current) ? 1 : 0;
        EXPECT_EQ(on, 1) << current;
    }
    EXPECT_TRUE(TransportControls::speedItemOn(1.5, 1.5));
    EXPECT_FALSE(TransportControls::speedItemOn(1.0, 1.5));
}

TEST(TransportReverse, AppendingReversedAddsTheBaseBackwardsAfterWhatIsThere) {
    TrackTimeline t;
    t.duration = 10;
    t.trimIn = 1;
    t.trimOut = 8;
    t.removedRanges = {{2, 3}};

    // An empty list stands for the base alone, so the base has to be written out as a forward clip
    // first; otherwise the reversed copy would replace it instead of following it. Both copies
    // carry the trim and the removed ranges.
    const auto two = TransportControls::appendingReversed(t, {});
    ASSERT_EQ(two.size(), 2u) << "no clips: the base forwards, then backwards";
    EXPECT_FALSE(two[0].reversed);
    EXPECT_TRUE(two[1].reversed);
    for (const VideoClip &c : two) {
        EXPECT_DOUBLE_EQ(c.trimIn, 1);
        EXPECT_DOUBLE_EQ(c.trimOut, 8);
        EXPECT_EQ(c.removedRanges, (std::vector<std::vector<double>>{{2, 3}}));
        EXPECT_DOUBLE_EQ(c.speed, 1);
        EXPECT_FALSE(c.freeze);
    }

    VideoClip a, b, c;
    a.trimOut = 1;
    b.trimIn = 2;
    b.trimOut = 3;
    c.trimIn = 4;
    // With clips present only the reversed base is added. Its trim comes from the track (1), not
    // from the last clip (4).
    const auto four = TransportControls::appendingReversed(t, {a, b, c});
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], a);
    EXPECT_TRUE(four[3].reversed);
    EXPECT_DOUBLE_EQ(four[3].trimIn, 1);
}

TEST(TransportLook, ColourAndVolumeAreHeldToTheirRanges) {
    // The second argument is the current value and does not take part in the clamping; it is
    // returned only when the first is not a number.
    EXPECT_DOUBLE_EQ(TransportControls::clampedContrast(3, 1), 2);
    EXPECT_DOUBLE_EQ(TransportControls::clampedContrast(-1, 1), 0);
    EXPECT_DOUBLE_EQ(TransportControls::clampedBrightness(-4, 0), -1);
    EXPECT_DOUBLE_EQ(TransportControls::clampedBrightness(0.3, 0), 0.3);
    EXPECT_DOUBLE_EQ(TransportControls::clampedVolume(1.8, 1), 1.8);
    EXPECT_DOUBLE_EQ(TransportControls::clampedVolume(9, 1), 2);
    EXPECT_DOUBLE_EQ(TransportControls::clampedBrightness(std::nan(""), 0.25), 0.25)
        << "no number keeps the value";
}

TEST(VideoReportsDuration, TheBaseLengthTakesOverlappingRangesAwayOnce) {
    const struct {
        double trimIn, trimOut, tail;
        bool hidden;
        std::vector<removedranges::Range> ranges;
        double expected;
    } cases[] = {
        {0, 10, 0, false, {{2, 4}, {3, 5}}, 7}, // merged to (2, 5)
        {5, 10, 0, false, {{0, 5}}, 5},         // touching the trim: nothing taken
        {5, 10, 0, false, {{0, 4}}, 5},         // before the trim
        {0, 10, 2, false, {{1, 2}}, 11},        // plus the tail
        {0, 10, -3, false, {}, 10},             // a negative tail adds nothing
        {0, 10, -1, true, {}, 0.01},            // hidden base: the tail alone, at least 0.01
        {0, 10, 4, true, {{1, 2}}, 4},
        {3, 3, 0, false, {}, 0.01},
    };
    for (const auto &c : cases) {
        TrackTimeline t;
        // Longer than every trimOut in the table, so the trim sets the length and not the end of
        // the movie.
        t.duration = 20;
        t.trimIn = c.trimIn;
        t.trimOut = c.trimOut;
        t.tailExtension = c.tail;
        t.baseHidden = c.hidden;
        t.removedRanges = c.ranges;
        EXPECT_NEAR(VideoReports::outputDuration(t), c.expected, 1e-9)
            << c.trimIn << "…" << c.trimOut << " tail " << c.tail << " hidden " << c.hidden;
    }
}

TEST(VideoReportsProbe, AFixedSizeReadsAsAConstraint) {
    // The two texts differ only in the leading number, which is printed as given, while the size
    // gets one decimal.
    EXPECT_EQ(VideoReports::sizeConstraintText(7, 28),
              QStringLiteral("7=28.0 act=true prio=1000.0"));
    EXPECT_EQ(VideoReports::sizeConstraintText(8, 28),
              QStringLiteral("8=28.0 act=true prio=1000.0"));
}

} // namespace
} // namespace pictavo::test
