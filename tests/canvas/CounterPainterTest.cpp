#include "PainterProbe.h"

#include "canvas/painters/CounterPainter.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

TEST(CounterPainter, NumberingStyles) {
    struct Case {
        std::int64_t n, style;
        const char *label;
    };
    const Case cases[] = {
        {1994, 1, "MCMXCIV"}, {3999, 1, "MMMCMXCIX"},
        {4000, 1, "4000"},    {0, 1, "0"},
        {4, 1, "IV"},         {1, 2, "A"},
        {26, 2, "Z"},         {27, 2, "AA"},
        {52, 2, "AZ"},        {53, 2, "BA"},
        {702, 2, "ZZ"},       {703, 2, "AAA"},
        {28, 3, "ab"},        {0, 2, "0"},
        {-5, 3, "-5"},        {12, 7, "12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CounterPainter::counterNumberString(c.n, c.style).toStdString(), c.label)
            << c.n << " style " << c.style;
}

TEST(CounterPainter, BalloonTailRules) {
    Annotation a(Tool::counter, {50, 50}, {50, 50}, Color::rgba(1, 0, 0, 1));
    const QRectF rect(36, 36, 28, 28);
    struct Case {
        const char *name;
        std::int64_t shape;
        QPointF tip;
        bool tailBeyondBody;
    };
    const Case cases[] = {
        {"round default tail", 2, {0, 0}, true},  {"square default tail", 3, {0, 0}, true},
        {"round tip inside", 2, {55, 55}, false}, {"square tip inside", 3, {62, 62}, false},
        {"round tip outside", 2, {90, 90}, true}, {"square tip outside", 3, {90, 90}, true},
    };
    for (const Case &c : cases) {
        a.counterShape = c.shape;
        a.calloutTail = c.tip;
        const QPainterPath path = CounterPainter::counterBalloonBadge(a, rect, 4);
        const QRectF bounds = path.boundingRect();
        const bool beyond =
            bounds.bottom() > rect.bottom() + 0.3 || bounds.right() > rect.right() + 0.3;
        EXPECT_EQ(beyond, c.tailBeyondBody) << c.name;
    }
    // Both default forms hang the tail below to the left.
    for (bool yDown : {true, false}) {
        const QPainterPath round = CounterPainter::counterBalloonPath(rect, yDown);
        const double tipY = yDown ? rect.bottom() + 0.4 : rect.top() - 0.4;
        EXPECT_TRUE(round.contains(QPointF(rect.center().x() - 0.99 * 14 + 0.3, tipY)) ||
                    (yDown ? round.boundingRect().bottom() > rect.bottom()
                           : round.boundingRect().top() < rect.top()))
            << yDown;
    }
}

TEST(CounterPainter, PaintsBodyAndRings) {
    Annotation a(Tool::counter, {40, 40}, {40, 40}, Color::rgba(1, 0, 0, 1));
    a.number = 7;
    a.outlineWidth = 3;
    a.outlineColor = Color::rgba(0, 0, 1, 1);
    const QImage img = test::paintWith(CounterPainter::drawCounter, a);
    // Body red near its edge, the ring blue just outside the radius of 14, clear beyond.
    const QColor body = test::at(img, 40, 28);
    EXPECT_GT(body.red(), 200);
    EXPECT_LT(body.blue(), 50);
    const QColor ring = test::at(img, 40, 24.5);
    EXPECT_GT(ring.blue(), 200);
    EXPECT_EQ(test::at(img, 40, 20).alpha(), 0);
}

} // namespace
} // namespace pictavo
