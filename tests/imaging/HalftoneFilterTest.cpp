/*
 * Runs the halftone filter on small synthetic images and checks how its settings choose a screen,
 * colour the result and fade it. The plain form is compared bit for bit with a direct
 * HalftoneScreen call, the coloured and masked forms are probed at chosen pixels, and fades are
 * judged by mean ink over areas. The fade geometry is also tested on its own through
 * halftoneFade(). Several tests change one settings object step by step, so a value set early
 * stays in force until it is overwritten.
 */
#include "imaging/HalftoneFilter.h"

#include "imaging/HalftoneScreen.h"

#include "ImageTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// An orange disc on a clear square: colour, a shape and transparent corners.
QImage disc(int side = 96) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 120, 20));
    p.drawEllipse(QRectF(4, 4, side - 8, side - 8));
    return image;
}

// Centres the lattice on the image and turns the settings' degrees into the radians the screens
// take, so 30 becomes about 0.524.
HalftoneScreen::Params screenParams(const QImage &image, double width, double angleDegrees,
                                    double sharpness) {
    HalftoneScreen::Params p;
    p.centre = QPointF(image.width() / 2.0, image.height() / 2.0);
    p.width = width;
    p.angle = angleDegrees * std::numbers::pi / 180;
    p.sharpness = sharpness;
    return p;
}

QImage filtered(const QImage &source, const HalftoneSettings &s, bool maskToAlpha = false,
                bool keepColorMono = false, std::optional<QRectF> fade = std::nullopt) {
    // A failed run is recorded by the non-fatal EXPECT and yields a null image, so the caller
    // carries on without reading an empty optional.
    const auto out = applyHalftoneFilter(source, s, maskToAlpha, keepColorMono, fade);
    EXPECT_TRUE(out.has_value());
    return out.value_or(QImage());
}

// Averages 1 − red / 255 over the area, so black counts 1 and white 0. Only red is read, which is
// enough for grey images; bottom() and right() of a QRect are its last row and column, hence the
// <= in both loops.
double meanInk(const QImage &image, const QRect &area) {
    double ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += 1.0 - qRed(image.pixel(x, y)) / 255.0;
    return ink / (area.width() * area.height());
}

} // namespace

TEST(HalftoneFilter, ScreenSettingsReachTheScreens) {
    const QImage picture = testPicture(80, 64);
    HalftoneSettings s;
    s.dotSize = 9;
    s.angle = 30;
    s.sharpness = 0.4;
    const auto params = screenParams(picture, 9, 30, 0.4);
    struct Case {
        const char *name;
        std::int64_t style, colorMode;
        QImage expected;
    };
    // Style 4 and colour mode 2 each lead to the CMYK screen on their own, so style 1 with mode 2
    // expects CMYK rather than lines.
    const Case cases[] = {
        {"dots", 0, 0, HalftoneScreen::dot(picture, params)},
        {"lines", 1, 1, HalftoneScreen::line(picture, params)},
        {"circles", 2, 0, HalftoneScreen::circular(picture, params)},
        {"hatching", 3, 1, HalftoneScreen::hatched(picture, params)},
        {"cmyk by style", 4, 0, HalftoneScreen::cmyk(picture, params, 1, 0.5)},
        {"cmyk by colour mode", 1, 2, HalftoneScreen::cmyk(picture, params, 1, 0.5)},
        {"unknown style draws dots", 9, 1, HalftoneScreen::dot(picture, params)},
    };
    for (const Case &c : cases) {
        s.style = c.style;
        s.colorMode = c.colorMode;
        // Without keep-colour-mono (the mosaic use) and without colours: the bare screen, black
        // ink on white, whatever the colour mode.
        EXPECT_EQ(filtered(picture, s), c.expected) << c.name;
    }
}

TEST(HalftoneFilter, WidthAndAngleEdgeCases) {
    const QImage picture = testPicture(64, 64);
    HalftoneSettings s;
    s.dotSize = 2;
    const QImage two = filtered(picture, s);
    // Sizes below 2 count as 2, and so does NaN, which a plain size < 2 test would let through
    // because it compares false.
    for (double size : {0.0, 1.5, -4.0, std::nan("")}) {
        s.dotSize = size;
        EXPECT_EQ(filtered(picture, s), two) << size;
    }
    s.dotSize = 3;
    EXPECT_NE(filtered(picture, s), two);

    // Concentric circles take no angle; dots do.
    s.dotSize = 10;
    for (std::int64_t style : {0, 2}) {
        s.style = style;
        s.angle = 0;
        const QImage level = filtered(picture, s);
        s.angle = 37;
        // Equality is expected for style 2 and inequality for style 0, so this one line also fails
        // when the angle is lost for dots.
        EXPECT_EQ(filtered(picture, s) == level, style == 2) << style;
    }
}

TEST(HalftoneFilter, ColourForms) {
    const QImage source = solid({64, 64}, QColor(40, 90, 200));
    HalftoneSettings s;
    s.dotSize = 12;
    s.sharpness = 1;
    s.colorMode = 1;
    const QImage bare = filtered(source, s);
    // A dot centre is full ink, a cell corner paper.
    const QPoint inked(38, 38), paper(32, 32);
    // The lattice starts at the image centre (32, 32), a corner where cells of 12 meet, so the
    // middle of the next cell is 32 + 6 = 38 on both axes. ASSERT stops here if that no longer
    // holds, since the pixel checks below would then mean nothing.
    ASSERT_EQ(pixel(bare, inked.x(), inked.y()), QColor(Qt::black));
    ASSERT_EQ(pixel(bare, paper.x(), paper.y()), QColor(Qt::white));

    struct Case {
        const char *name;
        std::optional<QColor> fg, bg;
        QColor ink, ground;
    };
    const Case cases[] = {
        {"fg only", QColor(200, 0, 0), std::nullopt, QColor(200, 0, 0), QColor(Qt::white)},
        {"bg only", std::nullopt, QColor(255, 240, 200), QColor(Qt::black), QColor(255, 240, 200)},
        {"both", QColor(0, 60, 0), QColor(250, 250, 0), QColor(0, 60, 0), QColor(250, 250, 0)},
    };
    for (const Case &c : cases) {
        s.fg = c.fg;
        s.bg = c.bg;
        const QImage out = filtered(source, s);
        EXPECT_EQ(pixel(out, inked.x(), inked.y()), c.ink) << c.name;
        EXPECT_EQ(pixel(out, paper.x(), paper.y()), c.ground) << c.name;
    }

    // Keep-colour-mono in colour mode 0: the source's own colour in the dots, clear between.
    s.fg = QColor(Qt::red); // ignored in this form
    s.colorMode = 0;
    const QImage mono = filtered(source, s, false, true);
    EXPECT_EQ(pixel(mono, inked.x(), inked.y()), QColor(40, 90, 200));
    EXPECT_EQ(qAlpha(mono.pixel(paper)), 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QColor c = pixel(mono, x, y);
            // Nearly clear pixels are passed over because premultiplied storage cannot hold their
            // colour finely: at alpha 40 one stored step is 255 / 40 ≈ 6 levels of straight
            // colour, which still fits the tolerance of 8.
            if (c.alpha() > 40) {
                ASSERT_LE(std::abs(c.blue() - 200), 8) << x << "," << y;
            }
        }
    // Keep-colour-mono does not apply to the two-colour form.
    s.colorMode = 1;
    // fg is still red from the step above, so red in the dot shows that the two-colour form ran
    // despite the flag.
    EXPECT_EQ(pixel(filtered(source, s, false, true), inked.x(), inked.y()), QColor(Qt::red));
}

TEST(HalftoneFilter, MaskToAlphaKeepsTheSourceShape) {
    const QImage source = disc();
    for (std::int64_t style : {0, 1, 2, 3, 4}) {
        for (bool mono : {false, true}) {
            HalftoneSettings s;
            s.style = style;
            s.dotSize = 6;
            // (8, 8) lies inside the image but outside the disc: it is 40√2 ≈ 57 from the centre
            // at (48, 48), and the radius is 44.
            const QImage shaped = filtered(source, s, true, mono);
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(95, 0), QPoint(0, 95), QPoint(95, 95), QPoint(8, 8)})
                EXPECT_EQ(qAlpha(shaped.pixel(corner)), 0) << style << mono;
            // Without mask-to-alpha the screen's white paper covers the corners.
            if (!mono) {
                EXPECT_EQ(qAlpha(filtered(source, s, false, false).pixel(0, 0)), 255) << style;
            }
        }
    }
    // The point size carries over with the pixels.
    QImage hiDpi = disc(64);
    // Set after painting, so that disc() draws in plain pixel coordinates; size() still counts
    // pixels, 64 by 64.
    hiDpi.setDevicePixelRatio(2);
    const QImage out = filtered(hiDpi, HalftoneSettings{});
    EXPECT_EQ(out.size(), hiDpi.size());
    EXPECT_EQ(out.devicePixelRatio(), 2);
    EXPECT_FALSE(applyHalftoneFilter(QImage(), HalftoneSettings{}, true, true).has_value());
}

TEST(HalftoneFilter, FadeGeometry) {
    const QRectF r(10, 20, 400, 200);
    struct Case {
        const char *name;
        std::int64_t fade;
        double angle;
        HalftoneFade::Kind kind;
        QPointF p0, p1;
        double radius;
    };
    // The rectangle's centre is (210, 120). A linear fade at 0° runs through it from the left edge
    // to the right, and a radial one has radius 400 / 2 = 200.
    const Case cases[] = {
        {"radial: half the longer side", 2, 0, HalftoneFade::Kind::radial, {}, {}, 200},
        {"linear 0°: across the width", 1, 0, HalftoneFade::Kind::linear, {10, 120}, {410, 120}, 0},
        // 90° runs upwards on screen: full dots at the bottom edge.
        {"linear 90°", 1, 90, HalftoneFade::Kind::linear, {210, 220}, {210, 20}, 0},
        {"linear 180°", 1, 180, HalftoneFade::Kind::linear, {410, 120}, {10, 120}, 0},
        {"none", 0, 0, HalftoneFade::Kind::none, {}, {}, 0},
        {"unknown", 7, 0, HalftoneFade::Kind::none, {}, {}, 0},
    };
    for (const Case &c : cases) {
        HalftoneSettings s;
        s.fade = c.fade;
        s.fadeAngle = c.angle;
        const HalftoneFade f = halftoneFade(s, r);
        EXPECT_EQ(f.kind, c.kind) << c.name;
        if (c.kind == HalftoneFade::Kind::linear) {
            EXPECT_NEAR(f.p0.x(), c.p0.x(), 1e-9) << c.name;
            EXPECT_NEAR(f.p0.y(), c.p0.y(), 1e-9) << c.name;
            EXPECT_NEAR(f.p1.x(), c.p1.x(), 1e-9) << c.name;
            EXPECT_NEAR(f.p1.y(), c.p1.y(), 1e-9) << c.name;
        }
        if (c.kind == HalftoneFade::Kind::radial) {
            EXPECT_EQ(f.centre, r.center()) << c.name;
            EXPECT_EQ(f.radius, c.radius) << c.name;
        }
    }
}

TEST(HalftoneFilter, FadeShrinksTheDotsAlongTheGradient) {
    const QImage grey = solid({120, 60}, QColor(90, 90, 90));
    HalftoneSettings s;
    s.dotSize = 6;
    const QRect left(0, 0, 30, 60), right(90, 0, 30, 60);
    const double flat = meanInk(filtered(grey, s), QRect(0, 0, 120, 60));
    s.fade = 1;
    s.fadeAngle = 0;
    const QImage faded = filtered(grey, s);
    // Grey 90 is 1 − 90 / 255 ≈ 0.65 dark, which leaves room for a difference of 0.3 between the
    // first and the last quarter.
    EXPECT_GT(meanInk(faded, left), meanInk(faded, right) + 0.3);
    EXPECT_LE(meanInk(faded, QRect(0, 0, 120, 60)), flat);
    s.fadeInvert = true;
    const QImage inverted = filtered(grey, s);
    EXPECT_LT(meanInk(inverted, left), meanInk(inverted, right) - 0.3);
    // A fade rectangle confines the ramp: right of it everything is lightened to white.
    s.fadeInvert = false;
    EXPECT_EQ(meanInk(filtered(grey, s, false, false, QRectF(0, 0, 60, 60)), right), 0.0);
    // Radial: full dots in the centre, none at the corners.
    s.fade = 2;
    // Half the longer side gives a radius of 60. The corner patch starts over 62 from the centre
    // (60, 30), so it is fully faded and must hold no ink at all.
    const QImage radial = filtered(grey, s);
    EXPECT_GT(meanInk(radial, QRect(45, 15, 30, 30)), 0.3);
    EXPECT_EQ(meanInk(radial, QRect(0, 0, 4, 4)), 0.0);
    // CMYK screens the faded image too.
    s.style = 4;
    const QImage cmyk = filtered(grey, s);
    EXPECT_EQ(meanInk(cmyk, QRect(0, 0, 4, 4)), 0.0);
    EXPECT_GT(meanInk(cmyk, QRect(45, 15, 30, 30)), 0.2);
}
