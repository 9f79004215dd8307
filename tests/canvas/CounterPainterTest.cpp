/*
 * Checks the numbered badge in three ways: the label text for each numbering style, the outline of
 * the balloon forms, and the pixels that drawCounter leaves on an image. The geometry tests work
 * on paths without painting. The pixel tests paint a badge and read colours back; the label test
 * goes further and finds the digits by their colour, so it can compare them across target
 * resolutions.
 */
#include "PainterProbe.h"

#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/CounterPainter.h"
#include "document/paint/GradientSpecOps.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

TEST(CounterPainter, NumberingStyles) {
    struct Case {
        std::int64_t n, style;
        const char *label;
    };
    // Style 1 is Roman up to 3999 and falls back to plain digits beyond it. Styles 2 and 3 count
    // in letters without a zero: 26 is Z, 27 starts again at AA, and 702 = 26 * 26 + 26 is ZZ, so
    // 703 needs a third letter. Zero, negative numbers and an unknown style such as 7 also give
    // plain digits.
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
    // The body is 28 wide around (50, 50), so the round form has a radius of 14.
    const QRectF rect(36, 36, 28, 28);
    struct Case {
        const char *name;
        std::int64_t shape;
        QPointF tip;
        bool tailBeyondBody;
    };
    // A tip at (0, 0) stands for the default tail, which is why it is expected below the body and
    // not towards the upper left. The inside tips differ by form: (62, 62) is about 17 from the
    // centre, outside the circle but still within the square, which ends at 64.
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
        // Looks at the bottom and right only, the sides where the outside tip and the default tail
        // come out. The 0.3 absorbs small overshoot of the curves.
        const bool beyond =
            bounds.bottom() > rect.bottom() + 0.3 || bounds.right() > rect.right() + 0.3;
        EXPECT_EQ(beyond, c.tailBeyondBody) << c.name;
    }
    // Both default forms hang the tail below to the left.
    for (bool yDown : {true, false}) {
        const QPainterPath round = CounterPainter::counterBalloonPath(rect, yDown);
        // A point just past the body edge on the tail's side: larger y when y points down, smaller
        // y when it points up.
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

// A dark badge's label at 4 pixels per point on a target that reports `dpi`: captures taken at
// 2x carry 144 dpi, and the images made from them keep it.
QImage badgeLabel(std::int64_t number, int dpi) {
    Annotation a(Tool::counter, {50, 50}, {50, 50}, Color::rgba(0.05, 0.05, 0.1, 1));
    a.number = number;
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // QImage stores dots per metre, so 144 dpi becomes 5669. It is set before the painter opens
    // because Qt resolves font sizes given in points against the resolution of the target.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    static const CanvasDocument document(CapturedImage{QImage(), QSizeF(100, 100), true});
    QPainter p(&image);
    // Maps the 100 x 100 point canvas onto 400 x 400 pixels. Callers divide by 4 to get back to
    // points.
    p.scale(4, 4);
    CounterPainter::drawCounter(PaintCall{p, a, QRectF(0, 0, 100, 100), 0, 1, document});
    return image;
}

// Pixels within a few levels of the label colour (the light companion of the body colour).
std::vector<QPoint> labelPixels(const QImage &image) {
    const QColor label = toQColor(AutoContrast::autoContrastColor(Color::rgba(0.05, 0.05, 0.1, 1)));
    std::vector<QPoint> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The full alpha and the tolerance of 12 drop most blended edge pixels, leaving the
            // solid strokes of the digit.
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() == 255 && std::abs(c.red() - label.red()) < 12 &&
                std::abs(c.green() - label.green()) < 12 && std::abs(c.blue() - label.blue()) < 12)
                out.push_back({x, y});
        }
    return out;
}

TEST(CounterPainter, LabelSitsInTheBadgeCentreAtAnyTargetResolution) {
    // The 96 dpi result is the yardstick. It is painted again in the loop, which also shows that
    // two runs give the same pixels.
    const std::vector<QPoint> reference = labelPixels(badgeLabel(7, 96));
    for (const int dpi : {96, 72, 144, 300}) {
        const std::vector<QPoint> pixels = labelPixels(badgeLabel(7, dpi));
        // A 14-point "7" covers a good part of its 10 x 10 point box.
        ASSERT_GT(pixels.size(), 300u) << dpi;
        // Starts as a null rectangle; uniting it with the first pixel gives that pixel, so no
        // special case is needed.
        QRect ink;
        for (const QPoint &q : pixels)
            ink |= QRect(q, QSize(1, 1));
        const QRectF points(ink.x() / 4.0, ink.y() / 4.0, ink.width() / 4.0, ink.height() / 4.0);
        EXPECT_NEAR(points.center().x(), 50, 1.5) << dpi;
        EXPECT_NEAR(points.center().y(), 50, 1.5) << dpi;
        EXPECT_LT(points.width(), 14) << dpi;
        EXPECT_LT(points.height(), 14) << dpi;
        // Both lists are filled in the same scan order, so equality means the same pixels in the
        // same places, not just as many.
        EXPECT_TRUE(pixels == reference) << dpi;
    }
    // The number is what is drawn: another number, other pixels.
    EXPECT_FALSE(labelPixels(badgeLabel(8, 96)) == reference);
    EXPECT_FALSE(labelPixels(badgeLabel(1, 96)) == reference);
}

} // namespace
} // namespace pictavo
