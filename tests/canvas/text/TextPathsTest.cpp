/*
 * Checks the geometry behind text set on a path: the starting curve, the switch between path
 * modes, the respacing of points and the lookup of a place along a line. Switching to a free path
 * without points measures the first line and lays the starting hump over it; resampling then
 * replaces the points by evenly spaced ones on the same baseline. Expected points come from worked
 * numbers or from the baseline computed before the change.
 */
#include "canvas/interaction/text/TextPaths.h"
#include "canvas/interaction/text/TextMetricsCache.h"
#include "document/Annotation.h"
#include "document/text/TextBaselinePath.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pictavo {
namespace {

// Checks x and y apart, so a failure names the axis. The default tolerance only absorbs rounding.
void expectNear(QPointF a, QPointF b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}

Annotation pathText(const QString &s) {
    Annotation a(Tool::text, {100, 50}, {100, 50}, Color::rgba(0, 0, 0));
    a.text = s;
    a.fontSize = 30;
    return a;
}

TEST(TextPaths, StartingHumpOverTheFirstLine) {
    // The ends lie on the baseline, at the start's y plus the ascent: 50 + 20 = 70. The middle
    // point rises by 0.16 of the width, so 200 gives 70 - 32 = 38, and the smallest width of 1
    // gives 69.84.
    struct Case {
        double width;
        std::array<QPointF, 3> hump;
    };
    const Case cases[] = {
        {200, {QPointF(100, 70), QPointF(200, 38), QPointF(300, 70)}},
        {0, {QPointF(100, 70), QPointF(100.5, 69.84), QPointF(101, 70)}}, // at least 1 wide
        {-5, {QPointF(100, 70), QPointF(100.5, 69.84), QPointF(101, 70)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const auto h = TextPaths::startingHump({100, 50}, 20, c.width);
        for (std::size_t i = 0; i < 3; ++i)
            expectNear(h[i], c.hump[i]);
    }
}

TEST(TextPaths, ModeChanges) {
    TextMetricsCache cache;
    // The fill and the tiny curvature are set so that a mode change which clears or replaces them
    // can be seen.
    const Annotation base = [] {
        Annotation a = pathText("Path text");
        a.filled = true;
        a.textPathCurvature = 0.005;
        return a;
    }();
    const TextMetrics m = TextLayout::computeTextMetrics(base);

    // Mode 1 without points: the hump over the measured first line, box off.
    Annotation a = base;
    TextPaths::applyTextPathModeChange(1, a, cache);
    const auto hump = TextPaths::startingHump(base.start, TextLineSetting::ascender(m.font),
                                              m.lineWidths.front());
    ASSERT_EQ(a.points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        expectNear(a.points[i], hump[i]);
    // More than 50 wide proves that the line was really measured; the fallback hump is only 1
    // wide.
    EXPECT_GT(a.points[2].x() - a.points[0].x(), 50);
    EXPECT_FALSE(a.filled);
    EXPECT_TRUE(a.curveTangents.empty());

    // Mode 1 with points: kept; only the mode and the box change.
    Annotation kept = base;
    kept.points = {{0, 0}, {10, 10}, {20, 0}};
    kept.curveTangents = {{1, 0}, {1, 0}, {1, 0}};
    Annotation expected = kept;
    expected.textPathMode = 1;
    expected.filled = false;
    TextPaths::applyTextPathModeChange(1, kept, cache);
    EXPECT_EQ(kept, expected);

    // A curvature of 0.005 counts as none and becomes a third of pi in arc mode, while -0.5 keeps
    // its size and sign. Any mode here but 0 turns the box off, even the unknown 3.
    struct Case {
        const char *name;
        int mode;
        double curvature;
        double curvatureAfter;
        bool filledAfter;
    };
    const Case cases[] = {
        {"an arc without curvature starts at 60 degrees", 2, 0.005, M_PI / 3, false},
        {"a real curvature stays", 2, -0.5, -0.5, false},
        {"straight keeps everything", 0, 0.005, 0.005, true},
        {"an unknown mode is stored as it is", 3, 0.005, 0.005, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation t = base;
        t.textPathCurvature = c.curvature;
        TextPaths::applyTextPathModeChange(c.mode, t, cache);
        EXPECT_EQ(t.textPathMode, c.mode);
        EXPECT_DOUBLE_EQ(t.textPathCurvature, c.curvatureAfter);
        EXPECT_EQ(t.filled, c.filledAfter);
        EXPECT_TRUE(t.points.empty());
    }
    // Tools other than text come back untouched, with not even the mode stored.
    for (Tool tool : {Tool::counter, Tool::callout}) {
        Annotation other = base;
        other.tool = tool;
        const Annotation before = other;
        TextPaths::applyTextPathModeChange(1, other, cache);
        EXPECT_EQ(other, before);
    }
}

TEST(TextPaths, ResamplingSpacesPointsByArcLength) {
    TextMetricsCache cache;
    Annotation a = pathText("resampled");
    a.textPathMode = 1;
    a.points = {{0, 50}, {300, 50}};
    a.curveTangents = {{100, 0}, {100, 0}};
    // The count is of inner points; the two ends are added. So 3 gives 5 points with 4 gaps of 300
    // / 4 = 75. The old tangents belonged to two points and are dropped.
    TextPaths::resamplePath(3, a, cache);
    ASSERT_EQ(a.points.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        expectNear(a.points[i], QPointF(75.0 * double(i), 50), 1e-6);
    EXPECT_TRUE(a.curveTangents.empty());

    // Along a real curve the points stay on it, evenly spaced.
    Annotation curved = pathText("curved");
    curved.textPathMode = 1;
    curved.points = {{0, 100}, {100, 40}, {200, 100}};
    const TextMetrics m = TextLayout::computeTextMetrics(curved);
    // Taken before resampling, because the new points have to be judged against the old curve.
    const auto before = TextGlyphOutlines::textBaselinePath(curved, curved.start, m);
    TextPaths::resamplePath(4, curved, cache);
    ASSERT_EQ(curved.points.size(), 6u);
    // Four inner points make six in all, so point i lies at i fifths of the old length.
    for (std::size_t i = 0; i < 6; ++i)
        expectNear(curved.points[i], before->frame(before->total * double(i) / 5).p);

    struct Unchanged {
        const char *name;
        std::int64_t mode;
        std::vector<QPointF> points;
    };
    const Unchanged unchanged[] = {
        {"an arc", 2, {{0, 0}, {300, 0}}},
        {"a path of length 1", 1, {{0, 0}, {1, 0}}},
        {"a single point", 1, {{0, 0}}},
    };
    for (const Unchanged &u : unchanged) {
        SCOPED_TRACE(u.name);
        Annotation t = pathText("x");
        t.textPathMode = u.mode;
        t.points = u.points;
        const Annotation before2 = t;
        TextPaths::resamplePath(3, t, cache);
        EXPECT_EQ(t, before2);
    }
}

TEST(TextPaths, FrameAlongAPolyline) {
    struct Case {
        std::vector<QPointF> points;
        double at;
        QPointF p, t;
    };
    // At 15 the first segment uses up 10 and the other 5 go down the second, giving (10, 5).
    // Distances outside the line stop at its nearer end with that segment's direction. A single
    // point has no direction and gets (1, 0).
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}}, 15, {10, 5}, {0, 1}},
        {{{0, 0}, {10, 0}, {10, 10}}, 99, {10, 10}, {0, 1}},
        {{{0, 0}, {10, 0}, {10, 10}}, -3, {0, 0}, {1, 0}},
        {{{4, 7}}, 5, {4, 7}, {1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        const auto f = TextBaselinePath(c.points).frame(c.at);
        expectNear(f.p, c.p);
        expectNear(f.t, c.t);
    }
}

} // namespace
} // namespace pictavo
