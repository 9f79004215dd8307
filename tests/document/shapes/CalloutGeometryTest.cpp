#include "document/shapes/CalloutGeometry.h"
#include "document/Annotation.h"
#include "document/shapes/PathHelpers.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::CalloutGeometry;

namespace {
Annotation callout(QPointF start, QPointF end, const QString &text = "Hi") {
    Annotation a(Tool::callout, start, end, Color::rgba(0, 0, 0, 1));
    a.text = text;
    a.fontFamily = QString("DejaVu Sans");
    a.fontSize = 20;
    a.cornerRadius = 6;
    return a;
}
} // namespace

TEST(CalloutGeometry, PlateSizes) {
    // The empty callout is sized for the placeholder and never below 70 x 40 or the drag.
    const QRectF empty = calloutPlate(callout({10, 10}, {12, 12}, ""));
    EXPECT_EQ(empty.topLeft(), QPointF(10, 10));
    EXPECT_GE(empty.width(), 70);
    EXPECT_GE(empty.height(), 40);
    EXPECT_EQ(calloutPlate(callout({50, 50}, {0, 0})).topLeft(), QPointF(0, 0));
    EXPECT_EQ(calloutPlate(callout({0, 0}, {400, 300})), QRectF(0, 0, 400, 300));
    // Long text wraps at 260 before the plate grows; it grows taller instead.
    const QRectF longText = calloutPlate(callout({0, 0}, {1, 1}, QString("word ").repeated(60)));
    EXPECT_LE(longText.width(), 260 + 28);
    EXPECT_GT(longText.height(), 100);
}

TEST(CalloutGeometry, SnapToPerimeter) {
    const QRectF plate(0, 0, 100, 60);
    struct Case {
        QPointF p;
        bool oval;
        QPointF point, inward;
    } cases[] = {
        {{50, 80}, false, {50, 60}, {0, -1}},  {{-10, 30}, false, {0, 30}, {1, 0}},
        {{50, 5}, false, {50, 0}, {0, 1}},  // inside, nearest the top
        {{50, 30}, false, {50, 0}, {0, 1}}, // tie: top wins
        {{95, 30}, false, {100, 30}, {-1, 0}}, {{50, 200}, true, {50, 60}, {0, -1}},
        {{50, 30}, true, {100, 30}, {-1, 0}}, // the centre: direction (1, 0)
    };
    for (const Case &c : cases) {
        const Snap s = snapToPlatePerimeter(c.p, plate, 0, c.oval);
        EXPECT_NEAR(s.point.x(), c.point.x(), 1e-9);
        EXPECT_NEAR(s.point.y(), c.point.y(), 1e-9);
        EXPECT_NEAR(s.inward.x(), c.inward.x(), 1e-9);
        EXPECT_NEAR(s.inward.y(), c.inward.y(), 1e-9);
    }
    // A corner arc: the point lies on the circle of radius 10 about (10, 10).
    const Snap corner = snapToPlatePerimeter({-10, -10}, plate, 10, false);
    EXPECT_NEAR(std::hypot(corner.point.x() - 10, corner.point.y() - 10), 10, 1e-9);
}

TEST(CalloutGeometry, TailRules) {
    Annotation a = callout({0, 0}, {200, 100});
    EXPECT_FALSE(calloutGeometry(a).tailPath); // no tip
    a.calloutTail = {100, 50};
    EXPECT_FALSE(calloutGeometry(a).tailPath); // tip inside
    a.calloutTail = {100, 200};
    Geometry g = calloutGeometry(a);
    ASSERT_TRUE(g.tailPath && g.fillTailPath);
    const auto [b1, b2] = calloutTailBases(a, g.plate);
    EXPECT_EQ(b1.y(), 100);
    EXPECT_EQ(b2.y(), 100);
    EXPECT_NEAR(b2.x() - b1.x(), 2 * 36, 1e-9); // max(11, 0.18 x 200) half-base
    // The fill tail reaches 3 pt into the plate and turns the same way as the plate.
    EXPECT_LT(g.fillTailPath->boundingRect().top(), 100 - 2.9);
    EXPECT_EQ(PathHelpers::pathSignedArea(*g.fillTailPath) > 0,
              PathHelpers::pathSignedArea(g.platePath) > 0);
    // Equal distances below and to the right: the bottom edge wins.
    a.calloutTail = {250, 150};
    const auto [c1, c2] = calloutTailBases(a, g.plate);
    EXPECT_EQ(c1.y(), 100);
    EXPECT_EQ(c2.y(), 100);
    // A plate too narrow to follow the tip centres the bases.
    Annotation narrow = callout({0, 0}, {70, 100});
    narrow.cornerRadius = 30;
    narrow.calloutTail = {60, 500};
    const QRectF np = calloutPlate(narrow);
    const auto [n1, n2] = calloutTailBases(narrow, np);
    EXPECT_NEAR((n1.x() + n2.x()) / 2, np.center().x(), 1e-9);
    // User-placed bases are snapped onto the outline; on an oval onto the ellipse.
    a.calloutTail = {100, 200};
    a.calloutTailBase1 = {90, 80};
    a.calloutOval = true;
    const QRectF ovalPlate = calloutPlate(a);
    const auto [o1, o2] = calloutTailBases(a, ovalPlate);
    const double nx = (o1.x() - 100) / 100, ny = (o1.y() - 50) / 50;
    EXPECT_NEAR(nx * nx + ny * ny, 1, 1e-9);
    (void)o2;
    // A tip collinear with the bases gives no tail.
    Annotation flat = callout({0, 0}, {200, 100});
    flat.calloutTailBase1 = {20, 100};
    flat.calloutTailBase2 = {60, 100};
    flat.calloutTail = {300, 100.005};
    EXPECT_FALSE(calloutGeometry(flat).tailPath);
}

TEST(CalloutGeometry, CounterTipAndMagnifier) {
    Annotation c(Tool::counter, {100, 100}, {100, 100}, Color::rgba(0, 0, 0, 1));
    c.counterScale = 0.1;
    const QPointF small = counterTailTip(c);
    c.counterScale = 0.2;
    EXPECT_EQ(counterTailTip(c), small);
    c.counterShape = 2;
    EXPECT_NEAR(counterTailTip(c).x(), 100 - 1.081 * 2.8, 1e-9);
    c.calloutTail = {5, 6};
    EXPECT_EQ(counterTailTip(c), QPointF(5, 6));

    Annotation m(Tool::magnifier, {10, 10}, {40, 30}, Color::rgba(0, 0, 0, 1));
    m.magMonitorStart = {0, 0};
    m.magMonitorEnd = {5, 100};
    EXPECT_EQ(magnifierMonitorRect(m), QRectF(64, 10, 60, 40));
    m.magMonitorEnd = {50, 100};
    EXPECT_EQ(magnifierMonitorRect(m), QRectF(0, 0, 50, 100));
}
