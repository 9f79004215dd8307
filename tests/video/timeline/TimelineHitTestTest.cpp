/*
 * Feeds points in view coordinates to the timeline's hit test and checks the answers as plain
 * data: which gesture a press starts, what it selects, where a time snaps, where a drop lands and
 * which cursor shows. No window is needed. Each test builds a HitFixture, whose geometry supplies
 * the row positions and whose width makes one second 100 points, so expected x values follow
 * directly from the times. Tests that change rows pass them back through the geometry before
 * asking again.
 */
#include "video/timeline/TimelineHitTest.h"
#include "video/playback/TrackTimeline.h"

#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

using Kind = TimelineDrag::Kind;
using Action = TimelineHitTest::Press::Action;

// A tOut of -1 marks a bar that runs to the end of the track; the tests below expect such a bar to
// end at 10 s.
TimelineRow hitBar(int annIndex, double tIn, double tOut, double rowH = 30) {
    TimelineRow r;
    r.annIndex = annIndex;
    r.tIn = tIn;
    r.tOut = tOut;
    r.rowH = rowH;
    return r;
}

TimelineAudioRow hitClip(int index, double start, double duration, int annIndex = -1) {
    TimelineAudioRow a;
    a.index = index;
    a.start = start;
    a.duration = duration;
    a.annIndex = annIndex;
    return a;
}

// A 10 s movie over a 1150-point view: 11.5 s of axis, 100 points a second. Rows: the base
// video, annotation 0 on 1–3 s with a key at 2 s, annotation 1 on 4–6 s, annotation 2 from
// 6.5 s to the end; then the standalone audio clip 0 on 2–5 s.
struct HitFixture {
    // The geometry gets the address of track, so track is declared first to outlive it, and a test
    // may change the track in place without setting it again.
    TrackTimeline track;
    TimelineGeometry g;
    static constexpr double width = 1150;

    HitFixture() {
        track.duration = 10;
        track.trimOut = 10;
        g.setTrack(&track);
        TimelineRow a0 = hitBar(0, 1, 3);
        a0.keys = {2};
        g.setRows({hitBar(-1, 0, -1, 40), a0, hitBar(1, 4, 6), hitBar(2, 6.5, -1)});
        g.setAudioRows({hitClip(0, 2, 3)});
    }
    // Works on a copy and hands it back through setRows, which rebuilds the layout. Row 0 is the
    // base video, so annotation n is at rows[n + 1].
    void edit(const std::function<void(std::vector<TimelineRow> &)> &f) {
        auto rows = g.rows();
        f(rows);
        g.setRows(rows);
    }
    TimelineHitTest hit() const { return TimelineHitTest(g, width); }
    double top(int i) const { return g.rowRect(i).y; }
    double mid(int i) const { return g.rowRect(i).y + g.rowRect(i).h / 2; }
    double audioMid(int j) const { return g.audioRowRect(j).y + g.audioRowRect(j).h / 2; }
    // The defaults describe a plain single click in an unscrolled view with no volume envelope. y
    // is in content coordinates, and visibleTop says how far the view is scrolled.
    TimelineHitTest::Press press(double x, double y, bool additive = false, bool multi = false,
                                 bool option = false, int clicks = 1,
                                 std::vector<std::vector<double>> envelope = {},
                                 double visibleTop = 0) const {
        TimelineHitTest::PressInput in;
        in.p = {x, y};
        in.additive = additive;
        in.multiSelectActive = multi;
        in.option = option;
        in.clickCount = clicks;
        in.envelope = std::move(envelope);
        in.visibleTop = visibleTop;
        return hit().press(in);
    }
};

TEST(TimelineHitTestPress, EachTargetStartsItsGesture) {
    HitFixture f;
    ASSERT_DOUBLE_EQ(f.hit().x(1), 100);
    struct Case {
        const char *name;
        double x, y;
        Action action;
        std::optional<TimelineDrag> drag;
        // Annotation index to select, with -1 for the base video. Empty where no row is to be
        // selected, as for the audio clip, which is reported through selectAudio instead.
        std::optional<int> select;
    };
    const double r1 = f.mid(1);
    // Annotation 0 covers x 100 to 300. At mid height, 93 still takes the bar, 103 and 297 take
    // its edges and 330 is out of reach; 3 points below the row's top, 104 and 296 take the fade
    // handles instead. The key at 2 s is at x 200, so 205 hits it although the bar lies there too.
    // Annotation 2 is open and ends with the track at x 1000, so 997 takes its out edge.
    const std::vector<Case> cases{
        {"ruler", 500, 10, Action::seek, TimelineDrag{Kind::playhead}, {}},
        {"bar body", 150, r1, Action::drag, TimelineDrag{Kind::ivMove, 0}, 0},
        {"bar slack left", 93, r1, Action::drag, TimelineDrag{Kind::ivMove, 0}, 0},
        {"key", 205, r1, Action::drag, TimelineDrag{Kind::key, 0, 0}, 0},
        {"in edge", 103, r1, Action::drag, TimelineDrag{Kind::ivIn, 0}, 0},
        {"out edge", 297, r1, Action::drag, TimelineDrag{Kind::ivOut, 0}, 0},
        {"fade in handle", 104, f.top(1) + 3, Action::drag, TimelineDrag{Kind::fadeIn, 0}, 0},
        {"fade out handle", 296, f.top(1) + 3, Action::drag, TimelineDrag{Kind::fadeOut, 0}, 0},
        {"right of the bar", 330, r1, Action::marquee, TimelineDrag{Kind::marquee}, {}},
        {"row bottom edge",
         150,
         f.top(1) + 30 + 3,
         Action::drag,
         TimelineDrag{Kind::rowResize, 0},
         {}},
        {"base row", 500, f.mid(0), Action::drag, TimelineDrag{Kind::ivMove, -1}, -1},
        {"base trim out", 998, f.mid(0), Action::drag, TimelineDrag{Kind::trimOut}, {}},
        {"open row ends at the track", 997, f.mid(3), Action::drag, TimelineDrag{Kind::ivOut, 2},
         2},
        {"audio body",
         350,
         f.g.audioRowRect(0).y + f.g.audioRowRect(0).h - 5,
         Action::drag,
         TimelineDrag{Kind::audioMove, 0, -1, true},
         {}},
        {"audio volume line",
         350,
         f.g.audioRowRect(0).y + f.g.audioRowRect(0).h / 2 + 1,
         Action::drag,
         TimelineDrag{Kind::audioVolume, 0, -1, true},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = f.press(c.x, c.y);
        EXPECT_EQ(p.action, c.action);
        EXPECT_EQ(p.drag, c.drag);
        EXPECT_EQ(p.select, c.select);
    }
}

TEST(TimelineHitTestPress, RulerSeeksOverAScrolledRowAndEmptySpaceMarquees) {
    HitFixture f;
    // Scrolled so that annotation 0's row lies under the ruler.
    const auto ruler = f.press(150, f.mid(1), false, false, false, 1, {}, f.mid(1) - 20);
    // The point is 20 below the visible top and also on annotation 0's bar, so the ruler has to
    // win over the rows. 150 points are 1.5 s.
    EXPECT_EQ(ruler.action, Action::seek);
    EXPECT_DOUBLE_EQ(ruler.seekTime, 1.5);

    const double below = f.g.layout().contentH + 20;
    const auto empty = f.press(500, below);
    EXPECT_EQ(empty.action, Action::marquee);
    EXPECT_TRUE(empty.clearSelection);
    EXPECT_FALSE(f.press(500, below, true).clearSelection);
}

TEST(TimelineHitTestPress, LockedAndAdditivePressesSelectWithoutDragging) {
    HitFixture f;
    f.edit([](auto &rows) { rows[2].locked = true; });
    // x 500 is inside annotation 1, which covers 400 to 600. A lock stops the drag but not the
    // selection.
    const auto locked = f.press(500, f.mid(2));
    EXPECT_EQ(locked.action, Action::selectOnly);
    EXPECT_EQ(locked.select, 1);
    EXPECT_FALSE(locked.drag);

    const auto additive = f.press(150, f.mid(1), true);
    EXPECT_EQ(additive.action, Action::selectOnly);
    EXPECT_TRUE(additive.additive);
    EXPECT_EQ(additive.additiveAnns, std::set<int>{0});

    auto audio = f.g.audioRows();
    audio[0].locked = true;
    f.g.setAudioRows(audio);
    const auto lockedAudio = f.press(350, f.audioMid(0));
    EXPECT_EQ(lockedAudio.action, Action::selectOnly);
    EXPECT_EQ(lockedAudio.selectAudio, 0);
    EXPECT_FALSE(lockedAudio.drag);
}

// With several bars selected, a press on a handle or a body must come back without select, since
// picking one bar would end the multi-selection. The body press turns into a groupMove that names
// no single annotation.
TEST(TimelineHitTestPress, HandlesOfAMultiSelectionKeepIt) {
    HitFixture f;
    f.edit([](auto &rows) { rows[1].selected = rows[2].selected = true; });
    const auto fade = f.press(104, f.top(1) + 3, false, true);
    EXPECT_EQ(fade.drag, (TimelineDrag{Kind::fadeIn, 0}));
    EXPECT_FALSE(fade.select);
    const auto trim = f.press(297, f.mid(1), false, true);
    EXPECT_EQ(trim.drag, (TimelineDrag{Kind::ivOut, 0}));
    EXPECT_TRUE(trim.beginTrim);
    EXPECT_FALSE(trim.select);
    const auto body = f.press(150, f.mid(1), false, true);
    EXPECT_EQ(body.drag, (TimelineDrag{Kind::groupMove}));
    EXPECT_FALSE(body.select);
    // Without the multi-selection the same handle selects its bar.
    EXPECT_EQ(f.press(104, f.top(1) + 3).select, 0);
}

TEST(TimelineHitTestPress, EnvelopePointsAreGrabbedRemovedAndAdded) {
    HitFixture f;
    // Points are {time, volume}. The middle one has no volume: it can't be hit but still counts,
    // so the point at 6 s has index 2.
    const std::vector<std::vector<double>> env{{2, 1}, {5}, {6, 2}};
    const double top = f.top(0), h = f.g.rowRect(0).h;
    const double y1 = TimelineHitTest::envelopePointY(1, top, h);
    const auto grab = f.press(203, y1, false, false, false, 1, env);
    EXPECT_EQ(grab.action, Action::envelopeGrab);
    EXPECT_EQ(grab.envelopePoint, 0);
    const auto remove = f.press(600, top + 4, false, false, true, 1, env);
    EXPECT_EQ(remove.action, Action::envelopeRemove);
    EXPECT_EQ(remove.envelopePoint, 2);
    // A one-number point is never a target.
    const auto add = f.press(500, y1, false, false, true, 1, env);
    EXPECT_EQ(add.action, Action::envelopeAdd);
    EXPECT_DOUBLE_EQ(add.envelopeTime, 5);
    EXPECT_NEAR(add.envelopeVolume, 1, 1e-9);
    // Plain elsewhere: the base video is selected.
    EXPECT_EQ(f.press(500, y1, false, false, false, 1, env).select, -1);
}

TEST(TimelineHitTestPress, DoubleClickEditsTheTrackOrOpensTheKey) {
    HitFixture f;
    const auto key = f.press(203, f.mid(1), false, false, false, 2);
    EXPECT_EQ(key.action, Action::keyframeContext);
    EXPECT_EQ(key.key, 0);
    // The rectangle is 12 points square around the key at x 200 (200 - 6 = 194), not around the
    // pressed x of 203.
    EXPECT_EQ(key.keyRect, QRectF(194, f.mid(1) - 6, 12, 12));
    const auto edit = f.press(150, f.mid(2), false, false, false, 2);
    EXPECT_EQ(edit.action, Action::editTrack);
    EXPECT_EQ(edit.editIndex, 1);
    EXPECT_FALSE(edit.editIsAudio);
    const auto audio = f.press(350, f.audioMid(0), false, false, false, 2);
    EXPECT_EQ(audio.action, Action::editTrack);
    EXPECT_TRUE(audio.editIsAudio);
    EXPECT_EQ(f.press(500, f.mid(0), false, false, false, 2).action, Action::none);
}

TEST(TimelineHitTestSnap, EarliestOfEqualCandidatesWinsAndExclusionsNeverAttract) {
    HitFixture f;
    // Radius: 10 s x 4 / 1150 = 0.0348 s.
    const auto snap = [&](double t, double playhead, std::optional<int> excludeAnn = {},
                          std::set<int> excludeAnns = {}, std::optional<int> excludeAudio = {}) {
        TimelineHitTest::SnapInput in;
        in.t = t;
        in.playhead = playhead;
        in.excludeAnn = excludeAnn;
        in.excludeAnns = std::move(excludeAnns);
        in.excludeAudio = excludeAudio;
        return f.hit().snapTime(in).time;
    };
    // 1/64 and 1/32 are exact in binary, so both distances are equal and the result depends on the
    // order of the candidates: 0, then the playhead, then the bars. The third case ties the
    // playhead with the bar edge at 1 s in the same way. A playhead at 9 is out of reach of the
    // times tested with it.
    EXPECT_DOUBLE_EQ(snap(0.015625, 0.03125), 0);       // 0 and the playhead equally near
    EXPECT_DOUBLE_EQ(snap(1.01, 1.03), 1);              // bar edge nearer than the playhead
    EXPECT_DOUBLE_EQ(snap(1.015625, 1.03125), 1.03125); // the playhead before the bar
    EXPECT_DOUBLE_EQ(snap(1.02, 9), 1);                 // annotation 0's in point
    EXPECT_DOUBLE_EQ(snap(1.02, 9, 0), 1.02);           // ... not while it is dragged
    EXPECT_DOUBLE_EQ(snap(2.01, 9, {}, {0}), 2);        // audio start still attracts
    EXPECT_DOUBLE_EQ(snap(2.01, 9, {}, {0}, 0), 2.01);
    EXPECT_DOUBLE_EQ(snap(1.5, 9), 1.5); // out of reach

    TimelineHitTest::SnapInput alt;
    alt.t = 1.01;
    alt.optionHeld = true;
    const auto none = f.hit().snapTime(alt);
    EXPECT_DOUBLE_EQ(none.time, 1.01);
    EXPECT_FALSE(none.guide);
    alt.optionHeld = false;
    alt.enabled = false;
    EXPECT_DOUBLE_EQ(f.hit().snapTime(alt).time, 1.01);
    alt.enabled = true;
    EXPECT_EQ(f.hit().snapTime(alt).guide, 1.0);
}

TEST(TimelineHitTestRows, InsertionCoTrimmingAndDropTargets) {
    HitFixture f;
    const auto h = f.hit();
    EXPECT_EQ(h.dropInsertionAt(0), 0);
    // Row 1 starts at y 81. Its height of 30 plus the gap of 6 put the middle at 81 + 18 = 99,
    // which is 3 below the row's own centre of 96. From there on, the drop goes after the row.
    EXPECT_EQ(h.dropInsertionAt(f.mid(1) - 1), 1);
    EXPECT_EQ(h.dropInsertionAt(f.mid(1) + 2), 1); // up to the middle of row + gap
    EXPECT_EQ(h.dropInsertionAt(f.mid(1) + 3), 2);
    EXPECT_EQ(h.dropInsertionAt(5000), 4);

    f.edit([](auto &rows) {
        rows[1].selected = rows[2].selected = true;
        rows[2].groupID = 7;
        rows[3].groupID = 7;
    });
    // A group is followed with either flag; the selection is added when the flag is true.
    // Annotation 0 has no group, so it trims alone, but with the flag it brings in the selected
    // annotation 1, whose group 7 then adds annotation 2.
    EXPECT_EQ(f.hit().coTrimAnns(f.g.rows()[1], false), std::set<int>{0});
    EXPECT_EQ(f.hit().coTrimAnns(f.g.rows()[1], true), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(f.hit().coTrimAnns(f.g.rows()[3], false), (std::set<int>{1, 2}));
    const auto base = f.hit().trimBase(2, false);
    EXPECT_EQ(base.at(2), (std::pair<double, double>{6.5, 10})); // open end closed
    EXPECT_EQ(base.at(1), (std::pair<double, double>{4, 6}));
    EXPECT_TRUE(f.hit().trimBase(9, false).empty());

    using Drop = TimelineHitTest::DropTarget;
    // The bar covers x 100 to 300, so its middle is 200: 150 gives true and 250 gives false.
    EXPECT_EQ(h.clipDropTarget({150, f.mid(1)}), (Drop{0, true}));
    EXPECT_EQ(h.clipDropTarget({250, f.mid(1)}), (Drop{0, false}));
    EXPECT_EQ(h.clipDropTarget({1100, f.mid(3)}), (Drop{2, false})); // open: to the edge
    EXPECT_FALSE(h.clipDropTarget({500, f.mid(0)}));                 // base row
    EXPECT_FALSE(h.clipDropTarget({350, f.audioMid(0)}));            // standalone audio
    EXPECT_FALSE(h.clipDropTarget({350, f.mid(1)}));                 // beside the bar
}

TEST(TimelineHitTestRows, ClickTargetsAndNearestCut) {
    HitFixture f;
    using CT = TimelineClickTarget;
    const auto h = f.hit();
    EXPECT_EQ(h.clickTarget(f.mid(0)), CT{CT::Kind::base});
    EXPECT_EQ(h.clickTarget(f.mid(2)), (CT{CT::Kind::ann, 1}));
    EXPECT_EQ(h.clickTarget(f.audioMid(0)), (CT{CT::Kind::audio, 0}));
    EXPECT_EQ(h.clickTarget(5000), CT{});
    EXPECT_EQ(h.nearestBoundary(100), -1);
    // h was made before this change and still sees it, because the geometry points to the track. x
    // 350 is 150 from the first range's end (200) and 150 from the second's start (500).
    f.track.removedRanges = {{1, 2}, {5, 6}};
    EXPECT_EQ(h.nearestBoundary(100), 0);
    EXPECT_EQ(h.nearestBoundary(350), 0); // a tie keeps the first
    EXPECT_EQ(h.nearestBoundary(351), 1);
}

TEST(TimelineHitTestCursor, ProbePointsShowWhatAPressWouldDo) {
    HitFixture f;
    f.edit([](auto &rows) { rows[2].locked = true; });
    const auto h = f.hit();
    const auto &a = f.g.audioRowRect(0);
    struct Case {
        const char *name;
        QPointF p;
        Qt::CursorShape shape;
    };
    // Most points sit on the same targets as in the press tests, so that the cursor announces the
    // gesture a press would start. Annotation 1 is locked, so both its body and its in edge keep
    // the arrow.
    const std::vector<Case> cases{
        {"bar", {150, f.mid(1)}, Qt::OpenHandCursor},
        {"locked bar", {500, f.mid(2)}, Qt::ArrowCursor},
        {"locked in edge", {401, f.mid(2)}, Qt::ArrowCursor},
        {"key", {205, f.mid(1)}, Qt::PointingHandCursor},
        {"in edge", {102, f.mid(1)}, Qt::SizeHorCursor},
        {"fade handle", {296, f.top(1) + 3}, Qt::SizeHorCursor},
        {"row edge", {700, f.top(1) + 29}, Qt::SizeVerCursor},
        {"volume line", {350, a.y + a.h / 2 + 2}, Qt::SizeVerCursor},
        {"audio body", {350, a.y + a.h - 5}, Qt::OpenHandCursor},
        {"empty", {700, f.mid(1)}, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.cursorAt(c.p), c.shape);
    }
}

} // namespace
} // namespace pictavo::test
