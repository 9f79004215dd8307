#include "canvas/painters/LinePainter.h"
#include "canvas/painters/LineGeometry.h"
#include "canvas/painters/PencilPainter.h"

#include "PainterProbe.h"

#include <gtest/gtest.h>

using namespace pictavo;
using test::at;
using test::paintWith;

namespace {

// A horizontal red line of width 6 along y = 40 with a green ring of width 2.
Annotation ringedLine(Tool tool = Tool::line) {
    Annotation a(tool, {20, 40}, {80, 40}, Color::rgba(1, 0, 0));
    a.lineWidth = 6;
    a.headStart = a.headEnd = 0;
    a.outlineWidth = 2;
    a.outlineColor = Color::rgba(0, 1, 0);
    return a;
}

char probe(QColor c) {
    if (c.alpha() < 20)
        return 'c';
    if (c.green() > 150 && c.red() < 100)
        return 'g';
    if (c.red() > 150 && c.green() < 100)
        return 'r';
    return '?';
}

} // namespace

TEST(LinePainter, RingSitsOutsideTheBodyOrBothSidesOfAHollowLine) {
    // Probes down through the line at x = 50: the body spans 37 ... 43, the ring 2 points
    // either side of that edge.
    struct Case {
        bool strokeEnabled;
        double outlineOpacity;
        const char *expect; // at y = 34.6, 36, 38, 40
    } cases[] = {
        {true, 1, "cgrr"},     // plain route: the ring outside only
        {true, 0.999, "cgrr"}, // layered route: the same picture
        {false, 1, "cggc"},    // hollow: the ring straddles the edge, the middle stays empty
    };
    for (const Case &c : cases) {
        Annotation a = ringedLine();
        a.strokeEnabled = c.strokeEnabled;
        a.outlineOpacity = c.outlineOpacity;
        const QImage img = paintWith(LinePainter::drawLines, a);
        std::string got;
        for (double y : {34.6, 36.0, 38.0, 40.0})
            got += probe(at(img, 50, y));
        EXPECT_EQ(got, c.expect) << c.strokeEnabled << " " << c.outlineOpacity;
    }
}

TEST(LinePainter, TranslucentBodyKeepsAnOpaqueRing) {
    Annotation a = ringedLine(Tool::arrow);
    a.headEnd = 1;
    a.opacity = 0.5;
    const QImage img = paintWith(LinePainter::drawLines, a);
    EXPECT_NEAR(at(img, 40, 40).alphaF(), 0.5, 0.02); // body
    EXPECT_EQ(at(img, 40, 35.5).alpha(), 255);        // ring
    EXPECT_GT(at(img, 40, 35.5).green(), 200);

    // A dashed body has several polygons: the ring goes round each dash and never over one.
    Annotation dashed = ringedLine();
    dashed.dashStyle = 1;
    dashed.dashGap = 2;
    const QImage d = paintWith(LinePainter::drawLines, dashed);
    int body = 0, ringOnBody = 0;
    for (double x = 22; x < 78; x += 0.5) {
        const char c = probe(at(d, x, 40));
        body += c == 'r';
        ringOnBody += c == 'g';
    }
    EXPECT_GT(body, 10);
    EXPECT_GT(ringOnBody, 0); // ring between dashes, along the centre line
}

TEST(LinePainter, SilhouettePathAndCurvePoints) {
    const PolygonSet polys{
        {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {5, 5}}, {{20, 20}, {30, 20}, {30, 30}, {20, 30}}};
    const QPainterPath path = LineGeometry::polygonPath(polys, Qt::OddEvenFill);
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(path.elementCount(), 4 + 5); // two-point polygon skipped; each closed
    EXPECT_TRUE(path.contains(QPointF(25, 25)));

    Annotation curve(Tool::curve, {0, 0}, {100, 0}, Color::rgba(0, 0, 0));
    curve.points = {{30, 20}, {60, -20}};
    const auto through = LineGeometry::curveThroughPoints(curve);
    ASSERT_EQ(through.size(), 4u);
    EXPECT_EQ(through.front(), QPointF(0, 0));
    EXPECT_EQ(through[1], QPointF(30, 20));
    EXPECT_EQ(through.back(), QPointF(100, 0));
}

TEST(LinePainter, LeaderBeingPlacedShowsItsCorners) {
    Annotation leader(Tool::leader, {20, 20}, {80, 60}, Color::rgba(0, 0, 1));
    leader.lineWidth = 2;
    leader.points = {{20, 20}, {50, 20}};
    QImage img(200, 160, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(2, 2);
    LinePainter::drawLeaderInProgress(p, leader);
    p.end();
    EXPECT_EQ(at(img, 50, 22.2).alpha(), 255);         // corner dot beyond the line
    EXPECT_EQ(at(img, 35, 22.2).alpha(), 0);           // no dot between the corners
    EXPECT_NEAR(at(img, 35, 20).alphaF(), 0.85, 0.02); // the line at 0.85
    EXPECT_GT(at(img, 65, 40).alpha(), 100);           // on to the pointer
}

TEST(PencilPainter, DotsStrokesAndRings) {
    struct Case {
        const char *name;
        std::vector<QPointF> points;
        bool strokeEnabled;
        double outlineWidth;
        QPointF probe;
        char expect;
    } cases[] = {
        {"dot of the line width", {{50, 40}}, true, 0, {52.5, 40}, 'r'},
        {"dot, not wider", {{50, 40}}, true, 0, {53.5, 40}, 'c'},
        {"dot without stroke: ring only", {{50, 40}}, false, 2, {50, 40}, 'c'},
        {"stroke", {{20, 40}, {50, 40}, {80, 40}}, true, 2, {50, 41}, 'r'},
        {"ring outside the stroke", {{20, 40}, {50, 40}, {80, 40}}, true, 2, {50, 44}, 'g'},
        {"no ring of width 0", {{20, 40}, {50, 40}, {80, 40}}, true, 0, {50, 44}, 'c'},
    };
    for (const Case &c : cases) {
        Annotation a(Tool::pencil, {0, 0}, {0, 0}, Color::rgba(1, 0, 0));
        a.points = c.points;
        a.lineWidth = 6;
        a.strokeEnabled = c.strokeEnabled;
        a.outlineWidth = c.outlineWidth;
        a.outlineColor = Color::rgba(0, 1, 0);
        const QImage img = paintWith(PencilPainter::drawPencil, a);
        EXPECT_EQ(probe(at(img, c.probe.x(), c.probe.y())), c.expect) << c.name;
    }
}
