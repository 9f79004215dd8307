/*
 * Checks what a magnifier asks of its source, what it paints, and the arithmetic behind its
 * connector and pixel density. The first three tests paint a single lens or scope through
 * MagnifierPainter with StandInBelow as the source, which records each request and answers with
 * one solid colour, so pixels tell source, ring and ground apart. The fourth calls the static
 * calculations directly. The rest draw whole documents and read back pixels, to see which
 * annotations show through a lens and what appears beyond the capture's edge.
 */
#include "canvas/painters/MagnifierPainter.h"
#include "canvas/painters/BelowSource.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/state/CanvasDocument.h"

#include "BelowTestSupport.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

using namespace pictavo;
using namespace pictavo::test;

namespace {

constexpr QRgb kGround = 0xffffffff;
constexpr QRgb kSource = 0xffff00ff; // what the stand-in source shows

// Answers every source request with a solid image and remembers what was asked.
struct StandInBelow : BelowSource {
    struct Ask {
        std::int64_t upTo;
        QRectF region;
        double ppp;
    };
    std::vector<Ask> asked;
    QColor colour = QColor::fromRgba(kSource);

    QImage baseImage() const override { return {}; }
    std::optional<QImage> mosaicBelowImage(std::int64_t, const QRectF &, const QRectF &,
                                           const std::string &, const Filter &) override {
        return std::nullopt;
    }
    std::optional<QImage> baseRegionImage(const QRectF &, const QRectF &, const std::string &,
                                          const Filter &) override {
        return std::nullopt;
    }
    std::optional<QImage> magnifierSourceImage(std::int64_t upTo, const QRectF &region,
                                               double ppp) override {
        // The request is recorded before it is answered, and the image has the size asked for: a
        // region of 5.5 x 20 at 4 pixels per point gives 22 x 80. The minimum of one pixel a side
        // keeps a very thin region from yielding a null image.
        asked.push_back({upTo, region, ppp});
        QImage image(std::max(1, int(std::lround(region.width() * ppp))),
                     std::max(1, int(std::lround(region.height() * ppp))),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }
    std::optional<QImage> smartInvertBackdrop(std::int64_t, const QRectF &, double,
                                              const QTransform &) override {
        return std::nullopt;
    }
    void drawFramedBackdrop(QPainter &) override {}
    std::optional<QImage> blurredSource(std::int64_t, double) override { return std::nullopt; }
};

// The target has one pixel per point, so pixel positions in the tests that use it are also
// document points. The index 0 passed here is what the recorded requests carry as upTo.
QImage paint(const Annotation &a, BelowSource *below, QRgb ground = kGround) {
    static const CanvasDocument doc(CapturedImage{photo(240, 160), QSizeF(240, 160), false});
    QImage target(240, 160, QImage::Format_ARGB32_Premultiplied);
    target.fill(ground);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    MagnifierPainter::drawMagnifier(
        PaintCall{p, a, QRectF(0, 0, 240, 160), 0, a.opacity, doc, nullptr, below});
    return target;
}

// For a scope the target is itself the source region and the monitor is where it appears, so the 2
// given to lens does not shrink the region. The shapes are ovals unless a test sets isSquare
// again.
Annotation scope(QRectF target, QRectF monitor) {
    Annotation a = lens(target, 2);
    a.magScope = true;
    a.isSquare = false;
    a.magMonitorStart = monitor.topLeft();
    a.magMonitorEnd = monitor.bottomRight();
    return a;
}

bool near(const QRectF &a, const QRectF &b) {
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
           std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

} // namespace

TEST(MagnifierPainter, MinimumSizesRegionsAndPixelDensity) {
    // A lens asks for its own size divided by the magnification, about its centre: 11 x 40 at 2
    // gives 5.5 x 20 around (25.5, 40), which starts at (22.75, 30). Magnification 0 counts as
    // 0.01, so 40 points become 4000.
    struct Case {
        const char *name;
        Annotation a;
        std::optional<QRectF> region; // none: nothing asked, nothing drawn
        double ppp;
    } cases[] = {
        {"lens 10 wide", lens({20, 20, 10, 40}, 2), std::nullopt, 0},
        {"lens 11 wide", lens({20, 20, 11, 40}, 2), QRectF(22.75, 30, 5.5, 20), 4},
        {"magnification 0 is 0.01", lens({20, 20, 40, 40}, 0), QRectF(-1960, -1960, 4000, 4000), 2},
        {"zoom 8 at 2x", lens({20, 20, 40, 40}, 8), QRectF(37.5, 37.5, 5, 5), 12},
        {"scope target 3 high", scope({20, 20, 30, 3}, {100, 20, 60, 60}), std::nullopt, 0},
        {"scope target 3.5", scope({20, 20, 3.5, 20}, {100, 20, 60, 60}), QRectF(20, 20, 3.5, 20),
         12},
        {"scope target 30", scope({20, 20, 30, 30}, {100, 20, 60, 90}), QRectF(20, 20, 30, 30), 6},
        {"scope monitor 10 wide", scope({20, 20, 30, 30}, {100, 20, 10, 60}), std::nullopt, 0},
    };
    // The scope rows get their density from the larger ratio of monitor to target: 60 x 90 over 30
    // x 30 gives 3, doubled to 6. The target 3.5 wide has a ratio of about 17, and its density
    // stops at 12.
    for (const Case &c : cases) {
        StandInBelow below;
        const QImage got = paint(c.a, &below);
        // Below the minimum size the painter must neither ask for a source nor touch a pixel, so
        // the whole image is compared with plain ground.
        if (!c.region) {
            EXPECT_TRUE(below.asked.empty()) << c.name;
            QImage blank(got.size(), got.format());
            blank.fill(kGround);
            EXPECT_EQ(got, blank) << c.name;
            continue;
        }
        ASSERT_EQ(below.asked.size(), 1u) << c.name;
        EXPECT_EQ(below.asked[0].upTo, 0) << c.name;
        EXPECT_TRUE(near(below.asked[0].region, *c.region)) << c.name;
        EXPECT_DOUBLE_EQ(below.asked[0].ppp, c.ppp) << c.name;
    }
}

TEST(MagnifierPainter, ShapesRingsAndOpacity) {
    StandInBelow below;
    Annotation square = lens({20, 20, 60, 60}, 2);
    QImage got = paint(square, &below);
    EXPECT_EQ(got.pixel(21, 21), kSource);
    EXPECT_EQ(got.pixel(50, 50), kSource);
    Annotation oval = square;
    oval.isSquare = false;
    got = paint(oval, &below);
    EXPECT_EQ(got.pixel(21, 21), kGround);
    EXPECT_EQ(got.pixel(50, 50), kSource);

    // Ring 1 lies wholly outside the lens; below 0.5 points there is none.
    square.outlineWidth = 4;
    square.outlineColor = Color::rgba(0, 0, 1);
    got = paint(square, &below);
    // The lens starts at x = 20 and the ring is 4 wide, so it covers 16 to 20: 18 is its middle,
    // and 21 is already source.
    EXPECT_EQ(got.pixel(18, 50), 0xff0000ffu);
    EXPECT_EQ(got.pixel(21, 50), kSource);
    square.outlineWidth = 0.4;
    EXPECT_EQ(paint(square, &below).pixel(19, 50), kGround);

    // Ring 2 around a scope's monitor falls back to ring 1's colour.
    Annotation s = scope({20, 60, 30, 30}, {140, 40, 80, 80});
    // Row 50 is 30 above the monitor's centre, where an oval's edge would be near x = 153. The
    // monitor has to be square for its ring to cover 136 to 140 in that row.
    s.isSquare = true;
    s.outlineColor = Color::rgba(0, 0, 1);
    s.outline2Width = 4;
    s.lineWidth = 0.5;
    got = paint(s, &below);
    EXPECT_EQ(got.pixel(138, 50), 0xff0000ffu);

    // Opaque lenses replace what they cover, transparency included.
    below.colour = Qt::transparent;
    struct Case {
        double opacity;
        int alpha;
    } cases[] = {{1, 0}, {0.999, 0}, {0.998, 255}};
    // At 0.999 the lens still counts as opaque and writes its transparent source over the green,
    // which leaves alpha 0. At 0.998 it is blended, and blending a transparent source keeps the
    // ground's 255.
    for (const Case &c : cases) {
        Annotation a = lens({20, 20, 60, 60}, 2);
        a.opacity = c.opacity;
        EXPECT_NEAR(qAlpha(paint(a, &below, 0xff00ff00).pixel(50, 50)), c.alpha, 1) << c.opacity;
    }
}

TEST(MagnifierPainter, ScopeConnectorRunsBetweenTheShapesOnly) {
    const auto greenCount = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // The bounds leave room for blended edges. Neither the white ground nor the
                // magenta source meets them, as both have full red.
                n += qGreen(c) > 150 && qRed(c) < 80 && qBlue(c) < 80;
            }
        return n;
    };
    StandInBelow below;
    Annotation apart = scope({20, 60, 30, 30}, {140, 40, 80, 80});
    apart.fillColor = Color::rgba(0, 0.8, 0);
    apart.lineWidth = 4;
    QImage got = paint(apart, &below);
    // The gap runs from x = 50 to 140, so 95 is its middle. The line between the centres (35, 75)
    // and (180, 80) passes there at about y = 77.
    EXPECT_GT(qGreen(got.pixel(95, 77)), 150); // halfway between the two
    EXPECT_EQ(got.pixel(180, 80), kSource);    // the monitor shows the source, uncovered
    EXPECT_GT(greenCount(got), 100);

    // The monitor holds the target's centre: no connector at all.
    Annotation overlapping = scope({20, 60, 30, 30}, {30, 50, 80, 80});
    overlapping.fillColor = Color::rgba(0, 0.8, 0);
    overlapping.lineWidth = 4;
    EXPECT_EQ(greenCount(paint(overlapping, &below)), 0);
}

TEST(MagnifierPainter, ConnectorWidthsBasesAndDensity) {
    constexpr double kInf = std::numeric_limits<double>::max();
    struct Width {
        Annotation a;
        double start, end;
    } widths[] = {
        {scope({0, 0, 40, 50}, {100, 0, 80, 20}), 20, 20},
        {[] {
             Annotation a = scope({0, 0, 40, 50}, {100, 0, 80, 20});
             a.dashStyle = 3; // tapered: the start is bounded by the target alone
             return a;
         }(),
         40, 20},
        {scope({0, 0, 1, 1}, {100, 0, 1.5, 80}), 2, 24}, // at least 2; a default monitor
        {lens({0, 0, 40, 40}, 2), kInf, kInf},           // not a scope: unbounded
    };
    // The start of a connector that is not tapered has to fit both shapes, min(40, 20) = 20, while
    // the end is bounded by the monitor alone. The 1 x 1 target would allow less than the minimum,
    // so its start is 2.
    for (const Width &w : widths) {
        EXPECT_DOUBLE_EQ(MagnifierPainter::maxScopeConnectorWidth(w.a), w.start);
        EXPECT_DOUBLE_EQ(MagnifierPainter::maxScopeConnectorWidthEnd(w.a), w.end);
    }

    struct Base {
        QPointF p, c;
        double ring, width;
        QPointF expected;
    } bases[] = {
        {{0, 0}, {100, 0}, 0.4, 1, {6, 0}}, // no ring still pulls in by 2 + 2 + 2
        {{0, 0}, {0, 100}, 5, 8, {0, 15}},
        {{0, 0}, {0, 5}, 5, 8, {0, 4.5}}, // at most 0.9 of the way
        {{0, 0}, {0.0005, 0}, 5, 8, {0.00045, 0}},
    };
    // The base moves from p towards c. With ring 5 and width 8 it moves 15, which matches 5 + 8 +
    // 2. Where c is only 5 away it stops at 4.5, and the same 0.9 share holds at a distance of
    // 0.0005, so the base stays short of c.
    for (const Base &b : bases) {
        const QPointF got = MagnifierPainter::connectorBase(b.p, b.c, b.ring, b.width);
        EXPECT_NEAR(got.x(), b.expected.x(), 1e-9);
        EXPECT_NEAR(got.y(), b.expected.y(), 1e-9);
    }

    struct Density {
        double zoom, scale, ppp;
    } densities[] = {{8, 2, 12}, {8, 3, 18}, {0.5, 2, 2}, {2, 0.5, 2}, {100, 1, 6}};
    // The density stops at six times the scale: zoom 8 at scale 2 gives 12 rather than 16, and 100
    // at scale 1 gives 6. The small inputs, 0.5 at 2 and 2 at 0.5, both give 2 rather than 1.
    for (const Density &d : densities)
        EXPECT_DOUBLE_EQ(MagnifierPainter::magnifierPPP(d.zoom, d.scale), d.ppp);
}

// A magnifier shows the blur boxes below it and above it, never another magnifier.
TEST(MagnifierPainter, SeesBlurBoxesButNoOtherMagnifier) {
    // The small magnifier lies below the big one and inside the region the big one shows, so its
    // green ring would appear there if magnifiers were not left out of the source.
    CanvasDocument doc = photoDocument(400, 300);
    Annotation small = lens({170, 155, 20, 20}, 3);
    small.outlineWidth = 3;
    small.outlineColor = Color::rgba(0, 1, 0);
    Annotation big = lens({120, 90, 160, 120}, 2); // shows (160, 120)-(240, 180) doubled
    doc.setAnnotations({blurBox({165, 125, 30, 25}, 0, 12),
                        solidRect({205, 125, 25, 20}, Color::rgba(1, 0, 0)), small, big,
                        blurBox({205, 150, 30, 28}, 1, 10)});
    const QImage got = drawDocument(doc);
    // Turns a source point into the pixel that shows it by doubling its distance from the lens
    // centre (200, 150): (217, 135) appears at (234, 120).
    const auto lensPoint = [](double x, double y) {
        return QPoint(int(std::lround(200 + (x - 200) * 2)), int(std::lround(150 + (y - 150) * 2)));
    };
    // The red rectangle, enlarged.
    const QColor red = QColor::fromRgba(got.pixel(lensPoint(217, 135)));
    EXPECT_TRUE(red.red() > 200 && red.green() < 60) << red.name().toStdString();
    // The blur box below: one 12-point cell, doubled, is flat where the capture has stripes.
    const auto spread = [&](const QRect &r) {
        int lo = 255, hi = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                lo = std::min(lo, qGray(got.pixel(x, y)));
                hi = std::max(hi, qGray(got.pixel(x, y)));
            }
        return hi - lo;
    };
    // The sample covers source points (170, 134) to (178, 142), 8 a side, which is less than one
    // cell.
    EXPECT_LE(spread(QRect(lensPoint(170, 134), lensPoint(178, 142))), 6);
    // The blur box above: smooth where the capture has stripes.
    int jump = 0;
    // Columns 240 to 262 show source columns 220 to 231. The upper blur box itself ends at x =
    // 235, so this measures its picture inside the lens and not the box drawn over the lens.
    for (int x = 240; x < 262; ++x)
        jump = std::max(jump, channelDistance(got.pixel(x, 180), got.pixel(x + 1, 180)));
    EXPECT_LE(jump, 12);
    // Neither the other magnifier's ring nor its content.
    for (int y = lensPoint(0, 152).y(); y <= lensPoint(0, 178).y(); ++y)
        for (int x = lensPoint(166, 0).x(); x <= lensPoint(194, 0).x(); ++x) {
            const QColor c = QColor::fromRgba(got.pixel(x, y));
            ASSERT_FALSE(c.green() > 200 && c.red() < 80 && c.blue() < 80) << x << "," << y;
        }
    // Drawn by itself, the small magnifier does show its ring.
    CanvasDocument alone = photoDocument(400, 300);
    // Without this check the search above would also pass if the ring were not drawn at all.
    alone.setAnnotations({small});
    EXPECT_GT(qGreen(drawDocument(alone).pixel(168, 165)), 200);
}

// A source beyond 80,000,000 pixels is not rendered: the lens shows the capture alone, scaled
// about its centre.
TEST(MagnifierPainter, OversizedSourceFallsBackToTheCapture) {
    struct Case {
        double magnification;
        bool annotationsShow;
    } cases[] = {{0.5, true}, {0, false}}; // 0 counts as 0.01: 6,000 points a side at 2x
    for (const Case &c : cases) {
        CanvasDocument doc = photoDocument(300, 200);
        doc.setAnnotations({solidRect({140, 90, 20, 20}, Color::rgba(1, 0, 0)),
                            lens({120, 70, 60, 60}, c.magnification)});
        // Both regions are centred on the red rectangle. At 0.5 the source is 120 points or 240
        // pixels a side, and the red appears at half size. At 0 it is 12,000 pixels a side,
        // 144,000,000 in all, so the centre shows the bare capture.
        const QColor centre = QColor::fromRgba(drawDocument(doc).pixel(150, 100));
        const bool red = centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
        EXPECT_EQ(red, c.annotationsShow) << c.magnification;
    }
}

// A magnifier that zooms out near the capture's edge looks beyond it: there it shows the edge's
// pixels drawn on outwards, or the card's background where the capture sits on a card, never a
// hole that exports as transparency.
TEST(MagnifierPainter, LookingBeyondTheEdgeShowsNoHoles) {
    const QRgb background = qRgb(30, 120, 60);
    struct Case {
        const char *name;
        bool onCard;       // a solid background with 40 points of padding
        Annotation lens;   // document points
        QPointF probe;     // a lens point whose source lies beyond the edge (document points)
        QPoint sourceEdge; // the capture pixel it extends; (-1, -1): the background
    } cases[] = {
        {"top-left corner", false, lens({4, 4, 60, 60}, 0.5), {8, 34}, {0, 34}},
        {"bottom edge", false, lens({150, 136, 60, 60}, 0.5), {180, 194}, {180, 199}},
        {"scope reaching past the right edge",
         false,
         [] {
             Annotation a = lens({270, 40, 60, 40}, 1);
             a.magScope = true;
             a.magMonitorStart = {150, 120};
             a.magMonitorEnd = {210, 160};
             return a;
         }(),
         {205, 140},
         {299, 60}},
        {"card near the canvas's edge", true, lens({0, 50, 60, 60}, 0.25), {2, 80}, {-1, -1}},
    };
    // A probe's source is the lens centre plus the probe's offset divided by the magnification. In
    // the first case 34 + (8 - 34) / 0.5 = -18, so column 0 is drawn on outwards. On the card 30 +
    // (2 - 30) / 0.25 = -82, which is past the padding of 40, so the background is expected.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = photoDocument(300, 200);
        if (c.onCard) {
            doc.framing.bgKind = BGKind::solid;
            doc.framing.bgColor = Color::rgba(30 / 255.0, 120 / 255.0, 60 / 255.0);
            doc.framing.bgPadding = 40;
        }
        doc.setAnnotations({c.lens});
        const QImage got = drawDocument(doc);
        const QPointF offset = c.onCard ? QPointF(40, 40) : QPointF();
        const QRectF shown = c.lens.magScope ? QRectF(c.lens.magMonitorStart, c.lens.magMonitorEnd)
                                             : QRectF(c.lens.start, c.lens.end);
        // One pixel is trimmed from each side, where edges can be blended. The emptiness check
        // that follows keeps the hole count from passing over no pixels at all.
        const QRect inner = shown.translated(offset).adjusted(1, 1, -1, -1).toRect() & got.rect();
        ASSERT_FALSE(inner.isEmpty());
        int holes = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                holes += qAlpha(got.pixel(x, y)) != 255;
        EXPECT_EQ(holes, 0);
        const QRgb expected =
            c.sourceEdge.x() < 0 ? background : doc.image().cgImage.pixel(c.sourceEdge);
        const QRgb seen = got.pixel((c.probe + offset).toPoint());
        EXPECT_LE(channelDistance(seen, expected), 24)
            << QColor::fromRgba(seen).name(QColor::HexArgb).toStdString() << " for "
            << QColor::fromRgba(expected).name(QColor::HexArgb).toStdString();
    }
}
