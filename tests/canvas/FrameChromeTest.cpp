#include "canvas/card/FrameChrome.h"
#include "canvas/layout/FrameHelpers.h"
#include "canvas/layout/FrameMetrics.h"
#include "document/payload/FrameStyle.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace pictavo;

namespace {

constexpr double kRatio = 4; // pixels per point: probes land well inside thin strokes

struct Rendered {
    FrameMetrics metrics;
    QImage image;

    // The colour at a card point, as 0...255 components.
    QColor at(double x, double y) const {
        return image.pixelColor(int(std::floor(x * kRatio)), int(std::floor(y * kRatio)));
    }
};

Rendered render(FrameStyle style, QSizeF content,
                const std::optional<DeviceFrameColor> &colour = std::nullopt) {
    const FrameMetrics m = *frameMetrics(style, content, false);
    return {m, FrameChrome::frameChromeImage(style, m.total, m.screen, m.corner, colour, kRatio)};
}

// Expects `actual` to be the opaque sRGB colour (r, g, b) in 0...1, within 2 levels.
void expectColour(const QColor &actual, double r, double g, double b) {
    EXPECT_NEAR(actual.red(), r * 255, 2);
    EXPECT_NEAR(actual.green(), g * 255, 2);
    EXPECT_NEAR(actual.blue(), b * 255, 2);
    EXPECT_EQ(actual.alpha(), 255);
}

int sum(const QColor &c) {
    return c.red() + c.green() + c.blue();
}

} // namespace

TEST(FrameChrome, MacWindowBarAndButtons) {
    const Rendered r = render(FrameStyle::macWindow, {400, 300});
    ASSERT_EQ(r.metrics.screen.top(), 26);
    // 8-point buttons (0.28 x 26 = 7.28 raised to 8) centred at 16.12, 29.72 and 43.32.
    expectColour(r.at(16.12, 13), 1.0, 0.37, 0.34);
    expectColour(r.at(29.72, 13), 1.0, 0.74, 0.18);
    expectColour(r.at(43.32, 13), 0.16, 0.79, 0.25);
    for (const double x : {16.12, 29.72, 43.32}) {
        // 4.5 points from a centre lies the bar, not the button.
        EXPECT_NEAR(r.at(x, 13 + 4.5).red(), r.at(x + 6.8, 13 + 4.5).red(), 1);
        EXPECT_NEAR(r.at(x + 4.5, 13).green(), r.at(x + 6.8, 13).green(), 1);
    }
    // The bar is lighter at its lower edge than at its top, and a faint line separates it.
    EXPECT_GT(sum(r.at(200, 24)), sum(r.at(200, 2)) + 6);
    EXPECT_LT(sum(r.at(200, 25.5)), sum(r.at(200, 24)) - 30);
    expectColour(r.at(200, 100), 1, 1, 1); // the window body
    EXPECT_EQ(r.at(0.5, 0.5).alpha(), 0);  // outside the rounded corner
    // No glyphs on the right.
    EXPECT_NEAR(sum(r.at(380, 13)), sum(r.at(200, 13)), 3);
}

TEST(FrameChrome, WinWindowGlyphs) {
    const Rendered r = render(FrameStyle::winWindow, {800, 300});
    ASSERT_EQ(r.metrics.screen.top(), 40);
    const QColor bar = r.at(400, 20);
    expectColour(bar, 0.95, 0.95, 0.96);
    // Close: the diagonals cross at (766, 20); minimise: a line centred at 646; maximise: a
    // hollow square centred at 706, d = 11.2 wide.
    expectColour(r.at(766, 20), 0.3, 0.3, 0.3);
    expectColour(r.at(766 - 5, 20 - 5), 0.3, 0.3, 0.3);
    EXPECT_EQ(r.at(766, 20 - 4), bar);
    expectColour(r.at(646, 20), 0.3, 0.3, 0.3);
    expectColour(r.at(646 - 5, 20), 0.3, 0.3, 0.3);
    EXPECT_EQ(r.at(646, 23), bar);
    EXPECT_EQ(r.at(706, 20), bar);
    expectColour(r.at(706 - 5.6, 20), 0.3, 0.3, 0.3);
    expectColour(r.at(706, 20 + 5.6), 0.3, 0.3, 0.3);
    // Nothing on the left where the other window has its buttons.
    EXPECT_EQ(r.at(20, 20), bar);
}

TEST(FrameChrome, PhoneEdgeFollowsALightBodyColour) {
    const DeviceFrameColor light{"light", Color::rgba(0.95, 0.9, 0.8), std::nullopt};
    const Rendered dark = render(FrameStyle::iphone, {390, 800});
    const Rendered pale = render(FrameStyle::iphone, {390, 800}, light);
    const double e = dark.metrics.screen.top();
    ASSERT_EQ(e, 14);
    // The edge line 0.35 e inside the outline, at alpha 0.9 over the body.
    const double y = 0.35 * e;
    const double over = 0.1;
    expectColour(dark.at(209, y), 0.9 * 0.42 + over * 0.16, 0.9 * 0.42 + over * 0.16,
                 0.9 * 0.42 + over * 0.175);
    const Color shade = FrameHelpers::frameShade(light.body, 0.72);
    expectColour(pale.at(209, y), 0.9 * shade.red + over * 0.95, 0.9 * shade.green + over * 0.9,
                 0.9 * shade.blue + over * 0.8);
    // Between outline and edge line: the body; inside e / 2: the dark inner band.
    expectColour(pale.at(209, 1.5), 0.95, 0.9, 0.8);
    expectColour(pale.at(209, 10), 0.07, 0.07, 0.08);

    // The Android phone and the tablet keep their own colours.
    for (const FrameStyle style : {FrameStyle::android, FrameStyle::ipad})
        EXPECT_EQ(render(style, {390, 800}).image, render(style, {390, 800}, light).image);
}

TEST(FrameChrome, LaptopBaseLidAndRecess) {
    const Rendered r = render(FrameStyle::macbook, {1440, 900});
    // Lid 1480 wide from x 45, base below y 940 as wide as the card (1569).
    EXPECT_EQ(r.at(20, 5).alpha(), 0);
    expectColour(r.at(200, 5), 0.105, 0.105, 0.115);
    expectColour(r.at(3, 975), 0.24, 0.245, 0.255);
    expectColour(r.at(1566, 975), 0.24, 0.245, 0.255);
    // The thumb recess: 16 % of the lid's width (236.8), centred, in a lighter tint of the
    // dark body.
    const Color recess = FrameHelpers::frameTint(Color::rgba(0.24, 0.245, 0.255), 0.55);
    const double centre = 1569 / 2.0;
    expectColour(r.at(centre, 960), recess.red, recess.green, recess.blue);
    expectColour(r.at(centre - 118.4 + 1, 945), recess.red, recess.green, recess.blue);
    expectColour(r.at(centre - 118.4 - 1, 945), 0.24, 0.245, 0.255);
    expectColour(r.at(centre + 118.4 + 1, 960), 0.24, 0.245, 0.255);
}

TEST(FrameChrome, DeviceOverlayOnPhonesOnly) {
    const QRectF screen(10, 20, 400, 800);
    for (const FrameStyle style : FrameStyleInfo::allCases()) {
        SCOPED_TRACE(int(style));
        QImage image(420, 840, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        FrameChrome::drawDeviceOverlay(p, style, screen);
        p.end();
        const QColor island = image.pixelColor(210, int(20 + 0.035 * 400 + 0.0425 * 400));
        const QColor hole = image.pixelColor(210, int(20 + 0.035 * 400 + 0.0275 * 400));
        if (style == FrameStyle::iphone) {
            EXPECT_EQ(island, QColor(Qt::black));
            // 0.3 w wide: its ends at 210 +- 60.
            EXPECT_EQ(image.pixelColor(150 + 4, 42), QColor(Qt::black));
            EXPECT_EQ(image.pixelColor(150 - 4, 42).alpha(), 0);
        } else if (style == FrameStyle::android) {
            EXPECT_EQ(hole, QColor(Qt::black));
            EXPECT_EQ(image.pixelColor(210 + 12, int(20 + 14 + 11)).alpha(), 0);
        } else {
            EXPECT_EQ(image, [] {
                QImage blank(420, 840, QImage::Format_ARGB32_Premultiplied);
                blank.fill(Qt::transparent);
                return blank;
            }());
        }
    }
}

TEST(FrameChrome, SheetOfEveryFrameStyle) {
    // Draws every frame around a stand-in screenshot, as the flat card shows it, into one sheet.
    // Set PICTAVO_FRAME_SHEET to a file name to keep the sheet for a look.
    const QSizeF content(320, 200);
    const double cell = 760, pad = 20;
    QImage sheet(int(cell * 4 * 1), int(cell * 2), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(236, 238, 242));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    int index = 0;
    for (const FrameStyle style : FrameStyleInfo::allCases()) {
        const QPointF origin((index % 4) * cell + pad, (index / 4) * cell + pad);
        ++index;
        const std::optional<FrameMetrics> m = frameMetrics(style, content, false);
        const QSizeF total = m ? m->total : content;
        const QRectF screen = m ? m->screen : QRectF(QPointF(0, 0), content);
        // Fit the card into its cell.
        const double k =
            std::min((cell - 2 * pad) / total.width(), (cell - 2 * pad) / total.height());
        p.save();
        p.translate(origin);
        p.scale(k, k);
        if (m)
            FrameChrome::drawFrameChrome(p, style, total, screen, m->corner, std::nullopt);
        QPainterPath clip;
        clip.addRoundedRect(screen, m ? m->screenCorner : 0, m ? m->screenCorner : 0);
        p.setClipPath(clip);
        QLinearGradient g(screen.topLeft(), screen.bottomRight());
        g.setColorAt(0, QColor(64, 140, 230));
        g.setColorAt(1, QColor(240, 120, 170));
        p.fillRect(screen, g);
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRectF(screen.left() + screen.width() * 0.1,
                              screen.top() + screen.height() * (0.15 + 0.15 * i),
                              screen.width() * (0.8 - 0.1 * i), screen.height() * 0.06),
                       QColor(255, 255, 255, 200));
        p.setClipping(false);
        FrameChrome::drawDeviceOverlay(p, style, screen);
        p.restore();

        if (!m)
            continue;
        // The chrome stays inside the card: nothing outside its box, nothing in the corner
        // cut off by its radius; and the body shows around the screen.
        const QImage alone =
            FrameChrome::frameChromeImage(style, total, screen, m->corner, std::nullopt, kRatio);
        ASSERT_FALSE(alone.isNull());
        EXPECT_EQ(alone.pixelColor(0, 0).alpha(), 0) << int(style);
        const QPointF rim(total.width() / 2, screen.top() / 2);
        EXPECT_EQ(alone.pixelColor((rim * kRatio).toPoint()).alpha(), 255) << int(style);
    }
    p.end();
    if (const char *out = std::getenv("PICTAVO_FRAME_SHEET")) {
        EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(out), "PNG"));
    }
    // The emblem for a phone's back is a plain shape of our own.
    const QImage &emblem = FrameChrome::deviceBackEmblem();
    EXPECT_EQ(emblem.size(), QSize(512, 512));
    EXPECT_EQ(emblem.pixelColor(256, 80).red(), 158); // grey 0.62
    EXPECT_EQ(emblem.pixelColor(256, 256).alpha(), 0);
}
