/*
 * Compares the paths that CardOutline builds for a card with independent references: Qt's own
 * rounded rectangle, a GEOS buffer of the outer path, and single points on either side of an edge.
 * cardShapePath gives the outer edge, cardInsetPath the edge a given distance inside it, and
 * cardImagePath the clip of the screenshot in a finished layout. An intersectionOverUnion of 1
 * means equal shapes, so limits just below 1 tolerate small differences along curves. Corner
 * handles are tested by points alone.
 */
#include "CanvasTestSupport.h"
#include "GeosPeer.h"

#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardOutline.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using test::bareFraming;
using test::geosBuffer;
using test::intersectionOverUnion;

namespace {

QPainterPath qtRounded(const QRectF &r, double radius) {
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// Style codes are 0 square, 1 round, 2 inverted round and 3 chamfer. Without a list, the one
// radius passed to the path function shapes the corners; a list takes its place.
CanvasFraming frameless(std::int64_t style, std::optional<std::vector<double>> radii = {}) {
    CanvasFraming f = bareFraming();
    f.bgCornerStyle = style;
    f.bgCornerRadii = std::move(radii);
    return f;
}

} // namespace

TEST(CardOutline, FramedCardsAreAlwaysPlainlyRounded) {
    // The chamfer and the list would both show on a frameless card; the frame set next overrides
    // them.
    CanvasFraming f = frameless(3, std::vector<double>{0, 20, 0, 20});
    f.bgFrame = FrameStyle::winWindow;
    const QRectF rect(10, 10, 200, 100);
    EXPECT_GT(intersectionOverUnion(CardOutline::cardShapePath(f, rect, 8, 0), qtRounded(rect, 8)),
              0.9995);
    // Grown: the caller grows the rectangle, the outline grows its radius.
    const QRectF grown = rect.adjusted(-5, -5, 5, 5);
    EXPECT_GT(
        intersectionOverUnion(CardOutline::cardShapePath(f, grown, 8, 5), qtRounded(grown, 13)),
        0.9995);
    // Unlike the growing call above, this one takes the outer rectangle and shrinks it itself; the
    // radius follows, 8 - 3 = 5.
    EXPECT_GT(intersectionOverUnion(CardOutline::cardInsetPath(f, rect, 8, 3),
                                    qtRounded(rect.adjusted(3, 3, -3, -3), 5)),
              0.9995);
}

TEST(CardOutline, PerCornerRadiiMixSquareAndRoundCorners) {
    const CanvasFraming f = frameless(1, std::vector<double>{0, 20, 0, 20});
    const QRectF rect(0, 0, 200, 100);
    // The 12 passed here gives way to the list's 20, and the inset outline depends on that: 20 - 8
    // = 12, while 12 - 8 would leave 4.
    const QPainterPath outer = CardOutline::cardShapePath(f, rect, 12, 0);
    EXPECT_TRUE(outer.contains(QPointF(1, 1)));    // top-left square
    EXPECT_FALSE(outer.contains(QPointF(199, 1))); // top-right round
    EXPECT_TRUE(outer.contains(QPointF(199, 99))); // bottom-right square
    EXPECT_FALSE(outer.contains(QPointF(1, 99)));  // bottom-left round
    // Inset by 8 the round corners keep 12 and the square ones stay square.
    const QPainterPath inner = CardOutline::cardInsetPath(f, rect, 12, 8);
    EXPECT_TRUE(inner.contains(QPointF(8.5, 8.5)));
    EXPECT_FALSE(inner.contains(QPointF(7.5, 50)));
    EXPECT_FALSE(inner.contains(QPointF(191, 9)));
    EXPECT_TRUE(inner.contains(QPointF(191.5, 91.5)));
    // The round corner's centre stays where the outer one had it: (180, 20), radius 12.
    EXPECT_TRUE(inner.contains(QPointF(180 + 11.5 * std::sqrt(0.5), 20 - 11.5 * std::sqrt(0.5))));
    // This point, about (188.84, 11.16), is inside the inset rectangle but beyond the arc; a
    // corner radius of 4 would contain it.
    EXPECT_FALSE(inner.contains(QPointF(180 + 12.5 * std::sqrt(0.5), 20 - 12.5 * std::sqrt(0.5))));
}

TEST(CardOutline, InsetOutlinesAgreeWithGeosBuffer) {
    struct Style {
        const char *name;
        std::int64_t code;
    } styles[] = {{"square", 0}, {"round", 1}, {"inverted round", 2}, {"chamfer", 3}};
    // No list means the single radius of 24. The 100s are half of the 200 height, so two corners
    // meet on each short side.
    const std::optional<std::vector<double>> radiiSets[] = {
        std::nullopt, std::vector<double>{5, 30, 0, 18}, std::vector<double>{100, 100, 100, 100}};
    const QRectF rect(20, 30, 300, 200);
    for (const Style &s : styles)
        for (const auto &radii : radiiSets)
            for (const double inset : {2.0, 10.0, 25.0}) {
                // An inset of 25 exceeds the radii 5, 18 and 24, so a round corner of that size
                // has nothing left to round and turns sharp, as it does in the buffer.
                SCOPED_TRACE(testing::Message() << s.name << ", inset " << inset
                                                << (radii ? ", per-corner radii" : ", one radius"));
                const CanvasFraming f = frameless(s.code, radii);
                const QPainterPath outer = CardOutline::cardShapePath(f, rect, 24, 0);
                const QPainterPath inner = CardOutline::cardInsetPath(f, rect, 24, inset);
                EXPECT_GE(intersectionOverUnion(inner, geosBuffer(outer, -inset)), 0.995);
            }
}

TEST(CardOutline, ChamferRunsParallelInside) {
    const CanvasFraming f = frameless(3);
    const QRectF rect(0, 0, 300, 200);
    // The outer chamfer cuts the corner along x + y = 30; 10 inside it runs along
    // x + y = 30 + 10 x sqrt(2).
    const QPainterPath inner = CardOutline::cardInsetPath(f, rect, 30, 10);
    // Moving a 45-degree line by 10 at right angles raises x + y by 10 x sqrt(2), so c is about
    // 22.07 and (c, c) lies on the inner cut. The points 0.3 to either side bracket it.
    const double c = (30 + 10 * std::sqrt(2.0)) / 2;
    EXPECT_FALSE(inner.contains(QPointF(c - 0.3, c - 0.3)));
    EXPECT_TRUE(inner.contains(QPointF(c + 0.3, c + 0.3)));
    EXPECT_FALSE(inner.contains(QPointF(9.5, 100)));
    EXPECT_TRUE(inner.contains(QPointF(10.5, 100)));
}

TEST(CardOutline, RadiusIsLimitedToHalfTheShorterSide) {
    for (const std::int64_t style : {1, 2, 3}) {
        SCOPED_TRACE(style);
        const CanvasFraming f = frameless(style, std::vector<double>{500, 500, 500, 500});
        const QRectF rect(0, 0, 300, 200);
        const CanvasFraming one = frameless(style, std::vector<double>{100, 100, 100, 100});
        // The single radius is 0, so the corners can come from the lists alone; 500 is cut to 200
        // / 2 = 100.
        EXPECT_GT(intersectionOverUnion(CardOutline::cardShapePath(f, rect, 0, 0),
                                        CardOutline::cardShapePath(one, rect, 0, 0)),
                  0.9999);
    }
    EXPECT_GT(
        intersectionOverUnion(CardOutline::cardShapePath(frameless(1), {0, 0, 300, 200}, 500, 0),
                              qtRounded({0, 0, 300, 200}, 100)),
        0.9995);
}

TEST(CardOutline, ScreenshotClip) {
    // A frameless chamfered card with two rings: the clip is the outline shrunk by both, and
    // by whatever the drawn rectangle lies inside the layout's image.
    CanvasFraming f = frameless(3);
    f.bgCorner = 40;
    f.bgInset = 10;
    f.bgInset2 = 6;
    const BGLayout L = bgLayout(f, QRectF(0, 0, 400, 300));
    const QPainterPath outer = CardOutline::cardShapePath(f, L.card, L.corner, 0);
    // L.image already lies 10 + 6 = 16 inside the card, hence the buffer distance.
    EXPECT_GE(
        intersectionOverUnion(CardOutline::cardImagePath(f, L.image, L), geosBuffer(outer, -16)),
        0.995);
    EXPECT_GE(
        intersectionOverUnion(CardOutline::cardImagePath(f, L.image.adjusted(2, 2, -2, -2), L),
                              geosBuffer(outer, -18)),
        0.995);

    // Round with per-corner radii: each radius less both rings, on the drawn rectangle.
    f.bgCornerStyle = 1;
    // Less 16 these leave 24, 0, 4 and 0: a radius no larger than the rings ends as a square
    // corner.
    f.bgCornerRadii = std::vector<double>{40, 0, 20, 8};
    const QPainterPath roundOuter = CardOutline::cardShapePath(f, L.card, L.corner, 0);
    EXPECT_GE(intersectionOverUnion(CardOutline::cardImagePath(f, L.image, L),
                                    geosBuffer(roundOuter, -16)),
              0.995);

    // Round with one radius and framed cards: the layout's image corner.
    f.bgCornerRadii.reset();
    EXPECT_GT(intersectionOverUnion(CardOutline::cardImagePath(f, L.image, L),
                                    qtRounded(L.image, L.imageCorner)),
              0.9995);
    f.bgFrame = FrameStyle::iphone;
    const BGLayout D = bgLayout(f, QRectF(0, 0, 400, 300));
    // The screen is the drawn rectangle here, because the image is scaled to cover it and spills
    // past its sides.
    EXPECT_GT(intersectionOverUnion(CardOutline::cardImagePath(f, D.screenClip, D),
                                    qtRounded(D.screenClip, D.imageCorner)),
              0.9995);
}

// A handle is a square reaching 11 / magnification points from a card corner, its edge included:
// at magnification 2 that is 5.5, so 105.5 hits and 105.6 misses. Below 0.05 the reach stays at 11
// / 0.05 = 220, which also covers a magnification of 0. The middle of a side, such as (600, 100),
// has no handle.
TEST(CardOutline, CornerHandlesKeepTheirSizeOnScreen) {
    const QRectF card(100, 100, 1000, 600);
    struct Case {
        double magnification;
        QPointF point;
        bool hit;
    } cases[] = {
        {1, {111, 89}, true},
        {1, {111.5, 100}, false},
        {2, {105.5, 94.5}, true},
        {2, {105.6, 100}, false},
        {2, {1100, 705.5}, true},
        {2, {600, 100}, false},
        {0.02, {320, 320}, true},
        {0.02, {321, 100}, false}, // clamped to 5 %: 220 points
        {std::nan(""), {111, 111}, true},
        {0, {320, 100}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.magnification << " at " << c.point.x() << "," << c.point.y());
        EXPECT_EQ(CardOutline::cardHandleHit(c.point, card, c.magnification), c.hit);
    }
}
