#include "video/timeline/TimelineGeometry.h"
#include "video/playback/TrackTimeline.h"

#include <gtest/gtest.h>
#include <random>

namespace pictavo::test {
namespace {

TimelineRow row(int annIndex, double rowH = 30, int linkGroup = 0) {
    TimelineRow r;
    r.annIndex = annIndex;
    r.rowH = rowH;
    r.linkGroup = linkGroup;
    return r;
}

TimelineAudioRow audio(int index, int annIndex, double rowH = 22, int linkGroup = 0) {
    TimelineAudioRow a;
    a.index = index;
    a.annIndex = annIndex;
    a.rowH = rowH;
    a.linkGroup = linkGroup;
    return a;
}

TrackTimeline movie(double seconds) {
    TrackTimeline t;
    t.duration = seconds;
    t.trimOut = seconds;
    return t;
}

using Entry = TimelineRowLayout::Entry;
using Extent = TimelineRowLayout::Extent;

TEST(TimelineGeometryLayout, SetsJoinTheirAudioAndStandaloneAudioComesLast) {
    struct Case {
        const char *name;
        std::vector<TimelineRow> rows;
        std::vector<TimelineAudioRow> audio;
        std::vector<Entry> entries;
        std::vector<double> entryY;
        double contentH;
        double setsBottom;
    };
    const std::vector<Case> cases{
        {"empty", {}, {}, {}, {}, 35, 35},
        // base (40 high), object 2 with two sounds, then a standalone clip listed first.
        {"two sounds under their object",
         {row(-1, 40), row(2, 30)},
         {audio(0, -1, 26), audio(1, 2), audio(2, 2)},
         {{false, 0, 6, false},
          {false, 1, 1, true},
          {true, 1, 1, true},
          {true, 2, 6, false},
          {true, 0, 6, false}},
         {35, 81, 112, 135, 163},
         163 + 26 + 6,
         157},
        // audio 0 matches row 0 by link group and row 1 by annIndex: only the first takes it.
        {"joins the first match only",
         {row(5, 30, 7), row(3, 30)},
         {audio(0, 3, 20, 7)},
         {{false, 0, 1, true}, {true, 0, 6, false}, {false, 1, 6, false}},
         {35, 66, 92},
         128,
         122},
        {"an unmatched sound goes after all rows",
         {row(1), row(2)},
         {audio(0, 9)},
         {{false, 0, 6, false}, {false, 1, 6, false}, {true, 0, 6, false}},
         {35, 71, 107},
         107 + 22 + 6,
         // it belongs to an object, so it is not standalone and ends the sets.
         129},
    };
    for (const Case &c : cases) {
        TimelineGeometry g;
        g.setRows(c.rows);
        g.setAudioRows(c.audio);
        const TimelineRowLayout &l = g.layout();
        EXPECT_EQ(l.entries, c.entries) << c.name;
        EXPECT_EQ(l.entryY, c.entryY) << c.name;
        EXPECT_DOUBLE_EQ(l.contentH, c.contentH) << c.name;
        EXPECT_DOUBLE_EQ(l.setsBottom, c.setsBottom) << c.name;
        EXPECT_DOUBLE_EQ(g.intrinsicHeight(), c.contentH + 8) << c.name;
    }
}

// On random owners and link groups (many rows sharing one group among them) the layout stacks
// every audio row as walking every audio row under every row would: under the topmost row that
// owns it or shares its link group, in audio order, each once; unclaimed ones after all sets.
TEST(TimelineGeometryLayout, SetsMatchTheRowByRowClaimOnRandomLinks) {
    std::mt19937 rng(119);
    std::uniform_int_distribution<int> group(0, 3), owner(-1, 9);
    for (int round = 0; round < 60; ++round) {
        std::vector<TimelineRow> rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back(row(i == 4 ? -1 : i, 30, group(rng)));
        std::vector<TimelineAudioRow> sounds;
        for (int j = 0; j < 14; ++j)
            sounds.push_back(audio(j, owner(rng), 22, group(rng)));
        std::vector<Entry> want;
        std::vector<bool> placed(sounds.size(), false);
        for (int u = 0; u < int(rows.size()); ++u) {
            const TimelineRow &r = rows[std::size_t(u)];
            std::vector<int> joined;
            for (int j = 0; j < int(sounds.size()); ++j) {
                const TimelineAudioRow &a = sounds[std::size_t(j)];
                const bool own = r.annIndex >= 0 && a.annIndex == r.annIndex;
                const bool linked = r.linkGroup != 0 && a.linkGroup == r.linkGroup;
                if (!placed[std::size_t(j)] && (own || linked)) {
                    placed[std::size_t(j)] = true;
                    joined.push_back(j);
                }
            }
            want.push_back({false, u, joined.empty() ? 6.0 : 1.0, !joined.empty()});
            for (std::size_t k = 0; k < joined.size(); ++k)
                want.push_back(
                    {true, joined[k], k + 1 == joined.size() ? 6.0 : 1.0, k + 1 != joined.size()});
        }
        for (int j = 0; j < int(sounds.size()); ++j)
            if (!placed[std::size_t(j)])
                want.push_back({true, j, 6, false});

        TimelineGeometry g;
        g.setRows(rows);
        g.setAudioRows(sounds);
        EXPECT_EQ(g.layout().entries, want) << "round " << round;
    }
}

TEST(TimelineGeometryLayout, RectsInsertionLineAndFallbacks) {
    TimelineGeometry g;
    g.setRows({row(-1, 40), row(2, 30)});
    g.setAudioRows({audio(0, -1, 26), audio(1, 2)});
    EXPECT_EQ(g.rowRect(1), (Extent{81, 30}));
    EXPECT_EQ(g.audioRowRect(1), (Extent{112, 22}));
    EXPECT_EQ(g.audioRowRect(0), (Extent{140, 26}));
    // Out of the list: the content height and 30.
    EXPECT_EQ(g.rowRect(7), (Extent{172, 30}));
    EXPECT_EQ(g.rowRect(-1), (Extent{172, 30}));
    EXPECT_EQ(g.audioRowRect(2), (Extent{172, 30}));
    // A set reaches from its row to the last sound joined under it; a loose sound is its own.
    EXPECT_EQ(g.setExtent(false, 1), (Extent{81, 53}));
    EXPECT_EQ(g.setExtent(true, 1), (Extent{81, 53}));
    EXPECT_EQ(g.setExtent(false, 0), (Extent{35, 40}));
    EXPECT_EQ(g.setExtent(true, 0), (Extent{140, 26}));
    EXPECT_EQ(g.setExtent(false, 2), std::nullopt);
    EXPECT_EQ(g.setExtent(true, -1), std::nullopt);

    EXPECT_DOUBLE_EQ(g.insertionY(0), 32);
    EXPECT_DOUBLE_EQ(g.insertionY(-4), 32);
    EXPECT_DOUBLE_EQ(g.insertionY(1), 78);
    // After the last row: under the last set, above the trailing standalone sound.
    EXPECT_DOUBLE_EQ(g.insertionY(2), 112 + 22 + 3);

    // Replacing the rows rebuilds the layout.
    g.setRows({row(2, 50)});
    EXPECT_EQ(g.rowRect(0), (Extent{35, 50}));
    EXPECT_EQ(g.audioRowRect(1), (Extent{86, 22}));
}

TEST(TimelineGeometryAxis, LengthPadAndMapping) {
    TimelineGeometry g;
    EXPECT_DOUBLE_EQ(g.axisDuration(), 0);
    EXPECT_DOUBLE_EQ(g.axisTailPad(), 1.5);
    for (double v : {0.0, 3.0, 500.0, -2.0}) {
        EXPECT_DOUBLE_EQ(g.x(v, 1000), 0);
        EXPECT_DOUBLE_EQ(g.time(v, 1000), 0);
    }
    const struct {
        double seconds, pad, axis;
    } table[] = {{10, 1.5, 11.5}, {60, 4.8, 64.8}, {0.005, 1.5, 1.51}};
    for (const auto &c : table) {
        const TrackTimeline t = movie(c.seconds);
        g.setTrack(&t);
        EXPECT_NEAR(g.axisTailPad(), c.pad, 1e-9) << c.seconds;
        EXPECT_NEAR(g.axisDuration(), c.axis, 1e-9) << c.seconds;
        EXPECT_NEAR(g.x(c.axis, 800), 800, 1e-9);
        EXPECT_NEAR(g.time(400, 800), c.axis / 2, 1e-9);
        g.setTrack(nullptr);
    }
}

TEST(TimelineGeometryAxis, AnOutEdgePreviewReachesTheObjectsSourceEnd) {
    const TrackTimeline t = movie(10);
    TimelineGeometry g;
    g.setTrack(&t);
    TimelineRow clip = row(4);
    clip.tIn = 2;
    clip.tOut = 9;
    clip.srcAvailAfter = 6;
    TimelineRow tail = row(5);
    tail.tOut = -1;
    tail.srcAvailAfter = 3;
    g.setRows({clip, tail});
    EXPECT_DOUBLE_EQ(g.axisDuration(), 11.5);
    g.setDrag(TimelineDrag{TimelineDrag::Kind::ivOut, 4});
    EXPECT_DOUBLE_EQ(g.axisDuration(), 15 + 1.5);
    // A row running to the end reaches base length + its spare source.
    g.setDrag(TimelineDrag{TimelineDrag::Kind::ivOut, 5});
    EXPECT_DOUBLE_EQ(g.axisDuration(), 13 + 1.5);
    // Other drags, and rows with no spare source, leave the axis alone.
    g.setDrag(TimelineDrag{TimelineDrag::Kind::ivIn, 4});
    EXPECT_DOUBLE_EQ(g.axisDuration(), 11.5);
    clip.srcAvailAfter = 0.001;
    g.setRows({clip});
    g.setDrag(TimelineDrag{TimelineDrag::Kind::ivOut, 4});
    EXPECT_DOUBLE_EQ(g.axisDuration(), 11.5);
}

TEST(TimelineGeometryAxis, ZoomKeepsTheLeftEdgeTime) {
    const TrackTimeline t = movie(60); // axis 64.8 s
    TimelineGeometry g;
    g.setTrack(&t);
    // 1000 -> 2000 points wide with the left edge at 250: the time there (16.2 s) moves to 500.
    const auto s = g.scrollXForResize(1000, 2000, 250, 600);
    ASSERT_TRUE(s);
    EXPECT_NEAR(*s, 500, 1e-9);
    EXPECT_NEAR(g.time(*s, 2000), g.time(250, 1000), 1e-9);
    // Zooming out clamps to the scrollable range.
    EXPECT_NEAR(*g.scrollXForResize(4000, 1000, 3000, 600), 400, 1e-9);
    EXPECT_FALSE(g.scrollXForResize(1000, 1000.5, 250, 600));
    EXPECT_FALSE(g.scrollXForResize(0, 2000, 0, 600));
    // At the left edge nothing moves.
    EXPECT_FALSE(g.scrollXForResize(1000, 3000, 0, 600));
}

TEST(TimelineGeometryAxis, RowCentringAndPlayheadLabel) {
    TimelineGeometry g;
    g.setRows({row(-1, 40), row(2, 30), row(3, 30)});
    // row 3 at y 117, centre 132; visible 100 high under a 33-point ruler.
    EXPECT_NEAR(*g.scrollYToCenter(3, 0, 100, 400), 132 - 66.5, 1e-9);
    EXPECT_FALSE(g.scrollYToCenter(9, 0, 100, 400));
    EXPECT_FALSE(g.scrollYToCenter(3, 0, 1, 400));
    EXPECT_FALSE(g.scrollYToCenter(3, 65, 100, 400));
    EXPECT_DOUBLE_EQ(*g.scrollYToCenter(3, 50, 100, 120), 20); // clamped to bounds − visible

    const struct {
        double t;
        const char *text;
    } labels[] = {{-1, "00:00"}, {0, "00:00"}, {75.9, "01:15"}, {59.999, "00:59"}, {3600, "60:00"}};
    for (const auto &c : labels)
        EXPECT_EQ(TimelineGeometry::playheadLabel(c.t), c.text) << c.t;
    EXPECT_EQ(TimelineGeometry::playheadLabelRect(5, 0, 500, 0), QRectF(2, 2, 36, 14));
    EXPECT_EQ(TimelineGeometry::playheadLabelRect(498, 0, 500, 10), QRectF(462, 12, 36, 14));
    EXPECT_EQ(TimelineGeometry::playheadLabelRect(200, 100, 500, 0), QRectF(182, 2, 36, 14));
}

TEST(TimelineGeometryPeaks, ClipsOfOneLengthStartingAndEndingInSilenceKeepTheirOwnMaximum) {
    TimelineGeometry g;
    const std::vector<float> quiet{0, 0.1f, 0.2f, 0};
    const std::vector<float> loud{0, 0.9f, 0.5f, 0};
    EXPECT_FLOAT_EQ(g.cachedPeaksMax(quiet), 0.2f);
    EXPECT_FLOAT_EQ(g.cachedPeaksMax(loud), 0.9f);
    EXPECT_FLOAT_EQ(g.cachedPeaksMax(quiet), 0.2f);
    EXPECT_FLOAT_EQ(g.cachedPeaksMax({}), 1.0f);
    EXPECT_EQ(g.peaksCacheSize(), 3u);
    g.setAudioRows({});
    EXPECT_EQ(g.peaksCacheSize(), 0u);
}

} // namespace
} // namespace pictavo::test
