#include "document/transform/StrokeRegions.h"

#include "document/Annotation.h"
#include "document/transform/StrokePath.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;
using SRg = StrokeRegions;

namespace {

Annotation styled(double lineWidth, std::int64_t dashStyle, double dashGap = 1) {
    Annotation a(Tool::pencil, {0, 0}, {0, 0}, Color::rgba(0, 0, 0));
    a.lineWidth = lineWidth;
    a.dashStyle = dashStyle;
    a.dashGap = dashGap;
    return a;
}

QPainterPath horizontal(double length = 200) {
    QPainterPath p;
    p.moveTo(0, 50);
    p.lineTo(length, 50);
    return p;
}

// Whether the filled region covers the point (non-zero rule, as painted).
bool covers(const QPainterPath &region, QPointF p) {
    return region.contains(p);
}

// The x positions along y = 50 where coverage switches on, sampled every 0.25.
std::vector<double> runStarts(const QPainterPath &region, double length) {
    std::vector<double> starts;
    bool was = false;
    for (double x = -10; x <= length + 10; x += 0.25) {
        const bool is = covers(region, {x, 50});
        if (is && !was)
            starts.push_back(x);
        was = is;
    }
    return starts;
}

} // namespace

TEST(StrokeRegionsTest, ApplyDashPatterns) {
    struct Case {
        double lineWidth;
        std::int64_t style;
        double gap;
        std::vector<double> dashes;
        Qt::PenCapStyle cap;
    } cases[] = {
        {4, 1, 1, {12, 8}, Qt::FlatCap},      // u = 4: on 3u, off 1 x 2u
        {0.5, 1, 2, {3, 4}, Qt::FlatCap},     // u floored at 1
        {4, 2, 0, {0.01, 0.8}, Qt::RoundCap}, // gap floor 0.1 x 2u
        {4, 0, 1, {}, Qt::FlatCap},           {4, 7, 1, {}, Qt::FlatCap}, // unknown style: solid
    };
    for (const Case &c : cases) {
        StrokePath path;
        path.lineWidth = c.lineWidth;
        SRg::applyDash(path, styled(c.lineWidth, c.style, c.gap));
        EXPECT_EQ(path.dashes, c.dashes) << c.style << " " << c.lineWidth;
        EXPECT_EQ(path.cap, c.cap) << c.style;
    }
    // The pen carries the pattern in Qt's units of the pen width.
    StrokePath path;
    path.lineWidth = 4;
    SRg::applyDash(path, styled(4, 1));
    EXPECT_EQ(path.pen(Qt::black).dashPattern(), (QList<qreal>{3, 2}));
}

TEST(StrokeRegionsTest, StrokeRegionFollowsDashes) {
    EXPECT_FALSE(SRg::shapeStrokeRegion(horizontal(), styled(0.01, 0)).has_value());
    EXPECT_FALSE(SRg::shapeStrokeRegion(QPainterPath(), styled(4, 0)).has_value());
    EXPECT_FALSE(SRg::shapeStrokeRegion(horizontal(), styled(4, 0), 0.005).has_value());

    const auto solid = SRg::shapeStrokeRegion(horizontal(), styled(4, 0));
    ASSERT_TRUE(solid.has_value());
    EXPECT_EQ(solid->fillRule(), Qt::WindingFill);
    EXPECT_TRUE(covers(*solid, {100, 51.5}));
    EXPECT_FALSE(covers(*solid, {100, 52.5}));
    EXPECT_FALSE(covers(*solid, {-1, 50})); // butt caps

    const auto wide = SRg::shapeStrokeRegion(horizontal(), styled(4, 0), 10);
    ASSERT_TRUE(wide.has_value());
    EXPECT_TRUE(covers(*wide, {100, 54.5}));

    // Dashes of 12 on, 8 off from the start.
    const auto dashed = SRg::shapeStrokeRegion(horizontal(), styled(4, 1));
    ASSERT_TRUE(dashed.has_value());
    const auto starts = runStarts(*dashed, 200);
    ASSERT_GE(starts.size(), 9u);
    EXPECT_NEAR(starts[0], 0, 0.3);
    EXPECT_NEAR(starts[1], 20, 0.3);
    EXPECT_NEAR(starts[2], 40, 0.3);
    EXPECT_TRUE(covers(*dashed, {6, 50}));
    EXPECT_FALSE(covers(*dashed, {16, 50}));

    // Round dots spaced by the gap: with dashGap 2 and u = 4, one dot every 16.
    const auto dotted = SRg::shapeStrokeRegion(horizontal(), styled(4, 2, 2));
    ASSERT_TRUE(dotted.has_value());
    EXPECT_TRUE(covers(*dotted, {16, 50}));
    EXPECT_TRUE(covers(*dotted, {32, 51.5}));
    EXPECT_FALSE(covers(*dotted, {8, 50}));
    EXPECT_FALSE(covers(*dotted, {16, 52.5}));
}

TEST(StrokeRegionsTest, OutlineRingAroundDashes) {
    // u = 4, G = 3 x 8 = 24, W = 2: G - 2W = 20 >= 1.5, dashes grow to 16 with gaps of 20,
    // starting W before each dash.
    const auto ring = SRg::pencilOutlineOuterRegion(styled(4, 1, 3), horizontal(), 2);
    ASSERT_TRUE(ring.has_value());
    const auto starts = runStarts(*ring, 200);
    ASSERT_GE(starts.size(), 3u);
    EXPECT_NEAR(starts[0], 0, 0.3);  // the first dash, cut W short by the phase
    EXPECT_NEAR(starts[1], 34, 0.3); // next dash 36, less W
    EXPECT_NEAR(starts[2], 70, 0.3);
    EXPECT_TRUE(covers(*ring, {13, 53.5})); // width 2W + lineWidth = 8
    EXPECT_FALSE(covers(*ring, {13, 54.5}));
    // The ring always contains the stroke itself.
    const auto stroke = SRg::shapeStrokeRegion(horizontal(), styled(4, 1, 3));
    ASSERT_TRUE(stroke.has_value());
    EXPECT_TRUE(ring->contains(stroke->boundingRect().intersected(QRectF(0, 40, 12, 20))));

    // Gaps narrower than 2W + 1.5: undashed.
    const auto solidRing = SRg::pencilOutlineOuterRegion(styled(4, 1, 1), horizontal(), 4);
    ASSERT_TRUE(solidRing.has_value());
    EXPECT_EQ(runStarts(*solidRing, 200).size(), 1u);

    EXPECT_FALSE(SRg::pencilOutlineOuterRegion(styled(0.01, 0), horizontal(), 2).has_value());
    EXPECT_FALSE(SRg::pencilOutlineOuterRegion(styled(4, 0), QPainterPath(), 2).has_value());
}

// A dash pattern that is not a finite number (a NaN or infinite gap or width, as a runaway
// scale or an automation value can leave behind) must not send Qt's dasher into an endless
// loop: the stroke is drawn undashed, and an infinite width gives no region at all.
TEST(StrokeRegionsTest, NonFiniteDashValuesStayBounded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double lineWidth;
        std::int64_t style;
        double gap;
    } cases[] = {{4, 1, nan}, {4, 2, nan}, {4, 1, inf}, {4, 2, inf}};
    for (const Case &c : cases) {
        const Annotation a = styled(c.lineWidth, c.style, c.gap);
        const auto region = SRg::shapeStrokeRegion(horizontal(), a);
        ASSERT_TRUE(region.has_value()) << c.style << " " << c.gap;
        EXPECT_EQ(runStarts(*region, 200).size(), 1u) << c.style << " " << c.gap;
        const auto ring = SRg::pencilOutlineOuterRegion(a, horizontal(), 2);
        ASSERT_TRUE(ring.has_value()) << c.style << " " << c.gap;
        EXPECT_EQ(runStarts(*ring, 200).size(), 1u) << c.style << " " << c.gap;

        // Painting the dashed centre line finishes too.
        StrokePath path;
        path.path = horizontal();
        path.lineWidth = c.lineWidth;
        SRg::applyDash(path, a);
        QImage image(240, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        painter.strokePath(path.path, path.pen(Qt::black));
        painter.end();
        EXPECT_NE(image.pixel(100, 50), 0u) << c.style << " " << c.gap;
    }
    EXPECT_FALSE(SRg::shapeStrokeRegion(horizontal(), styled(inf, 1)).has_value());
    EXPECT_FALSE(SRg::shapeStrokeRegion(horizontal(), styled(4, 1), inf).has_value());
    EXPECT_FALSE(SRg::pencilOutlineOuterRegion(styled(inf, 1), horizontal(), 2).has_value());
    EXPECT_FALSE(SRg::pencilOutlineOuterRegion(styled(4, 1), horizontal(), inf).has_value());
    StrokePath infinite;
    infinite.path = horizontal();
    infinite.lineWidth = inf;
    SRg::applyDash(infinite, styled(inf, 1));
    EXPECT_EQ(infinite.pen(Qt::black).style(), Qt::SolidLine);
}
