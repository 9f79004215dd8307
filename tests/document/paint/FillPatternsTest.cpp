/*
 * Draws fill patterns into small images and judges them by their pixels: single probes, shares of
 * dark pixels, or equality with a reference image. style() and drawn() build the input and the
 * picture, while dark() and darkShare() read it back. The last test also compares a per-thread
 * count of drawn shapes with a bound worked out from the visible view, so that cost follows what
 * is seen and not the size of the area.
 */
#include "document/paint/FillPatterns.h"

#include "document/Annotation.h"
#include "document/paint/Grain.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

using Kind = FillPatterns::Kind;

// Sets an opaque black colour, because an unset one draws at only 0.85 and would blur the line
// between dark and light.
FillPatterns::Style style(Kind kind, double scale, double angle = 0) {
    FillPatterns::Style s;
    s.fillPattern = static_cast<std::int64_t>(kind);
    s.patternScale = scale;
    s.patternAngle = angle;
    s.patternColor2 = Color::rgba(0, 0, 0, 1);
    return s;
}

// The pattern drawn black on white into a 200 × 200 image, clipped to `rect`.
QImage drawn(const FillPatterns::Style &s, QRectF rect = {0, 0, 200, 200}, double alpha = 1,
             const std::function<void(QPainter &)> &setUp = {}) {
    // setUp runs before the clip is computed, since the clip maps the image back through the
    // transform that setUp leaves on the painter.
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    if (setUp)
        setUp(p);
    // The clip is the visible part of the area: Qt's raster clip cannot hold rectangles of 1e12.
    p.setClipRect(p.transform().inverted().mapRect(QRectF(0, 0, 200, 200)).intersected(rect));
    FillPatterns::drawFillPattern(p, s, rect, alpha);
    return image;
}

// Black on white gives 0 or 255, so a pixel must be at least about three quarters covered to count
// as dark; half covered edges count as light.
bool dark(const QImage &image, int x, int y) {
    return qGray(image.pixel(x, y)) < 64;
}

double darkShare(const QImage &image, QRect area) {
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. The
    // area must not be empty and has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += dark(image, x, y);
    return double(n) / (area.width() * area.height());
}

} // namespace

// Probes sit clear of edges. At scale 20, stripes cover y 0 to 10 and 20 to 30; a dot has radius
// 5.6, so 4 from its centre is dark and 10 is light; a checker square is dark where column plus
// row is even. A grid at 50 has lines from 50 to 53, so 51 is dark and 54 is light; at 10, 6 %
// would be 0.6 and is raised to 1.
TEST(FillPatterns, EachPatternLaysItsShapesOnThePeriod) {
    struct Probe {
        int x, y;
        bool dark;
    };
    struct Case {
        const char *what;
        Kind kind;
        double scale;
        std::vector<Probe> probes;
    } const cases[] = {
        // Stripes half a period thick.
        {"stripes", Kind::stripes, 20, {{100, 5, true}, {100, 15, false}, {100, 25, true}}},
        // Dots of radius 0.28 period on the lattice.
        {"dots",
         Kind::dots,
         20,
         {{20, 20, true}, {24, 20, true}, {30, 30, false}, {30, 20, false}}},
        {"checker",
         Kind::checker,
         20,
         {{10, 10, true}, {30, 10, false}, {10, 30, false}, {30, 30, true}, {50, 30, false}}},
        // Grid lines 6 % of the period: 3 at 50.
        {"grid 50",
         Kind::grid,
         50,
         {{51, 25, true}, {25, 51, true}, {54, 25, false}, {25, 25, false}}},
        // ... but at least 1.
        {"grid 10", Kind::grid, 10, {{10, 5, true}, {11, 5, false}, {5, 10, true}}},
    };
    for (const auto &c : cases) {
        const QImage image = drawn(style(c.kind, c.scale));
        for (const auto &p : c.probes)
            EXPECT_EQ(dark(image, p.x, p.y), p.dark) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST(FillPatterns, ScaleFloorColourAndNothingCases) {
    // Scales below 3, negative ones included, draw the same as 3.
    EXPECT_EQ(drawn(style(Kind::stripes, 1)), drawn(style(Kind::stripes, 3)));
    EXPECT_EQ(drawn(style(Kind::dots, -5)), drawn(style(Kind::dots, 3)));

    // Unset colour: black at 0.85, times the fill's opacity.
    FillPatterns::Style s = style(Kind::stripes, 20);
    s.patternColor2.reset();
    // Black at 0.85 over white leaves 255 × 0.15, about 38. At half opacity the coverage is 0.425,
    // which leaves about 147. The tolerance allows for rounding to 8 bits.
    EXPECT_NEAR(qRed(drawn(s).pixel(100, 5)), 255 * 0.15, 1.5);
    EXPECT_NEAR(qRed(drawn(s, {0, 0, 200, 200}, 0.5).pixel(100, 5)), 255 * (1 - 0.425), 1.5);

    // A blank page for comparing whole images, so a single stray pixel fails the cases below.
    const QImage white = [] {
        QImage w(200, 200, QImage::Format_ARGB32_Premultiplied);
        w.fill(Qt::white);
        return w;
    }();
    FillPatterns::Style six = style(Kind::stripes, 20);
    // Set as a raw number because style() takes a Kind; this value is expected to draw nothing.
    six.fillPattern = 6;
    EXPECT_EQ(drawn(six), white);
    EXPECT_EQ(drawn(style(Kind::none, 20)), white);
    EXPECT_EQ(drawn(style(Kind::stripes, 20), {10, 10, 1, 100}), white); // not wider than 1
    EXPECT_EQ(drawn(style(Kind::stripes, 20), {0, 0, 200, 200}, 0), white);
}

// Turning the pattern must not leave the corners of the area bare. Each 24 pixel corner spans one
// and a half periods of 16, so about half of it should be dark; a share near 0 means no cover and
// a share near 1 a solid fill.
TEST(FillPatterns, RotatedPatternStillCoversTheCorners) {
    const QRectF area(20, 20, 160, 120);
    const QImage image = drawn(style(Kind::stripes, 16, 30), area);
    for (QRect corner : {QRect(20, 20, 24, 24), QRect(156, 20, 24, 24), QRect(20, 116, 24, 24),
                         QRect(156, 116, 24, 24)}) {
        const double share = darkShare(image, corner);
        EXPECT_GT(share, 0.25) << corner.x() << "," << corner.y();
        EXPECT_LT(share, 0.75) << corner.x() << "," << corner.y();
    }
    EXPECT_FALSE(dark(image, 10, 10)); // the caller's clip holds
}

TEST(FillPatterns, GrainUsesTheFillOpacity) {
    // The reference calls Grain directly. Comparing for equality relies on the grain being the
    // same each time for the same intensity.
    auto grainImage = [](double intensity) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        Grain::drawGrain(p, intensity, QRectF(0, 0, 200, 200));
        return image;
    };
    FillPatterns::Style s = style(Kind::grain, 24);
    s.grain = 0; // the default 0.5
    // Grain strength times fill opacity gives the intensity: 0.5 × 0.6 = 0.3.
    EXPECT_EQ(drawn(s, {0, 0, 200, 200}, 0.6), grainImage(0.3));
    s.grain = 0.8;
    EXPECT_EQ(drawn(s, {0, 0, 200, 200}, 1), grainImage(0.8));
    // Shows that intensity changes the picture; without this the equalities above could hold for
    // grain that ignores it.
    EXPECT_NE(grainImage(0.8), grainImage(0.3));
    EXPECT_EQ(drawn(s, {0, 0, 200, 200}, 0), grainImage(0)); // opacity 0: no grain

    // From an annotation's fields.
    Annotation a(Tool::rect, QPointF(0, 0), QPointF(200, 200), Color::rgba(0, 0, 0));
    a.fillPattern = 5;
    a.grain = 0.8;
    QImage viaAnnotation(200, 200, QImage::Format_ARGB32_Premultiplied);
    viaAnnotation.fill(Qt::white);
    {
        // The inner block ends the painter before the image is compared.
        QPainter p(&viaAnnotation);
        FillPatterns::drawFillPattern(p, a, QRectF(0, 0, 200, 200), 1);
    }
    EXPECT_EQ(viaAnnotation, grainImage(0.8));
}

// Checks every kind, unrotated and at 33 degrees, against areas that are far away or huge. At 1e17
// neighbouring doubles are 16 apart, so a period of 3 cannot be resolved there; such cases are
// held only to the shape limit, and false in drawsSomething does not demand a blank image.
TEST(FillPatterns, FarCoordinatesAndHugeAreasCostOnlyWhatIsSeen) {
    struct Case {
        const char *what;
        QRectF rect;
        std::function<void(QPainter &)> setUp;
        bool drawsSomething;
    } const cases[] = {
        {"area at y = 1e17, scrolled into view",
         {0, 1e17, 200, 200},
         [](QPainter &p) { p.translate(0, -1e17); },
         false},
        {"area at y = 1e17, out of view", {0, 1e17, 200, 200}, {}, false},
        {"huge area", {-1e12, -1e12, 2e12, 2e12}, {}, true},
        {"huge area, scaled down a thousandfold",
         {-1e9, -1e9, 2e9, 2e9},
         [](QPainter &p) { p.scale(0.001, 0.001); },
         false},
    };
    // The shapes of a period of 3 that the 200 x 200 view holds, turned any way, at the case's
    // zoom (none past the most a pattern draws): a run per row for stripes, per row and column
    // for a grid, a shape per cell for dots and checkers. What is seen, whatever the area's size.
    const auto seenShapes = [](Kind kind, const std::function<void(QPainter &)> &setUp) {
        // A throwaway painter, used only to read the zoom that setUp produces. Taking m11 as the
        // zoom holds for the moves and even scalings used here, not for a rotation.
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&probe);
        if (setUp)
            setUp(p);
        // The view's diagonal covers any rotation, and 4 allows for the margins. At zoom 1 this is
        // 282.8 / 3 + 4, about 98, which allows 98 stripes, 196 grid lines or 9659 dots.
        const double span = std::hypot(200.0, 200.0) / p.transform().m11() / 3 + 4;
        const double shapes = kind == Kind::stripes ? span
                              : kind == Kind::grid  ? 2 * span
                                                    : span * span;
        // The limit is applied while still a double, before the conversion to an integer.
        return std::uint64_t(std::min(shapes, double(FillPatterns::maxShapes)));
    };
    for (Kind kind : {Kind::stripes, Kind::dots, Kind::checker, Kind::grid}) {
        for (const auto &c : cases) {
            for (double angle : {0.0, 33.0}) {
                // The counter keeps running across drawings on this thread, so only the difference
                // belongs to this one.
                const std::uint64_t before = FillPatterns::shapesDrawnOnThisThread();
                const QImage image = drawn(style(kind, 3, angle), c.rect, 1, c.setUp);
                EXPECT_LE(FillPatterns::shapesDrawnOnThisThread() - before,
                          seenShapes(kind, c.setUp))
                    << c.what << " kind " << int(kind) << " at " << angle;
                if (c.drawsSomething) {
                    // A low bar is enough to show that a huge area is not skipped altogether.
                    EXPECT_GT(darkShare(image, QRect(0, 0, 200, 200)), 0.05)
                        << c.what << " kind " << int(kind);
                }
            }
        }
    }
}
