/*
 * Paints callouts and reads the pixels back, comparing them with the plate, tail and text layout
 * computed for the same annotation, so the expected positions follow the installed font. Most
 * tests draw through the painter alone onto a transparent image, where alpha tells painted from
 * unpainted pixels. The last two go through the full canvas over a white capture, because fading
 * as a group and screening under sharp text are looked for in the finished picture. Pixels are
 * classified by colour, so plate, ring, text and underline need colours that lie further apart
 * than the matching tolerance.
 */
#include "CanvasTestSupport.h"
#include "PainterProbe.h"

#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/CalloutPainter.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasViewState.h"
#include "document/paint/GradientSpecOps.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/text/AnnotationFont.h"
#include "document/text/TextLineSetting.h"

#include <QFontDatabase>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Both colours are opaque because near() accepts only pixels with alpha 255. The expected text
// colour is computed from kPlate in the tests, so changing the plate may change that too.
const Color kPlate = Color::rgba(0.15, 0.3, 0.8, 1);
const Color kRing = Color::rgba(1, 0.6, 0, 1);

// The two points may coincide, as in the tests that pass (10, 10) twice; those read the plate from
// CalloutGeometry instead of assuming it spans the points. A font size of 20 gives 14 pixel text,
// since callouts draw at 0.7 of it.
Annotation callout(QPointF start, QPointF end, const QString &text = QStringLiteral("Callout")) {
    Annotation a(Tool::callout, start, end, kPlate);
    a.text = text;
    a.fontSize = 20;
    return a;
}

// Paints the callout into a transparent image of `size` points at `scale` pixels per point.
QImage paint(const Annotation &a, QSize size, double scale, bool stylizePass = false) {
    QImage image(int(size.width() * scale), int(size.height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the checks for alpha 0 outside the outline need a
    // cleared start.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    CalloutPainter::drawCallout(p, a, 1, nullptr, stylizePass);
    p.end();
    return image;
}

// The alpha test drops antialiased edges on a transparent image, whatever their colour. On an
// opaque page it excludes nothing, so the canvas tests pass a tighter tolerance to leave out
// blended edges. With the default of 12, a wanted blue of 204 accepts 192 to 216.
bool near(const QColor &c, const Color &want, int tolerance = 12) {
    const QColor w = toQColor(want);
    return c.alpha() == 255 && std::abs(c.red() - w.red()) <= tolerance &&
           std::abs(c.green() - w.green()) <= tolerance &&
           std::abs(c.blue() - w.blue()) <= tolerance;
}

// The points (in image points) whose pixels have colour `want`, and how many there are.
struct Ink {
    QRectF box;
    int count = 0;
};
// Uniting with a null QRect yields the other rectangle, so the first match starts the box. The box
// reaches the far edge of the last pixel: columns 20 to 59 at scale 2 become 10 to 30 points. With
// no match the box is empty at the origin, which looks like a position, so check the count before
// using it.
Ink inkOf(const QImage &image, const Color &want, double scale) {
    Ink ink;
    QRect px;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(QColor::fromRgba(image.pixel(x, y)), want)) {
                px |= QRect(x, y, 1, 1);
                ++ink.count;
            }
    ink.box = QRectF(px.x() / scale, px.y() / scale, px.width() / scale, px.height() / scale);
    return ink;
}

// Samples single points across the plate's top edge and one tail side: inside, in the middle of
// the ring, and beyond it. Both edges must give the same result, which shows that the ring follows
// the joined outline.
TEST(CalloutPainter, OutlineLiesOutsidePlateAndTailOnly) {
    struct Case {
        const char *name;
        double width;
        std::optional<Color> fill;
        bool ring;
    };
    const Case cases[] = {
        {"0.5 is no outline", 0.5, std::nullopt, false},
        {"0.6 is a thin ring", 0.6, std::nullopt, true},
        {"3 points", 3, std::nullopt, true},
        {"fill colour paints the plate", 3, Color::rgba(0.8, 0.1, 0.1, 1), true},
    };
    // At 8 pixels per point the thinnest ring, 0.6 points, is 4.8 pixels wide, so a sample at its
    // middle hits a fully covered pixel. At scale 1 that pixel would be partly transparent and
    // near() would reject it.
    constexpr double scale = 8;
    for (const Case &c : cases) {
        Annotation a = callout({20, 20}, {100, 60});
        a.calloutTail = QPointF(50, 100);
        a.outlineWidth = c.width;
        a.outlineColor = kRing;
        a.outline2Width = 4; // callouts have no second ring
        a.outline2Color = Color::rgba(0, 1, 0, 1);
        a.fillColor = c.fill;
        const Color plate = c.fill ? *c.fill : kPlate;
        const CalloutGeometry::Geometry g = CalloutGeometry::calloutGeometry(a);
        ASSERT_TRUE(g.tailPath) << c.name;
        const QImage img = paint(a, {160, 120}, scale);
        const auto at = [&](QPointF q) { return test::at(img, q.x(), q.y(), scale); };
        // For the width of 0.5 the samples stay where a 0.6 ring would lie, 0.3 points outside the
        // edge, and must find no ring colour there.
        const double w = std::max(c.width, 0.6);

        // Top edge of the plate, away from the corners.
        const QPointF top(g.plate.center().x(), g.plate.top());
        EXPECT_EQ(near(at(top - QPointF(0, w / 2)), kRing), c.ring) << c.name;
        EXPECT_TRUE(near(at(top + QPointF(0, 0.4)), plate)) << c.name;
        EXPECT_EQ(at(top - QPointF(0, w + 0.5)).alpha(), 0) << c.name;

        // Halfway along the tail's first side, just outside and just inside.
        const QPointF b1 = g.tailPath->elementAt(0), tip = g.tailPath->elementAt(1),
                      b2 = g.tailPath->elementAt(2);
        // The tail's three corners form a triangle, whose centroid is always inside it and so
        // tells which side of an edge is outward.
        const QPointF mid = (b1 + tip) / 2, centroid = (b1 + tip + b2) / 3;
        // A quarter turn of the side gives its normal, scaled to length 1 so that offsets are in
        // points: a side of (3, 4) gives (-4, 3), then (-0.8, 0.6). The turn may point into the
        // tail, depending on the order of the corners; a negative dot product with the direction
        // from centroid to midpoint shows that, and the normal is flipped.
        QPointF n(-(tip - b1).y(), (tip - b1).x());
        n /= std::hypot(n.x(), n.y());
        if ((mid - centroid).x() * n.x() + (mid - centroid).y() * n.y() < 0)
            n = -n;
        EXPECT_EQ(near(at(mid + n * (w / 2)), kRing), c.ring) << c.name;
        EXPECT_TRUE(near(at(mid - n * 1.0), plate)) << c.name;

        EXPECT_EQ(inkOf(img, Color::rgba(0, 1, 0, 1), scale).count, 0) << c.name;
    }
}

// Checks the layout numbers without painting. Line heights are expressed in multiples of the
// font's natural height, so the expectations don't depend on which font is installed.
TEST(CalloutPainter, TextLayoutFollowsSpacingAlignmentAndOverflowRules) {
    using namespace TextLineSetting;
    const QRectF plate(0, 0, 200, 100);
    Annotation a = callout({0, 0}, {200, 100}, QStringLiteral("One"));
    const CalloutPainter::CalloutText one = CalloutPainter::calloutText(a, plate);
    const QFont &f = one.metrics.font;
    const double natural = ascender(f) - descender(f) + leading(f);
    // The plate of 200 x 100 loses 12 points on the left and right and 9 at the top and bottom,
    // leaving 176 x 82.
    EXPECT_EQ(one.textRect, QRectF(12, 9, 176, 82));
    EXPECT_NEAR(pixelSize(f), 14, 1e-9); // 0.7 x fontSize
    EXPECT_NEAR(one.metrics.lineH, natural, 1e-9);
    EXPECT_EQ(one.height, std::ceil(natural));

    struct Case {
        const char *name;
        QString text;
        double spacing;
        std::int64_t vAlign;
        double expectLineH;  // in natural line heights
        double expectOffset; // drawTop - textRect.top, in free space (-1: none)
        std::size_t lines, visible;
    };
    // In the overflowing case lines start every two natural heights. If that height is 16.4, the
    // starts are 0, 32.8, 65.6 and 98.4; the fourth lies past the 82 point rect, so three lines
    // are visible. The count of 3 holds for natural heights between about 13.7 and 20.5.
    const Case cases[] = {
        {"top", "One", 1, 0, 1, 0, 1, 1},
        {"middle", "One", 1, 1, 1, 0.5, 1, 1},
        {"bottom", "One", 1, 2, 1, 1, 1, 1},
        {"spacing 0.1 counts as 0.3", "One", 0.1, 0, 0.3, 0, 1, 1},
        {"taller than the rect starts at the top", "1\n2\n3\n4\n5\n6", 2, 2, 2, -1, 6, 3},
        {"empty text has no lines", "", 1, 1, 1, 0.5, 0, 0},
    };
    for (const Case &c : cases) {
        a.text = c.text;
        a.lineSpacingMul = c.spacing;
        a.textVAlign = c.vAlign;
        const CalloutPainter::CalloutText t = CalloutPainter::calloutText(a, plate);
        EXPECT_NEAR(t.metrics.lineH, c.expectLineH * natural, 1e-9) << c.name;
        EXPECT_EQ(t.metrics.lines.size(), c.lines) << c.name;
        // Free space is what the rounded-up text height leaves of the rect. A height of 17 leaves
        // 65 of 82, so middle alignment starts the text 32.5 down.
        const double free = t.textRect.height() - t.height;
        const double offset = t.drawTop - t.textRect.top();
        // Negative free space would push bottom-aligned text above the rect; the offset must be
        // exactly 0 instead, so the first lines stay readable.
        if (c.expectOffset < 0) {
            EXPECT_LT(free, 0) << c.name;
            EXPECT_EQ(offset, 0) << c.name;
        } else {
            EXPECT_NEAR(offset, c.expectOffset * free, 1e-9) << c.name;
        }
        // Lines that would start below the text rect are not drawn.
        EXPECT_EQ(t.visibleLines, c.visible) << c.name;
    }
}

TEST(CalloutPainter, TextIsAlignedInTheTextRectInTheContrastColour) {
    const Color textColour = AutoContrast::autoContrastColor(kPlate);
    struct Case {
        std::int64_t align, vAlign;
        double expectX; // 0 left, 0.5 centre, 1 right edge of the text rect
        double expectY; // the same for top, middle, bottom
    };
    // Horizontal values outside 0 to 2 act as the nearest valid one: -1 aligns left like 0, and 5
    // aligns right like 2.
    const Case cases[] = {
        {-1, 0, 0, 0}, {0, 2, 0, 1}, {1, 1, 0.5, 0.5}, {2, 0, 1, 0}, {5, 1, 1, 0.5}};
    constexpr double scale = 2;
    for (const Case &c : cases) {
        Annotation a = callout({10, 10}, {230, 130}, QStringLiteral("HHH"));
        a.textAlign = c.align;
        a.textVAlign = c.vAlign;
        const CalloutGeometry::Geometry g = CalloutGeometry::calloutGeometry(a);
        const CalloutPainter::CalloutText t = CalloutPainter::calloutText(a, g.plate);
        const Ink ink = inkOf(paint(a, {250, 150}, scale), textColour, scale);
        // Stops the test here when hardly any text was found, since the ink box would then mean
        // nothing.
        ASSERT_GT(ink.count, 100) << c.align;
        const QRectF &T = t.textRect;
        // Compares the edge of the ink that the alignment pins down, or its centre. The 2.5 point
        // tolerance below leaves room for the blank margin a font puts beside its letters.
        const double inkX = c.expectX == 0   ? ink.box.left()
                            : c.expectX == 1 ? ink.box.right()
                                             : ink.box.center().x();
        EXPECT_NEAR(inkX, T.left() + c.expectX * T.width(), 2.5) << c.align;
        // The ink of "H" spans the cap height: near the line's top below the ascender gap, at
        // the bottom one descender above the line's bottom.
        const double lineTop = t.drawTop, lineBottom = t.drawTop + t.metrics.lineH;
        EXPECT_GT(ink.box.top(), lineTop) << c.vAlign;
        EXPECT_LT(ink.box.bottom(), lineBottom) << c.vAlign;
        const double target = T.top() + c.expectY * (T.height() - t.height);
        EXPECT_NEAR(lineTop, target, 1e-9) << c.vAlign;
    }
}

TEST(CalloutPainter, WhatTextShows) {
    const Color textColour = AutoContrast::autoContrastColor(kPlate);
    const Color green = Color::rgba(0, 1, 0, 1);
    struct Case {
        const char *name;
        QString text;
        bool halftone, stylizePass;
        std::int64_t underline;
        bool text_, greenLine;
    };
    // Only halftone and the stylize pass together hide the words; the two rows with just one of
    // them set guard against testing either flag alone.
    const Case cases[] = {
        {"plain", "Callout", false, false, 0, true, false},
        {"empty text", "", false, false, 1, false, false},
        {"halftone stylize pass leaves the text out", "Callout", true, true, 0, false, false},
        {"stylize pass without halftone", "Callout", false, true, 0, true, false},
        {"halftone outside the stylize pass", "Callout", true, false, 0, true, false},
        {"underline in its own colour", "Callout", false, false, 1, true, true},
    };
    constexpr double scale = 2;
    int plainCount = 0;
    for (const Case &c : cases) {
        Annotation a = callout({10, 10}, {10, 10}, c.text);
        a.halftoneOn = c.halftone;
        a.textUnderline = c.underline;
        a.textUnderlineColor = green;
        const QImage img = paint(a, {200, 100}, scale, c.stylizePass);
        const Ink text = inkOf(img, textColour, scale);
        EXPECT_EQ(text.count > 50, c.text_) << c.name;
        const Ink line = inkOf(img, green, scale);
        EXPECT_EQ(line.count > 20, c.greenLine) << c.name;
        // "Callout" has no descenders, so its ink ends at about the baseline and the underline
        // must start there or lower. One point is allowed for soft edges.
        if (c.greenLine) {
            EXPECT_GT(line.box.top(), text.box.bottom() - 1) << c.name;
        }
        if (QString(c.name) == "plain")
            plainCount = text.count;
        // The plate is there whatever the text does.
        const QRectF plate = CalloutGeometry::calloutGeometry(a).plate;
        // Three points in from the left edge lies in the margin before the words, so text cannot
        // cover the sample.
        EXPECT_TRUE(near(test::at(img, plate.left() + 3, plate.center().y(), scale), kPlate))
            << c.name;
    }
    // Without its own colour the underline takes the text's colour.
    Annotation a = callout({10, 10}, {10, 10});
    // An underline in the text's colour can't be told from the glyphs by colour, so it has to show
    // as at least 41 more matching pixels than the plain text had.
    a.textUnderline = 1;
    EXPECT_GT(inkOf(paint(a, {200, 100}, scale), textColour, scale).count, plainCount + 40);
}

TEST(CalloutPainter, ItalicWithoutAnItalicFaceIsSlanted) {
    QString upright;
    // A symbol face (dingbats) draws its own marks for "I", or none, so only a face that writes
    // Latin letters shows the slant.
    const auto writesLatin = [](const QString &family) {
        const auto systems = QFontDatabase::writingSystems(family);
        return systems.contains(QFontDatabase::Latin) && !systems.contains(QFontDatabase::Symbol);
    };
    // Takes the first family that has no italic face and that the font maker really returns; a
    // substituted family could bring an italic face of its own or other letter shapes.
    for (const QString &family : AnnotationFont::availableFamilies())
        if (writesLatin(family) &&
            !AnnotationFont::hasItalicTrait(AnnotationFont::make(family, 0.4, true, 14)) &&
            AnnotationFont::make(family, 0.4, false, 14).family() == family) {
            upright = family;
            break;
        }
    if (upright.isEmpty())
        GTEST_SKIP() << "every installed family has an italic face";
    const Color textColour = AutoContrast::autoContrastColor(kPlate);
    // Upright stems make the width grow by the slant alone. A lean of 0.212 over about 20 points
    // is some 4.2 points, so the threshold of 2.5 leaves room for rounding and soft edges.
    const auto inkWidth = [&](bool italic) {
        Annotation a = callout({10, 10}, {10, 10}, QStringLiteral("IIII"));
        a.fontFamily = upright;
        a.fontSize = 40;
        a.isItalic = italic;
        return inkOf(paint(a, {250, 100}, 2), textColour, 2).box.width();
    };
    // The tops of the stems lean right by 0.212 x their height (about 20 points at 28).
    EXPECT_GT(inkWidth(true) - inkWidth(false), 2.5) << upright.toStdString();
}

// The callout drawn through the whole canvas, flattened at one pixel per point over a white
// capture of `size` points.
QImage throughCanvas(const Annotation &a, QSize size) {
    QImage white(size, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    CanvasDocument document(CapturedImage{white, QSizeF(size), false});
    document.framing = test::bareFraming();
    document.setAnnotations({a});
    const auto image = FlattenedRender::renderFlattenedImage(document, CanvasViewState(),
                                                             PainterSet::builtIn(), 1);
    // ASSERT macros need a function returning void, so a failed render is recorded here and an
    // empty image returned, which has no pixels to loop over. The common format lets callers
    // compare two results directly.
    EXPECT_TRUE(image);
    return image ? image->convertToFormat(QImage::Format_ARGB32) : QImage();
}

TEST(CalloutPainter, DrawnThroughTheCanvasAsOneFadedGroup) {
    const auto render = [](double opacity) {
        Annotation a = callout({20, 20}, {120, 70}, QStringLiteral("HHH"));
        a.calloutTail = QPointF(40, 110);
        a.opacity = opacity;
        return throughCanvas(a, QSize(200, 120));
    };
    // The renders differ in opacity alone, so a pixel found in the opaque one can be looked up at
    // the same place in the faded one. Fading plate and text separately would leave some plate in
    // the mix: its red of 38 would darken the page to about 146 first, and the result would be
    // about 54 levels lower than expected, far beyond the tolerance of 3.
    const QImage opaque = render(1), faded = render(0.5);
    const Color textColour = AutoContrast::autoContrastColor(kPlate);
    const QColor text = toQColor(textColour);
    // Over a pixel where the text covers the plate fully, half the text shows over the white
    // page: the plate below the text is not part of what shows through.
    int probed = 0;
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x) {
            if (!near(opaque.pixelColor(x, y), textColour, 2))
                continue;
            const QColor c = faded.pixelColor(x, y);
            EXPECT_NEAR(c.red(), (text.red() + 255) / 2, 3) << x << "," << y;
            EXPECT_NEAR(c.blue(), (text.blue() + 255) / 2, 3) << x << "," << y;
            ++probed;
        }
    // Without a minimum count, a render with no matching pixel would pass having compared nothing.
    EXPECT_GT(probed, 20);
}

// A halftoned callout: the plate is screened, the words are laid over it sharp, turned with
// the callout.
TEST(CalloutPainter, HalftonedCalloutKeepsItsTextSharp) {
    // Rotation is in radians, so 0.3 is about 17 degrees; it catches words laid over the screened
    // plate without the callout's turn.
    for (const double rotation : {0.0, 0.3}) {
        SCOPED_TRACE(rotation);
        const auto render = [&](bool halftone) {
            Annotation a = callout({30, 30}, {190, 100}, QStringLiteral("HHH"));
            a.calloutTail = QPointF(50, 150);
            a.rotation = rotation;
            a.halftoneOn = halftone;
            a.halftoneDotSize = 10;
            return throughCanvas(a, QSize(240, 160));
        };
        const QImage plain = render(false), screened = render(true);
        const Color textColour = AutoContrast::autoContrastColor(kPlate);
        int glyph = 0, kept = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (near(plain.pixelColor(x, y), textColour, 2)) {
                    ++glyph;
                    // The plain render decides which pixels to look at, and the screened one must
                    // still hold the text colour there, within a slightly wider tolerance of 4. At
                    // least 95 of 100 must keep it, which allows for a few changed edge pixels.
                    kept += near(screened.pixelColor(x, y), textColour, 4);
                }
        EXPECT_GT(glyph, 50);
        EXPECT_GE(kept, glyph * 95 / 100);
        // If halftoning did nothing, the text check above would pass trivially.
        EXPECT_NE(plain, screened); // the plate is screened
    }
}

} // namespace
} // namespace pictavo
